// The level chooser of the shipped level menu, and the next level offered after a win.
#include <gtest/gtest.h>

#include <string>

#include "backends/headless/control_driver.hpp"
#include "game/menus/nivel.hpp"
#include "game/player/girasoldier.hpp"
#include "platform/core/screen_units.hpp"
#include "platform/core/ui_text.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::Rect;

namespace {

TestEngine level_menu(int width = 1280, int height = 720, std::int32_t level = 1,
                      float unit = 1.0f) {
    auto e = make_engine(assets_dir());  // every class-wide field at its initial value
    // Has to follow make_engine, which would put the level back to its initial value.
    game::nivel::level = level;
    // Set before the frame below, so that its GUI pass lays the buttons out for this size.
    e->set_screen(width, height, unit);
    e->open_scene(1);
    e->step_frame();  // one GUI pass, so the buttons can be found
    return e;
}

// The comparisons are strict, so rectangles that share an edge do not overlap: one from 0 to 10
// and one from 10 to 20 give 10 < 10, false.
bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// The scene must hold "etiqueta" with a UiText; neither pointer is checked, so call this in the
// level menu only.
std::string label(platform::Engine& e) {
    return e.find_object("etiqueta")->get_component<platform::UiText>()->text;
}

}  // namespace

TEST(LevelChooser, NeverCoversTheMenusButtonsAndFitsCommonScreens) {
    struct Screen {
        int w, h;
        bool fits;          // the whole row on screen
        float density = 0;  // sized as a window of this density sizes its units; 0: one a unit
    };
    const Screen screens[] = {
        {1280, 720, true},        {2400, 1080, true},       {1920, 1080, true},
        {800, 480, true},         {640, 360, true},         {568, 320, true},
        {320, 240, false},        {3000, 3200, true},       {200, 2000, false},
        {2400, 1080, true, 1.0f}, {1080, 2400, true, 1.0f}, {1600, 720, true, 2.0f},
        {720, 1600, true, 2.0f},  {640, 360, true, 1.0f},   {3000, 3200, true, 1.0f}};
    for (const Screen& s : screens) {
        // With density 0 a unit is one pixel; otherwise the platform's own sizing picks it from
        // the screen and the density.
        const float unit =
            s.density > 0 ? platform::pixels_per_unit_for(s.w, s.h, s.density) : 1.0f;
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " at " +
                     std::to_string(unit));
        auto e = level_menu(s.w, s.h, 1, unit);
        const auto& list = e->gui().draw_list();
        std::vector<Rect> menu, chooser;
        // Both components draw into one list. Captions tell them apart, and whatever is not
        // "Jugar" or "Salir" counts as a level button.
        for (const auto& b : list) {
            if (b.caption == "Jugar" || b.caption == "Salir")
                menu.push_back(b.rect);
            else
                chooser.push_back(b.rect);
        }
        // A renamed menu button would land in the other group, so both counts are checked before
        // the rectangles mean anything.
        ASSERT_EQ(menu.size(), 2u);
        ASSERT_EQ(chooser.size(), 5u);
        for (std::size_t i = 0; i < chooser.size(); ++i) {
            for (const Rect& m : menu) EXPECT_FALSE(overlap(chooser[i], m)) << "button " << i + 1;
            for (std::size_t j = i + 1; j < chooser.size(); ++j)
                EXPECT_FALSE(overlap(chooser[i], chooser[j])) << i + 1 << " and " << j + 1;
            // The limit is in units and the rectangle in pixels: at 1.5 pixels a unit, 24 units
            // are 36 pixels.
            EXPECT_GE(chooser[i].width, 24.0f * unit);  // still a finger's size
            if (s.density > 0) {
                EXPECT_GE(chooser[i].width, 80.0f * unit);  // about 8 mm
            }
            // 320 x 240 and 200 x 2000 are excused from this part, but still held to the least
            // width and to no overlap.
            if (s.fits) {
                EXPECT_GE(chooser[i].left, 0.0f);
                EXPECT_LE(chooser[i].left + chooser[i].width, static_cast<float>(s.w));
                EXPECT_LE(chooser[i].top + chooser[i].height, static_cast<float>(s.h));
            }
        }
    }
}

TEST(LevelChooser, TouchOrKeyChoosesTheLevelTheLabelAndJugarFollow) {
    struct Case {
        const char* how;
        std::string click;  // a button's caption, or empty for a key
        int key;
        std::int32_t level;
        int scene;
    };
    // Each case starts from level 1, so the refused keys 6 and 0 must leave level 1, which starts
    // scene 2. Scenes do not follow by a fixed offset: level 1 starts scene 2, but level 2 starts
    // scene 4.
    const Case cases[] = {{"button 3", "3", 0, 3, 5},
                          {"button 1", "1", 0, 1, 2},
                          {"key 5", "", '5', 5, 7},
                          {"key 2", "", '2', 2, 4},
                          {"key 6 is no level", "", '6', 1, 2},
                          {"key 0 is no level", "", '0', 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto e = level_menu();
        headless::ControlDriver driver;
        if (!c.click.empty())
            ASSERT_EQ(driver.click(*e, c.click), "");
        else
            e->input().queue_key(c.key, true);
        e->step_frame();
        EXPECT_EQ(game::nivel::level, c.level);
        // The menu builds the text and the label shows it; a label that runs before the menu in a
        // frame lags by one.
        e->step_frame();
        e->step_frame();
        EXPECT_EQ(label(*e), "Nivel=" + std::to_string(c.level));
        ASSERT_EQ(driver.click(*e, "Jugar"), "");
        // The first frame handles the press, and the scene it asks for is open after the second.
        e->step_frame();
        e->step_frame();
        EXPECT_EQ(e->scene_index(), c.scene);
    }
}

TEST(LevelChooser, TheChosenLevelStandsOut) {
    // Starts at level 4, so that the marked button is not the first one, where a fixed highlight
    // could pass unnoticed.
    auto e = level_menu(1280, 720, 4);
    const platform::GuiButton* chosen = e->gui().find_button("4");
    const platform::GuiButton* other = e->gui().find_button("2");
    const platform::GuiButton* jugar = e->gui().find_button("Jugar");
    // The pointers are used below, and a button that is not found would give null.
    ASSERT_TRUE(chosen && other && jugar);
    EXPECT_FALSE(chosen->content_color == other->content_color);
    EXPECT_TRUE(other->content_color == jugar->content_color);
}

TEST(NextLevel, AWinOffersTheNextLevelAndAfterTheLastTheFirst) {
    struct Case {
        std::int32_t played;
        bool won;
        std::int32_t offered;
    };
    // Level 5 wraps to 1, as it is the last with a button. Level 6 has none: it is kept when not
    // won, and a win there also leads to 1.
    const Case cases[] = {{1, true, 2},  {4, true, 5},  {5, true, 1},
                          {3, false, 3}, {6, false, 6}, {6, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.played) + (c.won ? " won" : " not won"));
        auto e = make_engine(assets_dir());
        // Both fields are class-wide: they are set after make_engine has reset them and before the
        // scene's first frame can read them.
        game::nivel::level = c.played;
        game::girasoldier::gano = c.won;
        e->open_scene(8);
        e->step_frame();
        e->step_frame();
        EXPECT_EQ(game::nivel::level, c.offered);
        // The game-over screen's "Jugar" leads to the level menu, which shows the offer.
        headless::ControlDriver driver;
        ASSERT_EQ(driver.click(*e, "Jugar"), "");
        e->step_frame();
        e->step_frame();
        // Stops here if the menu did not come up, because label() reads an object of that scene.
        ASSERT_EQ(e->scene_index(), 1);
        e->step_frame();
        e->step_frame();
        EXPECT_EQ(label(*e), "Nivel=" + std::to_string(c.offered));
    }
}

TEST(NextLevel, ALossKeepsTheLevel) {
    // A loss goes straight back to the level menu: the same level is offered.
    auto e = make_engine(assets_dir());
    game::nivel::level = 3;
    // The scene that level 3 starts.
    e->open_scene(5);
    game::girasoldier::perdio = true;
    // The return may take a while, so it waits for the menu. The limit of 80 frames turns a game
    // that never returns into a failure below, not an endless loop.
    for (int i = 0; i < 80 && e->scene_index() != 1; ++i) e->step_frame();
    ASSERT_EQ(e->scene_index(), 1);
    e->step_frame();
    e->step_frame();
    EXPECT_EQ(label(*e), "Nivel=3");
}

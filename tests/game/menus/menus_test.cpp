/*
 * Drives the menus without a window: the tests open a scene, step frames, send clicks, taps or
 * keys, and compare what was drawn, which class-wide fields changed, which scene is open and what
 * was reported. Input queued between frames is handled in the next step, and a scene asked for
 * there is open one step later, so many tests step twice before reading the scene index. Game
 * state lives in class-wide fields shared by the engines of the process, so tests set it after
 * make_engine, which resets it. The settings tests write their own temporary folders, and the last
 * test runs the whole program with a script of input.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "backends/headless/control_driver.hpp"
#include "game/menus/nivel.hpp"
#include "game/menus/scene_map.hpp"
#include "game/menus/settings.hpp"
#include "game/player/girasoldier.hpp"
#include "game/registry.hpp"
#include "platform/core/screen_units.hpp"
#include "platform/core/ui_text.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::ClassFieldRegistry;
using platform::Rect;

namespace {

// Fixture scenes with settings of their own, so the expected scene numbers and privacy address do
// not depend on the shipped assets.
std::filesystem::path menu_assets() { return fixtures_dir() / "menus"; }

// Scene 0 holds the start menu, 1 the level menu, 8 the game-over menu.
TestEngine menu_engine(int scene, int width = 1280, int height = 720, float unit = 1.0f) {
    // No frame is run here: the caller must step once before there are buttons to read or press.
    auto e = make_engine(menu_assets());
    e->set_screen(width, height, unit);
    e->open_scene(scene);
    return e;
}

// Clicks a button and runs the frame that handles it. The action's changes to flags are visible on
// return, but a scene it asks for needs one more step. A failed click ends this helper, not the
// calling test.
void press(platform::Engine& engine, const std::string& caption) {
    headless::ControlDriver driver;
    ASSERT_EQ(driver.click(engine, caption), "");
    engine.step_frame();
}

// A copy of what a test needs from a drawn button, so that it can outlive the engine it came from.
struct Drawn {
    std::string caption;
    Rect rect;
};

// Keeps the order of drawing, which the layout tests rely on when they compare button by button.
std::vector<Drawn> drawn(platform::Engine& engine) {
    std::vector<Drawn> out;
    for (const auto& b : engine.gui().draw_list()) out.push_back({b.caption, b.rect});
    return out;
}

// What a long game leaves behind, with the level menu still on level 1.
void fill_class_wide_state() {
    // The level is put back after the scribbling, which would overwrite it. The "levels" case
    // needs level 1 to reach scene 2 and to get the text "Nivel=1".
    scribble_class_wide_state();
    game::nivel::level = 1;
}

// Copies the value of every registered class-wide field under its name, so a field registered
// later is compared without a change here.
std::map<std::string, ClassFieldRegistry::Value> snapshot() {
    std::map<std::string, ClassFieldRegistry::Value> out;
    for (const auto& entry : game::class_wide_state().entries())
        out[entry.name] = ClassFieldRegistry::read(entry);
    return out;
}

// The fields whose value differs between two snapshots.
std::set<std::string> changed(const std::map<std::string, ClassFieldRegistry::Value>& before,
                              const std::map<std::string, ClassFieldRegistry::Value>& after) {
    // Both maps must have the same names, as two snapshots of one registry do; at() throws if one
    // is missing from the second.
    std::set<std::string> out;
    for (const auto& [name, value] : before)
        if (after.at(name) != value) out.insert(name);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layout

struct LayoutCase {
    // Rectangles are in pixels, and buttons are listed in the order they are drawn.
    int scene;
    int width, height;
    std::vector<Drawn> buttons;
    float unit = 1.0f;  // pixels per unit
};

class MenuLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MenuLayout, ButtonsStandInAColumnWithCyanCaptions) {
    const LayoutCase& c = GetParam();
    auto e = menu_engine(c.scene, c.width, c.height, c.unit);
    e->step_frame();
    const auto got = drawn(*e);
    // Ends the test on a wrong count, since the loop indexes both lists.
    ASSERT_EQ(got.size(), c.buttons.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(c.buttons[i].caption);
        EXPECT_EQ(got[i].caption, c.buttons[i].caption);
        // Compared exactly: the expected edges, 191.25 among them, are values a float holds
        // without rounding.
        EXPECT_EQ(got[i].rect, c.buttons[i].rect);
        EXPECT_EQ(e->gui().draw_list()[i].content_color, (platform::Color{0, 1, 1, 1}));
    }
}

// In units, the left edge is width / 10, "Jugar" starts at height / 5, "Privacy Policy" at height
// / 10 + 230 and "Salir" at height / 10 + 400; the unit then scales the lot. For 1280 x 720 that
// gives 128, 144, 302 and 472. At 1.5 pixels a unit, 2400 x 1080 is 1600 x 720 units, so "Salir"
// is at 472 * 1.5 = 708. Upright, "Jugar" is at (350 + 900 / 5) * 1.5 = 795.
INSTANTIATE_TEST_SUITE_P(
    Screens, MenuLayout,
    ::testing::Values(
        LayoutCase{0,
                   1920,
                   1080,
                   {{"Jugar", {192, 216, 200, 100}},
                    {"Privacy Policy", {192, 338, 200, 100}},
                    {"Salir", {192, 508, 200, 100}}}},
        LayoutCase{0,
                   1280,
                   720,
                   {{"Jugar", {128, 144, 200, 100}},
                    {"Privacy Policy", {128, 302, 200, 100}},
                    {"Salir", {128, 472, 200, 100}}}},
        LayoutCase{
            8, 1920, 1080, {{"Jugar", {192, 216, 200, 100}}, {"Salir", {192, 508, 200, 100}}}},
        LayoutCase{
            1, 1280, 720, {{"Jugar", {128, 144, 200, 100}}, {"Salir", {128, 472, 200, 100}}}},
        // Integer division drops the fraction before the offset: 1285 / 10 = 128, 725 / 5 = 145.
        LayoutCase{
            1, 1285, 725, {{"Jugar", {128, 145, 200, 100}}, {"Salir", {128, 472, 200, 100}}}},
        // On a short screen "Salir" hangs over the bottom edge, 448 to 548; nothing moves it.
        LayoutCase{8, 640, 480, {{"Jugar", {64, 96, 200, 100}}, {"Salir", {64, 448, 200, 100}}}},
        // On a tall one "Jugar" overlaps "Privacy Policy"; the layout is not adjusted.
        LayoutCase{0,
                   800,
                   1305,
                   {{"Jugar", {80, 261, 200, 100}},
                    {"Privacy Policy", {80, 360, 200, 100}},
                    {"Salir", {80, 530, 200, 100}}}},
        // Sized for a phone: the column of 1600 x 720 units, at 1.5 pixels each.
        LayoutCase{0,
                   2400,
                   1080,
                   {{"Jugar", {240, 216, 300, 150}},
                    {"Privacy Policy", {240, 453, 300, 150}},
                    {"Salir", {240, 708, 300, 150}}},
                   1.5f},
        // The phone upright: the column is laid out on the middle 900 units of 720 x 1600
        // (350 down), so its buttons stand apart.
        LayoutCase{0,
                   1080,
                   2400,
                   {{"Jugar", {108, 795, 300, 150}},
                    {"Privacy Policy", {108, 1005, 300, 150}},
                    {"Salir", {108, 1260, 300, 150}}},
                   1.5f},
        // 500 units high would lose "Salir": the unit shrinks to give 600 (1536 x 600 at 1.25).
        LayoutCase{8,
                   1920,
                   750,
                   {{"Jugar", {191.25f, 150, 250, 125}}, {"Salir", {191.25f, 575, 250, 125}}},
                   1.5f}));

// True when the rectangles share some area; with strict comparisons, touching edges are allowed.
bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// The shipped menus (the level menu with its level buttons too), sized as a window of each
// size sizes its units: no button overlaps another or leaves the screen.
TEST(MenuLayoutSized, NoButtonOverlapsAnotherOrLeavesTheScreen) {
    struct Screen {
        int width, height;
        float density;
    };
    const Screen screens[] = {{1280, 720, 1.0f},  {2400, 1080, 1.0f}, {1080, 2400, 1.0f},
                              {1920, 1080, 1.0f}, {640, 480, 1.0f},   {1600, 720, 2.0f},
                              {720, 1600, 2.0f},  {2400, 1080, 3.0f}, {1080, 1920, 1.0f},
                              {3000, 3200, 1.0f}, {480, 1600, 1.0f}};
    for (const Screen& s : screens) {
        // The unit is what keeps small screens in order: at one pixel a unit, "Salir" on 640 x 480
        // would reach from 448 to 548, past the bottom, so a smaller unit is needed there.
        const float unit = platform::pixels_per_unit_for(s.width, s.height, s.density);
        for (int scene : {0, 1, 8}) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " at " +
                         std::to_string(unit) + ", scene " + std::to_string(scene));
            auto e = make_engine(assets_dir());
            e->set_screen(s.width, s.height, unit);
            e->open_scene(scene);
            e->step_frame();
            const auto got = drawn(*e);
            // "Jugar" and "Salir" at least. An empty list would pass the loops below without
            // testing anything.
            ASSERT_GE(got.size(), 2u);
            for (std::size_t i = 0; i < got.size(); ++i) {
                const Rect& r = got[i].rect;
                // A button may touch the edge of the screen, but not cross it.
                EXPECT_GE(r.left, 0.0f) << got[i].caption;
                EXPECT_GE(r.top, 0.0f) << got[i].caption;
                EXPECT_LE(r.left + r.width, static_cast<float>(s.width)) << got[i].caption;
                EXPECT_LE(r.top + r.height, static_cast<float>(s.height)) << got[i].caption;
                // Starts after i, so each pair is compared once and no button with itself.
                for (std::size_t j = i + 1; j < got.size(); ++j)
                    EXPECT_FALSE(overlap(r, got[j].rect))
                        << got[i].caption << " and " << got[j].caption;
            }
        }
    }
}

// A desktop window 1280 x 720 and a phone's 2400 x 1080: each button takes the same share of
// the screen's height, at the same share of its width from the left.
TEST(MenuLayoutSized, LooksTheSameAt720And1080Lines) {
    for (int scene : {0, 1, 8}) {
        SCOPED_TRACE(scene);
        std::vector<std::vector<Drawn>> screens;
        for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
            // The engine ends with each pass of the loop; the copied list is what remains for the
            // comparison.
            auto e = make_engine(assets_dir());
            e->set_screen(w, h, platform::pixels_per_unit_for(w, h, 1.0f));
            e->open_scene(scene);
            e->step_frame();
            screens.push_back(drawn(*e));
        }
        ASSERT_EQ(screens[0].size(), screens[1].size());
        for (std::size_t i = 0; i < screens[0].size(); ++i) {
            const Rect& a = screens[0][i].rect;
            const Rect& b = screens[1][i].rect;
            SCOPED_TRACE(screens[0][i].caption);
            EXPECT_EQ(screens[0][i].caption, screens[1][i].caption);
            // For "Jugar", 144 of 720 lines and 216 of 1080 are both a fifth. FLOAT_EQ, because
            // the divisions may round differently.
            EXPECT_FLOAT_EQ(a.top / 720.0f, b.top / 1080.0f);
            EXPECT_FLOAT_EQ(a.height / 720.0f, b.height / 1080.0f);
            // Divided by the height, not the width: buttons grow with the unit and are not
            // stretched on a wider screen.
            EXPECT_FLOAT_EQ(a.width / 720.0f, b.width / 1080.0f);
            // These two start a tenth of the way across: 128 of 1280 and 240 of 2400. The left
            // edges of the other buttons are not compared.
            if (screens[0][i].caption == "Jugar" || screens[0][i].caption == "Salir") {
                EXPECT_FLOAT_EQ(a.left / 1280.0f, b.left / 2400.0f);
            }
        }
    }
}

// A finger lands where the button is drawn: inside its drawn edges it presses it, a pixel
// outside them it does not.
TEST(MenuLayoutSized, ATapHitsJugarWhereItIsDrawn) {
    const float unit = platform::pixels_per_unit_for(2400, 1080, 1.0f);
    struct Tap {
        const char* where;
        float dx, dy;  // from the drawn rectangle's top-left, in its widths and heights
        float px, py;  // and pixels more
        bool starts;
    };
    // The fractions pick a point of the rectangle and the pixels move it off the edge. With
    // "Jugar" drawn at (240, 216), 300 x 150, the bottom-right case taps (539, 365), which a test
    // against 200 x 100 would miss.
    const Tap taps[] = {{"centre", 0.5f, 0.5f, 0, 0, true},
                        {"inside the bottom-right corner", 1, 1, -1, -1, true},
                        {"just right of it", 1, 0.5f, 1, 0, false},
                        {"just below it", 0.5f, 1, 0, 1, false},
                        {"just above it", 0.5f, 0, 0, -1, false}};
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.where);
        // A new engine for each tap, since a hit leaves the start menu.
        auto e = menu_engine(0, 2400, 1080, unit);
        e->step_frame();
        const platform::GuiButton* jugar = e->gui().find_button("Jugar");
        ASSERT_NE(jugar, nullptr);
        const Rect r = jugar->rect;
        // Larger than the 200 x 100 of one pixel a unit: the bottom-right corner tests that.
        ASSERT_GT(r.width, 200.0f);
        const float x = r.left + r.width * t.dx + t.px, y = r.top + r.height * t.dy + t.py;
        // Down and up arrive in the same frame at the same point, so this also shows that so short
        // a tap is not lost.
        e->input().queue_pointer({3, platform::PointerPhase::down, x, y});
        e->input().queue_pointer({3, platform::PointerPhase::up, x, y});
        // One frame to handle the tap and one for the scene change, so a wrong hit would show as
        // well.
        e->step_frame();
        e->step_frame();
        EXPECT_EQ(e->scene_index(), t.starts ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Actions and resets

using Changes = std::map<std::string, ClassFieldRegistry::Value>;

// The list of changes has to be complete: the whole map is compared, so a field changed beyond it
// fails just as a missing one does.
struct ResetCase {
    const char* name;
    int scene;
    int loads;
    Changes changes;  // every class-wide field that changes, and its new value
};

class JugarResets : public ::testing::TestWithParam<ResetCase> {};

TEST_P(JugarResets, ClearsOnlyItsFlagsAndLoadsItsScene) {
    const ResetCase& c = GetParam();
    auto e = menu_engine(c.scene);
    e->step_frame();
    // Filled after the first frame, so that what the scene does on opening neither overwrites
    // these values nor counts as a change.
    fill_class_wide_state();
    // The two snapshots enclose a single frame, the one that handles the press.
    const auto before = snapshot();
    press(*e, "Jugar");
    const auto after = snapshot();
    Changes got;
    for (const auto& name : changed(before, after)) got[name] = after.at(name);
    // A flag appears here only if it was true before the press; clearing one that is already false
    // is no change.
    EXPECT_EQ(got, c.changes);
    // Taken after the second snapshot, so the next scene's own changes stay out of the comparison.
    e->step_frame();
    EXPECT_EQ(e->scene_index(), c.loads);
}

const ClassFieldRegistry::Value kFalse{false};

// The name of a case becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores. The "levels" case lists nivel.cadena because the fill replaced the text
// and the menu writes it again in the frame of the press.
INSTANTIATE_TEST_SUITE_P(
    Menus, JugarResets,
    ::testing::Values(
        // The start and game-over menus leave the hit markers; every menu keeps the weapon,
        // the activation flags and the pickup flags.
        ResetCase{"start", 0, 1, {{"girasoldier.perdio", kFalse}, {"girasoldier.gano", kFalse}}},
        ResetCase{"gameover", 8, 1, {{"girasoldier.perdio", kFalse}, {"girasoldier.gano", kFalse}}},
        // The level menu also rebuilds its label text in the same frame.
        ResetCase{"levels",
                  1,
                  2,
                  {{"girasoldier.maquina1", kFalse},
                   {"girasoldier.maquina2", kFalse},
                   {"girasoldier.maquina3", kFalse},
                   {"girasoldier.maquina4", kFalse},
                   {"girasoldier.maquina5", kFalse},
                   {"girasoldier.maquina6", kFalse},
                   {"girasoldier.perdio", kFalse},
                   {"girasoldier.gano", kFalse},
                   {"nivel.cadena", ClassFieldRegistry::Value{std::string("Nivel=1")}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Menus, AfterAWinANewGameStartsUnwon) {
    // Without this a game once won would end by itself a second into every later level.
    auto e = menu_engine(8);
    e->step_frame();
    game::girasoldier::gano = true;
    press(*e, "Jugar");
    EXPECT_FALSE(game::girasoldier::gano);
    e->step_frame();
    ASSERT_EQ(e->scene_index(), 1);
    e->step_frame();
    // Raised again because the first menu has already cleared it: this way the level menu's own
    // reset is tested too.
    game::girasoldier::gano = true;
    press(*e, "Jugar");
    EXPECT_FALSE(game::girasoldier::gano);
}

TEST(Menus, SalirQuitsFromEveryMenu) {
    for (int scene : {0, 1, 8}) {
        SCOPED_TRACE(scene);
        auto e = menu_engine(scene);
        e->step_frame();
        // Checked before the press, so that the request seen afterwards can only come from it.
        EXPECT_FALSE(e->quit_requested());
        press(*e, "Salir");
        EXPECT_TRUE(e->quit_requested());
    }
}

TEST(Menus, PressingAButtonRunsOnlyItsAction) {
    auto e = menu_engine(0);
    std::vector<std::string> opened;
    // Records the address in place of opening it.
    e->set_url_opener([&](const std::string& url) { opened.push_back(url); });
    e->step_frame();
    // "Jugar" would clear this flag, so finding it still true shows that its action did not run.
    game::girasoldier::perdio = true;
    press(*e, "Privacy Policy");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://menus.example/privacy.html"}));
    EXPECT_TRUE(game::girasoldier::perdio);
    EXPECT_FALSE(e->quit_requested());
    // A scene change shows one frame after the press, so the index is read after one more step.
    e->step_frame();
    EXPECT_EQ(e->scene_index(), 0);
}

TEST(Menus, StartMenuOpensItsOwnAddressOrTheSetting) {
    struct Case {
        const char* menu;
        std::vector<std::string> opened;
        bool logged_refusal;
        std::string refused = "";
    };
    // Without url1 the menu uses the address of the assets folder's settings; one given in the
    // scene takes its place. The last case has j as its raw-string delimiter because its text
    // contains a bracket followed by a quote, which would end a plain one.
    const Case cases[] = {
        {R"({"type":"inicio"})", {"https://menus.example/privacy.html"}, false},
        {R"({"type":"inicio","url1":"https://other.example/p"})",
         {"https://other.example/p"},
         false},
        // Only web addresses leave the game; anything else is refused and diagnosed.
        {R"({"type":"inicio","url1":"file:///etc/passwd"})", {}, true, "file:///etc/passwd"},
        {R"j({"type":"inicio","url1":"javascript:alert(1)"})j", {}, true, "javascript:alert(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        auto e = make_engine(menu_assets());
        std::vector<std::string> opened;
        e->set_url_opener([&](const std::string& url) { opened.push_back(url); });
        // Two separate sinks, so that a message sent to the wrong one is noticed.
        std::ostringstream log, diagnostics;
        e->log().set_sink(&log);
        e->diagnostics().set_sink(&diagnostics);
        e->events().set_enabled(true);
        open_scene_text(
            *e, std::string(R"({"objects":[{"name":"Menu","components":[)") + c.menu + "]}]}");
        e->step_frame();
        // Drops the events of the opening frame, so a diagnostic found below comes from the press.
        e->events().clear();
        press(*e, "Privacy Policy");
        EXPECT_EQ(opened, c.opened);
        bool refusal = false;
        for (const auto& ev : e->events().frame_events())
            refusal = refusal || ev.find(R"("type":"diagnostic")") != std::string::npos;
        EXPECT_EQ(refusal, c.logged_refusal);
        // A refusal is told once (a second press says nothing new), naming the scene and the
        // menu's object, and never in the game log.
        e->step_frame();
        press(*e, "Privacy Policy");
        EXPECT_EQ(log.str(), "");
        EXPECT_EQ(diagnostics.str(), c.logged_refusal
                                         ? "trinchera: test scene: \"Menu\": refused to open \"" +
                                               c.refused +
                                               "\": only http and https addresses are opened\n"
                                         : "");
    }
}

TEST(Menus, ALaterButtonStillDrawsInThePassThatLoadsAScene) {
    auto e = menu_engine(0);
    e->step_frame();
    press(*e, "Jugar");
    // "Jugar" is the first of three buttons. Its press does not cut the GUI pass short: the other
    // two are still drawn, and the old scene stays until the next frame.
    EXPECT_EQ(drawn(*e).size(), 3u);
    e->step_frame();
    EXPECT_EQ(e->scene_index(), 1);
}

// ---------------------------------------------------------------------------------------------
// Escape

TEST(Menus, EscapeQuitsFromEveryMenuInTheFrameItGoesDown) {
    for (int scene : {0, 1, 8}) {
        SCOPED_TRACE(scene);
        auto e = menu_engine(scene);
        e->step_frame();
        e->input().queue_key(113, true);  // another key does nothing
        e->step_frame();
        EXPECT_FALSE(e->quit_requested());
        // One frame is enough here: unlike a scene change, the quit request is visible right after
        // the step that handles the key.
        e->input().queue_key(platform::kKeyEscape, true);
        e->step_frame();
        EXPECT_TRUE(e->quit_requested());
    }
}

// The key goes down in another scene and is not released, so the menu finds it down already. It
// must react to the key going down, not to its being down, or a player who left a level with
// Escape would quit the game as well.
TEST(Menus, EscapeHeldSinceBeforeTheMenuDoesNothing) {
    auto e = make_engine(menu_assets());
    e->open_scene(2);
    e->input().queue_key(platform::kKeyEscape, true);
    e->step_frame();
    e->open_scene(0);
    e->step_frame();
    e->input().queue_key(platform::kKeyEscape, true);  // the key repeating is no new press
    // Several frames, so that a late reaction would be caught too.
    for (int i = 0; i < 3; ++i) e->step_frame();
    EXPECT_FALSE(e->quit_requested());
}

// ---------------------------------------------------------------------------------------------
// The level menu and its label

TEST(LevelMenu, EachLevelStartsItsSceneAndOthersNothing) {
    // Pairs of level and resulting scene. Scene 1 is the level menu itself, so it stands for
    // "nothing was loaded"; no level starts scene 3.
    const std::pair<std::int32_t, int> cases[] = {{1, 2}, {2, 4}, {3, 5}, {4, 6}, {5, 7},
                                                  {6, 8}, {0, 1}, {7, 1}, {-1, 1}};
    for (const auto& [level, scene] : cases) {
        SCOPED_TRACE(level);
        auto e = menu_engine(1);
        // Set before the frame below, which builds the text from it.
        game::nivel::level = level;
        e->step_frame();
        EXPECT_EQ(game::nivel::cadena, "Nivel=" + std::to_string(level));
        game::girasoldier::perdio = true;
        game::girasoldier::maquina4 = true;
        press(*e, "Jugar");
        // The flags are reset even when no scene follows.
        EXPECT_FALSE(game::girasoldier::perdio);
        EXPECT_FALSE(game::girasoldier::maquina4);
        e->step_frame();
        EXPECT_EQ(e->scene_index(), scene);
        // The table the game uses must agree with what the button did. It gives no value for a
        // level without a scene, such as 7, and value_or turns that into 1, the menu still open.
        EXPECT_EQ(game::scenes::for_level(level).value_or(1), scene);
    }
}

TEST(LevelMenu, LabelIsEmptyUntilTheMenuHasRunThenKeepsItsText) {
    auto e = make_engine(menu_assets());
    e->open_scene(1);  // the label's object comes before the menu's
    // Belongs to the scene now open; once another is opened below, the label is looked up again.
    auto* label = e->find_object("Label")->get_component<platform::UiText>();
    EXPECT_EQ(game::nivel::cadena, "");
    // In this frame the label runs first and copies a text that is still empty; then the menu
    // builds it. The label shows it in the next frame.
    e->step_frame();
    EXPECT_EQ(label->text, "");
    e->step_frame();
    EXPECT_EQ(label->text, "Nivel=1");
    // A label in a scene without the menu shows the last text built.
    open_scene_text(
        *e,
        R"({"objects":[{"name":"L","components":[{"type":"UiText","text":"?"},{"type":"textnivel"}]}]})");
    // The "?" is replaced although no menu runs here, because the text is class-wide and outlives
    // the scene that built it.
    e->step_frame();
    EXPECT_EQ(e->find_object("L")->get_component<platform::UiText>()->text, "Nivel=1");
}

TEST(LevelMenu, LabelWithoutUiTextSaysSoOnceAndRuns) {
    auto e = make_engine(menu_assets());
    std::ostringstream log, diagnostics;
    e->log().set_sink(&log);
    e->diagnostics().set_sink(&diagnostics);
    // Twice over, as when the scene is opened again: still told once a run.
    for (int load = 0; load < 2; ++load) {
        // Two loads of three frames give six chances to repeat the message, and a single line is
        // expected.
        open_scene_text(*e, R"({"objects":[{"name":"Bare","components":[{"type":"textnivel"}]}]})");
        for (int i = 0; i < 3; ++i) e->step_frame();
    }
    EXPECT_EQ(
        diagnostics.str(),
        "trinchera: test scene: \"Bare\": textnivel: the object has no UiText, the level label "
        "shows nothing\n");
    EXPECT_EQ(log.str(), "");
}

// ---------------------------------------------------------------------------------------------
// The setting

TEST(Settings, PrivacyAddressComesFromTheGameSettings) {
    // Takes the assets folder, not the file: the settings are read from settings/game.json beneath
    // it.
    EXPECT_EQ(game::settings::privacy_url(menu_assets()), "https://menus.example/privacy.html");
}

TEST(Settings, ASettingsFileChangedDuringTheRunIsReadAgain) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("trinchera-settings-change-" + std::to_string(getpid()));  // builds' tests may run at once
    std::filesystem::create_directories(dir / "settings");
    // The stream is a temporary, so it is closed, and its text is in the file, before the next
    // call reads it.
    const auto write = [&](const char* content) {
        std::ofstream(dir / "settings" / "game.json", std::ios::trunc) << content;
    };
    write(R"({"privacy_url": "https://a.example/one"})");
    EXPECT_EQ(game::settings::privacy_url(dir), "https://a.example/one");
    // Reading again with the file untouched must give the same answer.
    EXPECT_EQ(game::settings::privacy_url(dir), "https://a.example/one");
    // This address is longer than the first, so the file differs in size even if both writes get
    // the same time stamp.
    write(R"({"privacy_url": "https://a.example/second"})");
    EXPECT_EQ(game::settings::privacy_url(dir), "https://a.example/second");
    // A file that has become invalid is an error; the address read earlier is not kept in use. The
    // same holds below, once the file is gone.
    write(R"({"privacy_url": ""})");
    EXPECT_THROW(game::settings::privacy_url(dir), platform::SceneError);
    std::filesystem::remove(dir / "settings" / "game.json");
    EXPECT_THROW(game::settings::privacy_url(dir), platform::SceneError);
    std::filesystem::remove_all(dir);
}

TEST(Settings, BrokenSettingsNameTheFileAndTheKey) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("trinchera-settings-" + std::to_string(getpid()));  // builds' tests may run at once
    std::filesystem::create_directories(dir / "settings");
    // Content and a part of the expected message; a null content means that no file is written.
    // The last case shows that a valid address does not excuse a key the game does not know.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "no such file"},
        {"{", "invalid JSON"},
        {"[]", "must be a JSON object"},
        {"{}", "\"privacy_url\" is missing"},
        {R"({"privacy_url": 3})", "must be a non-empty text, got 3"},
        {R"({"privacy_url": ""})", "must be a non-empty text"},
        {R"({"privacy_url": "https://a.example", "privacy": 1})", "unknown setting \"privacy\""},
    };
    for (const auto& [content, message] : cases) {
        SCOPED_TRACE(message);
        // Needed for the null case, which must find no file, even one left by an earlier run.
        // Removing a file that is not there is no error.
        std::filesystem::remove(dir / "settings" / "game.json");
        if (content) std::ofstream(dir / "settings" / "game.json") << content;
        try {
            game::settings::privacy_url(dir);
            // Records the failure without throwing, so it does not end up in the handler below.
            ADD_FAILURE() << "no error";
        } catch (const platform::SceneError& err) {
            const std::string what = err.what();
            EXPECT_NE(what.find("game.json"), std::string::npos) << what;
            EXPECT_NE(what.find(message), std::string::npos) << what;
        }
    }
    std::filesystem::remove_all(dir);
}

// The menu has no url1 and needs the settings, so the error comes while the scene is opened, not
// at the first press of "Privacy Policy".
TEST(Settings, StartMenuWithoutSettingsFailsToLoadWithAClearMessage) {
    auto e = make_engine();  // an assets folder with no settings
    try {
        open_scene_text(*e, R"({"objects":[{"name":"Menu","components":[{"type":"inicio"}]}]})");
        ADD_FAILURE() << "no error";
    } catch (const platform::SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("game.json: no such file"), std::string::npos)
            << err.what();
    }
}

// ---------------------------------------------------------------------------------------------
// The command line: --level picks the level that "Jugar" starts

TEST(LevelOption, SetsTheLevelAtStartUpAndAcceptsAnyNumber) {
    // One line of JSON for one input. The click waits for frame 2, so that frame 1 has drawn the
    // buttons, and the four frames of the run leave time for the scene to change.
    TempFile input(R"({"frame":2,"click":"Jugar"})"
                   "\n",
                   ".jsonl");
    // Levels without a scene are no error: 0, 7 and -3 are accepted, and the run ends in the level
    // menu with exit code 0.
    const std::pair<std::string, std::string> cases[] = {
        {"1", "ended in scene 2"}, {"4", "ended in scene 6"}, {"6", "ended in scene 8"},
        {"0", "ended in scene 1"}, {"7", "ended in scene 1"}, {"-3", "ended in scene 1"}};
    for (const auto& [level, ending] : cases) {
        SCOPED_TRACE(level);
        const auto r =
            run_program({"--headless", "--assets", menu_assets().string(), "--scene", "1",
                         "--frames", "4", "--input", input.path(), "--level", level});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find(ending), std::string::npos) << r.out;
    }
    // Text that is no number must stop the program, with an error that names the option.
    const auto bad = run_program({"--headless", "--level", "two"});
    EXPECT_NE(bad.exit_code, 0);
    EXPECT_NE(bad.err.find("--level"), std::string::npos) << bad.err;
}

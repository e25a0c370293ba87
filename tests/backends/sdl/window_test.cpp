// The renderer in a real window under Xvfb (Mesa's software OpenGL ES), judged from the
// pictures it reads back.
#include "backends/sdl/window.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/core/object.hpp"
#include "platform/touch/touch_controls.hpp"
#include "render/renderer.hpp"
#include "tests/backends/sdl/pixels.hpp"
#include "tests/backends/sdl/window_suite.hpp"
#include "tests/support/fixture.hpp"

namespace sdl {
namespace {

using desktop_testing::changed_region;
using desktop_testing::colour_count;
using desktop_testing::count_pixels;
using desktop_testing::cyan;
using desktop_testing::whole;

// The suite base takes this class as its template argument, and the tests use the window and
// renderer it supplies. Each test builds its own engine, draws it with draw() and judges the
// pixels; where_is() finds one object by drawing the frame again without it.
class WindowTest : public desktop_testing::WindowSuite<WindowTest> {
  public:
    // The pixel positions in the tests are written for this size: column 640 and row 360 are the
    // middle. Another size would shift every one of them.
    static WindowOptions window_options() { return {1280, 720, false, "Trinchera test"}; }

  protected:
    // Draws the engine as it stands, without stepping it, so two calls in a row differ only by
    // what the test changed between them.
    render::Image draw(platform::Engine& engine) {
        const ScreenMetrics m = window->metrics();
        renderer->render(engine, m.pixel_width, m.pixel_height);
        return renderer->read_pixels();
    }
    // A picture of the frame without `object`, to see where the object stands on screen.
    platform::Rect where_is(platform::Engine& engine, const char* object,
                            const render::Image& with) {
        // `with` must show the engine's present state: after a step or any other change, the
        // difference would take in more than this object. An unknown name fails the test and gives
        // an empty rectangle.
        platform::Object* o = engine.find_object(object);
        EXPECT_NE(o, nullptr) << object;
        if (!o) return {};
        o->set_active(false);
        const render::Image without = draw(engine);
        // Switched back on so that the caller's picture still matches the engine and can serve for
        // the next object.
        o->set_active(true);
        return changed_region(with, without);
    }
};

TEST_F(WindowTest, TheMenuShowsCyanCaptionsInsideItsButtons) {
    auto e = testing_support::make_engine(testing_support::fixtures_dir() / "render");
    e->open_scene(0);
    e->step_frame();
    const render::Image img = draw(*e);
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    EXPECT_GT(colour_count(img), 10) << "not blank";
    int inside = 0;
    // A caption must be found in each button by itself, so one bright caption cannot make up for a
    // missing one.
    for (const platform::Rect r :
         {platform::Rect{128, 144, 200, 100}, platform::Rect{128, 302, 200, 100},
          platform::Rect{128, 472, 200, 100}}) {
        const int n = count_pixels(img, r, cyan);
        EXPECT_GT(n, 150) << "caption in the button at " << r.left << ", " << r.top;
        inside += n;
    }
    // Up to 79 cyan pixels may lie outside the three rectangles before this fails.
    EXPECT_LT(count_pixels(img, whole(img), cyan), inside + 80) << "cyan only inside the buttons";
    save_png(img, testing::TempDir() + "trinchera_menu.png");
}

TEST_F(WindowTest, TheSoldierStandsNearTheCentreAndTheControlsInTheirCorners) {
    auto e = testing_support::make_engine(testing_support::fixtures_dir() / "render");
    e->open_scene(1);
    for (int i = 0; i < 30; ++i) e->step_frame();
    const render::Image img = draw(*e);
    EXPECT_GT(colour_count(img), 30);
    save_png(img, testing::TempDir() + "trinchera_level.png");

    // The engine is not stepped from here on, so `img` stays a valid picture to compare with for
    // both the soldier and the HUD.
    const platform::Rect soldier = where_is(*e, "Soldado", img);
    ASSERT_GT(soldier.width, 10.0f) << "the soldier is drawn";
    // A tenth of the width either way: columns 512 to 768.
    EXPECT_NEAR(soldier.center_x(), 640.0f, 128.0f);
    EXPECT_GT(soldier.height, 80.0f) << "a man, not a speck";
    EXPECT_LT(soldier.height, 400.0f);

    // Everything the touch layer draws lies in the corners that its controls hold.
    const platform::Rect hud = where_is(*e, "HUD", img);
    ASSERT_GT(hud.width, 0.0f);
    auto* controls = e->find_object("HUD")->get_component<platform::TouchControls>();
    // The layout is asked for at the window's own size, so its rectangle can be compared directly
    // with pixels read back. The stick then gives the left and top limits for the whole HUD.
    const platform::Rect stick =
        controls->find_thumbstick("LeftThumbStick")->screen_rect(1280, 720, 1.0f);
    EXPECT_GE(hud.left, stick.left - 1);
    EXPECT_GE(hud.top, stick.top - 1) << "only the bottom of the screen";
    EXPECT_LE(hud.left + hud.width, 1020.0f + 1) << "the hidden right stick is not drawn";
    // The left stick itself shows in the bottom-left corner.
    controls->find_button("ButtonA")->set_hidden(true);
    // With both buttons hidden, the HUD's changed region is the stick alone. That needs a new
    // picture to compare with, since `img` still shows the buttons and they would widen the
    // region.
    controls->find_button("ButtonB")->set_hidden(true);
    const render::Image stick_only = draw(*e);
    const platform::Rect drawn = where_is(*e, "HUD", stick_only);
    EXPECT_NEAR(drawn.center_x(), stick.center_x(), 3.0f);
    EXPECT_NEAR(drawn.center_y(), stick.center_y(), 3.0f);
    EXPECT_LE(drawn.width, stick.width + 2);
}

TEST_F(WindowTest, ABusyLevelFrameStaysWithinItsDrawCallBudget) {
    auto e = testing_support::make_engine(testing_support::fixtures_dir() / "render");
    e->open_scene(2);
    for (int i = 0; i < 5; ++i) e->step_frame();
    const render::Image img = draw(*e);
    const render::FrameStats& stats = renderer->stats();
    // The lower limits give the draw-call limit its meaning, as an empty scene would also stay
    // under 150. Together they ask for more than ten instances to a call on average.
    EXPECT_GT(stats.instances, 1500) << "the scene is busy";
    EXPECT_GT(stats.sprites, 300);
    EXPECT_GT(stats.shadows, 40);
    EXPECT_GT(stats.ui_vertices, 400);
    EXPECT_LE(stats.draw_calls, 150);
    EXPECT_GT(colour_count(img), 30);
    // Glowing shots and bursts are bright.
    EXPECT_GT(count_pixels(img, whole(img),
                           [](const render::Image::Pixel& p) { return p.r > 240 && p.g > 180; }),
              200);
}

TEST_F(WindowTest, TheSkyFollowsTheCameraAndTheCameraFollowsItsObject) {
    auto e = testing_support::make_engine();
    testing_support::open_scene_text(*e, R"({"objects":[
      {"name":"Cam","position":[0,1,-10],"components":[{"type":"CameraView","sky_top":[1,0,0],"sky_bottom":[0,0,1]}]},
      {"name":"Box","components":[{"type":"Visual","shape":"box","size":[2,2,2],"color":[0,1,0]}]}
    ]})");
    e->step_frame();
    // The horizon is sampled at column 100, well to the left of the box, and at row 358, just
    // above the middle row, so that it shows sky and not haze or box.
    const render::Image img = draw(*e);
    // Sky above the horizon (the camera's height), a darker haze of the lower colour below.
    const auto top = img.at(640, 2), horizon = img.at(100, 358), bottom = img.at(640, 717);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
    EXPECT_GT(horizon.b, 200);
    EXPECT_LT(horizon.r, 60);
    EXPECT_GT(bottom.b, 80);
    EXPECT_LT(bottom.b, horizon.b - 40);
    EXPECT_LT(bottom.r, 60);
    const auto middle = img.at(640, 360 + 40);  // the box, a little below the camera's height
    EXPECT_GT(middle.g, 100);
    EXPECT_LT(middle.r, 60);

    // Moved off to the side, the camera no longer sees the box.
    e->find_object("Cam")->set_world_position({30, 1, -10});
    // No step runs between the move and this picture, so the view must follow the object's
    // position at drawing time. The box is now 30 units to the side and 10 ahead, about 72 degrees
    // off the old line of sight.
    const render::Image away = draw(*e);
    EXPECT_EQ(count_pixels(
                  away, whole(away),
                  [](const render::Image::Pixel& p) { return p.g > 100 && p.r < 60 && p.b < 60; }),
              0);
}

TEST_F(WindowTest, InLevelOneTheSoldierIsCentredAndTheControlsHoldTheirCorners) {
    const auto scenes = testing_support::assets_dir() / "scenes";
    auto e = testing_support::make_engine(testing_support::assets_dir());
    // Checked before the scene is opened, so that assets without this level skip the test instead
    // of failing it.
    if (!e->scene_file(2)) GTEST_SKIP() << "level 1 (build index 2) is not in " << scenes << " yet";
    e->open_scene(2);
    for (int i = 0; i < 120; ++i) e->step_frame();  // the camera settles on the soldier
    const render::Image img = draw(*e);
    save_png(img, testing::TempDir() + "trinchera_level1.png");
    EXPECT_GT(colour_count(img), 40);

    const platform::Rect soldier = where_is(*e, "Soldado", img);
    ASSERT_GT(soldier.width, 5.0f) << "the soldier is in view";
    // Looser than in the small test level: 192 pixels either way, columns 448 to 832.
    EXPECT_NEAR(soldier.center_x(), 640.0f, 1280.0f * 0.15f);

    // The layer is found by its component type, so the test does not fix the object's name;
    // where_is() then needs that name.
    auto layers = e->find_components<platform::TouchControls>();
    ASSERT_FALSE(layers.empty());
    const platform::Rect hud = where_is(*e, layers[0]->object().name().c_str(), img);
    ASSERT_GT(hud.width, 0.0f);
    for (const auto& c : layers[0]->controls()) {
        // A hidden control is not expected in the picture, so its place need not lie within the
        // drawn region.
        if (c->hidden()) continue;
        const platform::Rect r = c->screen_rect(1280, 720, e->pixels_per_unit());
        // Every control shown sits in a bottom corner, and the drawing covers it.
        EXPECT_GT(r.center_y(), 360.0f) << c->name();
        // The limits are about a third and two thirds of 1280, so a control centred in the middle
        // third fails.
        EXPECT_TRUE(r.center_x() < 426.0f || r.center_x() > 853.0f) << c->name();
        EXPECT_TRUE(hud.contains(r.center_x(), r.center_y())) << c->name();
    }
    // The loop looks only at the controls' centres; this holds the topmost drawn pixel to the
    // lower half too.
    EXPECT_GE(hud.top, 360.0f) << "the controls leave the top of the screen free";
}

}  // namespace
}  // namespace sdl

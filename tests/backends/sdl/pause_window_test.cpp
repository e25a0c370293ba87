// The desktop loop in a real window under Xvfb: losing the focus or being minimised pauses a
// level (no logic frame runs, the overlay is drawn), and the keyboard resumes it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "backends/sdl/desktop_loop.hpp"
#include "render/renderer.hpp"
#include "tests/backends/sdl/key_events.hpp"
#include "tests/backends/sdl/pixels.hpp"
#include "tests/backends/sdl/window_suite.hpp"
#include "tests/support/fixture.hpp"

namespace sdl {
namespace {

// Drives the real desktop loop by pushing events into SDL's queue and then running the loop for a
// few renders. The window and renderer belong to the suite and are shared, while each test makes
// its own engine and loop, so game and pause state start afresh. A pushed event has no effect
// until the next run(), so the tests push first, then run, and compare frame counts, the shell's
// state and pixels.
class PauseWindowTest : public desktop_testing::WindowSuite<PauseWindowTest> {
  public:
    static sdl::WindowOptions window_options() {
        return {1280, 720, false, "Trinchera pause test"};
    }

  protected:
    void SetUp() override {
        WindowSuite::SetUp();
        // The queue belongs to the whole process, so events left by the window's creation or by an
        // earlier test would otherwise reach this test's loop, and a stray focus loss could pause
        // it too early.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    static void push_window_event(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        e.window.windowID = SDL_GetWindowID(window->handle());
        SDL_PushEvent(&e);
    }
    static void push_key(SDL_Keycode key) {
        // The calls are qualified because this member hides the free function of the same name.
        // The scancode is left to us_scancode(): SDLK_3 gives SDL_SCANCODE_1 + 2, which is
        // SDL_SCANCODE_3.
        desktop_testing::push_key(key, true);
        desktop_testing::push_key(key, false);
    }
    LoopResult run(DesktopLoop& loop, std::uint64_t renders) {
        LoopOptions options;
        options.frames = 400;
        // A paused game runs no logic frames, so the frame limit cannot end a paused run; the
        // limit on renders does.
        options.renders = renders;
        std::ostringstream warnings;
        return loop.run(options, warnings);
    }
};

TEST_F(PauseWindowTest, LosingTheFocusOrBeingMinimisedPausesALevelUntilTheKeyboardResumesIt) {
    for (SDL_WindowEventID id :
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
        SCOPED_TRACE(static_cast<int>(id));
        auto engine = testing_support::make_engine(testing_support::assets_dir());
        engine->open_scene(2);
        DesktopLoop loop(*engine, *window, *renderer);
        const LoopResult before = run(loop, 3);
        ASSERT_GT(before.frames, 0u);
        ASSERT_FALSE(before.paused);

        push_window_event(id);
        // Pushing runs no frame, so this is still the running game's count. The pause must take
        // hold before the next run's first logic frame for the counts to match.
        const std::uint64_t frame = engine->frame_count();
        const LoopResult paused = run(loop, 6);
        EXPECT_TRUE(paused.paused);
        EXPECT_EQ(engine->frame_count(), frame) << "a logic frame ran while paused";
        EXPECT_EQ(paused.rendered, 6u) << "the paused game is still drawn";
        // The overlay's buttons are drawn, in the menus' cyan, over the dimmed game.
        const auto buttons = loop.shell().overlay(*engine);
        // An ASSERT, because buttons[0] is read just below.
        ASSERT_EQ(buttons.size(), 3u);
        const render::Image picture = renderer->read_pixels();
        EXPECT_GT(desktop_testing::count_pixels(picture, buttons[0].rect, desktop_testing::cyan),
                  100);

        // Coming back does not resume it; Escape does.
        push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
        run(loop, 3);
        EXPECT_EQ(engine->frame_count(), frame);
        push_key(SDLK_ESCAPE);
        const LoopResult resumed = run(loop, 4);
        EXPECT_FALSE(resumed.paused);
        EXPECT_GT(engine->frame_count(), frame);
    }
}

TEST_F(PauseWindowTest, AMenuDoesNotPauseAndShowsTheKeyboardFocus) {
    auto engine = testing_support::make_engine(testing_support::assets_dir());
    engine->open_scene(0);
    DesktopLoop loop(*engine, *window, *renderer);
    run(loop, 2);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    const std::uint64_t frame = engine->frame_count();
    run(loop, 3);
    EXPECT_FALSE(loop.shell().paused());
    EXPECT_GT(engine->frame_count(), frame);

    EXPECT_FALSE(loop.shell().focus_rect(*engine));
    for (SDL_Keycode key : {SDLK_DOWN, SDLK_DOWN}) push_key(key);
    run(loop, 3);
    // Nothing had the focus before, so the first Down is expected to take entry 0 of the draw list
    // and the second to move on to entry 1.
    EXPECT_EQ(loop.shell().focused_caption(*engine), engine->gui().draw_list().at(1).caption);
    const auto ring = loop.shell().focus_rect(*engine);
    ASSERT_TRUE(ring);
    // The ring stands just outside the focused button: its colour shows around the edge.
    const render::Image picture = renderer->read_pixels();
    // A strip 8 pixels high that ends at the rectangle's top and reaches 8 pixels past either
    // side: for one at 128, 144 sized 200 x 100 it starts at 120, 136 and measures 216 x 8.
    const platform::Rect edge{ring->left - 8, ring->top - 8, ring->width + 16, 8};
    EXPECT_GT(desktop_testing::count_pixels(picture, edge,
                                            [](const render::Image::Pixel& p) {
                                                return p.r > 200 && p.g > 160 && p.b < 120;
                                            }),
              50);
}

// The controls' settings screen over the start screen: keys it does not answer (the level
// menu's digits, the level's fire key) never reach the game, then or after it closes.
TEST_F(PauseWindowTest, KeysOnTheSettingsScreenNeverReachTheGame) {
    auto engine = testing_support::make_engine(testing_support::assets_dir());
    engine->open_scene(0);
    DesktopLoop loop(*engine, *window, *renderer);
    struct Keys : platform::InputObserver {
        std::vector<int> down;
        void on_frame_input(const std::vector<platform::KeyEvent>& keys,
                            const std::vector<platform::PointerEvent>&, bool) override {
            for (const auto& k : keys)
                if (k.down) down.push_back(k.key);
        }
    } seen;
    engine->input().set_observer(&seen);
    run(loop, 2);
    const auto way_in = loop.shell().settings_button(*engine);
    ASSERT_TRUE(way_in);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(way_in->center_x());
        e.button.y = static_cast<int>(way_in->center_y());
        SDL_PushEvent(&e);
    }
    run(loop, 2);
    ASSERT_TRUE(loop.shell().settings_open());
    for (SDL_Keycode key : {SDLK_3, SDLK_j, SDLK_1}) push_key(key);
    run(loop, 2);
    push_key(SDLK_ESCAPE);  // closes the settings screen
    const std::uint64_t frame = engine->frame_count();
    run(loop, 4);
    ASSERT_FALSE(loop.shell().settings_open());
    EXPECT_GT(engine->frame_count(), frame) << "the start screen plays on";
    // Counted after the screen has closed, so that keys held back and delivered late are caught
    // too.
    for (int key : {'3', 'j', '1'})
        EXPECT_EQ(std::count(seen.down.begin(), seen.down.end(), key), 0)
            << "the key " << static_cast<char>(key) << " reached the game";
    push_key(SDLK_3);
    run(loop, 2);
    // Proves that the observer does see keys, without which the zero counts above would mean
    // nothing. The release is not recorded, so one keystroke counts once.
    EXPECT_EQ(std::count(seen.down.begin(), seen.down.end(), '3'), 1) << "and it does once closed";
    // The observer is declared last and so destroyed first, before the loop and the engine; the
    // engine must let go of its address by then.
    engine->input().set_observer(nullptr);
}

}  // namespace
}  // namespace sdl

// The keyboard as the desktop and the browser hand it over: the shell's keys first, nothing
// new for the game while it may not step, and every key the game holds let go in the end.
#include "backends/headless/keyboard.hpp"

#include <gtest/gtest.h>

#include "tests/support/fixture.hpp"

namespace headless {
namespace {

using platform::shell::Nav;
using testing_support::assets_dir;
using testing_support::make_engine;

// Where each screen comes from: the start screen's settings, a level's pause, its settings.
enum class Screen { start_settings, paused, paused_settings };

struct Game {
    testing_support::TestEngine engine = make_engine(assets_dir());
    platform::shell::Shell shell;
    Keyboard keyboard;
    std::vector<platform::KeyEvent> seen;  // every key the engine took in

    struct Recorder : platform::InputObserver {
        std::vector<platform::KeyEvent>* seen;
        void on_frame_input(const std::vector<platform::KeyEvent>& keys,
                            const std::vector<platform::PointerEvent>&, bool) override {
            seen->insert(seen->end(), keys.begin(), keys.end());
        }
    } recorder;

    explicit Game(int scene) {
        keyboard.set_shell(&shell);
        recorder.seen = &seen;
        engine->input().set_observer(&recorder);
        engine->open_scene(scene);
        engine->step_frame();
    }
    ~Game() { engine->input().set_observer(nullptr); }

    Keyboard::Outcome press(std::optional<Key> key, int code, bool down, bool shift = false) {
        return keyboard.stroke(*engine, {key, code, down, false, shift});
    }
    void frame() {
        if (shell.may_step()) engine->step_frame();
    }
    bool saw(int code) const {
        for (const auto& k : seen)
            if (k.key == code && k.down) return true;
        return false;
    }
};

TEST(Keyboard, KeysPressedWhileTheGameMayNotStepNeverReachIt) {
    for (const Screen screen : {Screen::start_settings, Screen::paused, Screen::paused_settings}) {
        SCOPED_TRACE(static_cast<int>(screen));
        Game g(screen == Screen::start_settings ? 0 : 2);
        // A key held from before: its release still reaches the game.
        g.press(Key::d, 'd', true);
        g.frame();
        ASSERT_TRUE(g.engine->input().key_held('d'));
        if (screen == Screen::start_settings) {
            const auto way_in = g.shell.settings_button(*g.engine);
            ASSERT_TRUE(way_in);
            g.shell.pointer(*g.engine, {1, platform::PointerPhase::down, way_in->center_x(),
                                        way_in->center_y()});
        } else {
            EXPECT_TRUE(g.press(Key::escape, 27, true).shell.paused);
            g.keyboard.let_go(*g.engine);  // as the backends do on a pause
            if (screen == Screen::paused_settings)
                for (Nav nav : {Nav::down, Nav::down, Nav::press}) g.shell.nav(*g.engine, nav);
        }
        ASSERT_FALSE(g.shell.may_step());
        ASSERT_EQ(g.shell.settings_open(), screen != Screen::paused);

        // The level menu's digits and the level's keys: kept from the game, and the page's.
        for (const auto& [key, code] :
             {std::pair<std::optional<Key>, int>{std::nullopt, '3'}, {Key::j, 'j'}}) {
            EXPECT_TRUE(g.press(key, code, true).used);
            g.press(key, code, false);
        }
        g.press(Key::d, 'd', false);
        // Out again by the keyboard: Escape closes the settings screen, then resumes.
        for (int i = 0; i < 2 && !g.shell.may_step(); ++i)
            EXPECT_TRUE(g.press(Key::escape, 27, true).shell.taken);
        ASSERT_TRUE(g.shell.may_step());
        g.press(Key::escape, 27, false);
        g.frame();
        g.frame();
        EXPECT_FALSE(g.saw('3')) << "a digit reached the game";
        EXPECT_FALSE(g.saw('j'));
        EXPECT_FALSE(g.engine->input().key_held('d')) << "the key held before was let go";
        EXPECT_FALSE(g.keyboard.level_controls().stick.x != 0.0f);
        // Playing again, keys reach the game.
        g.press(std::nullopt, '3', true);
        g.frame();
        EXPECT_TRUE(g.saw('3'));
    }
}

TEST(Keyboard, TheMenusKeysMoveTheFocusAndTheLevelsKeysHoldTheControls) {
    Game menu(0);
    // Tab shows the focus on the first button, Shift+Tab goes back round to the last.
    EXPECT_TRUE(menu.press(Key::tab, 9, true).shell.taken);
    const std::string first = menu.shell.focused_caption(*menu.engine);
    EXPECT_FALSE(first.empty());
    menu.press(Key::tab, 9, true, true);
    EXPECT_NE(menu.shell.focused_caption(*menu.engine), first);
    EXPECT_FALSE(menu.saw(9));

    Game level(2);
    // In a level the arrows are the level's, not the menus'.
    const auto right = level.press(Key::arrow_right, 0, true);
    EXPECT_FALSE(right.shell.taken);
    EXPECT_TRUE(right.used);
    EXPECT_EQ(level.keyboard.level_controls().stick, platform::Vec2(1.0f, 0.0f));
    // P pauses; what was held is let go by the backend then.
    EXPECT_TRUE(level.press(Key::p, 'p', true).shell.paused);
    level.keyboard.let_go(*level.engine);
    EXPECT_EQ(level.keyboard.level_controls().stick, platform::Vec2(0.0f));
    // A key the key map does not know reaches the game by its code alone, and the page keeps it.
    Game other(2);
    EXPECT_FALSE(other.press(std::nullopt, 'q', true).used);
    other.frame();
    EXPECT_TRUE(other.engine->input().key_held('q'));
}

}  // namespace
}  // namespace headless

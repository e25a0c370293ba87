// The trinchera program in a window under Xvfb: its options, its log and the pictures that
// --screenshot saves, judged as a player would see them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/core/screen_units.hpp"
#include "render/image.hpp"
#include "tests/backends/sdl/pixels.hpp"
#include "tests/backends/sdl/xvfb_display.hpp"
#include "tests/support/fixture.hpp"

namespace {

namespace fs = std::filesystem;
using desktop_testing::colour_count;
using desktop_testing::count_pixels;
using desktop_testing::cyan;
using desktop_testing::whole;
using platform::Rect;
using testing_support::run_program;

// Runs the program as a separate process with chosen arguments and judges it from outside, by exit
// code, printed text, log file and saved picture. Settings that are not arguments travel through
// the environment, so a Scratch must exist before the run whose files it is to collect. For the
// menu pictures, the button helpers work out where each button should be in pixels, and
// expect_captions() counts cyan there and across the whole image.
const std::string kFixtures = (testing_support::fixtures_dir() / "render").string();

// A folder of its own for each test's screenshots and state, removed afterwards.
struct Scratch {
    fs::path dir;
    Scratch() {
        // The process id too: two builds' tests may run at once on one machine.
        dir = fs::path(testing::TempDir()) /
              ("trinchera_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(getpid()));
        // Clears what a run that ended before its destructor may have left under the same name and
        // process id, so an old picture or log cannot pass for a new one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The program started later inherits this and keeps its log below it. Only dir itself is
        // created here, not the state folder.
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    }
    ~Scratch() {
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir);
    }
    std::string file(const char* name) const { return (dir / name).string(); }
};

// Runs with $DISPLAY and $WAYLAND_DISPLAY unset, as on a machine without a desktop.
testing_support::ProcessResult run_without_display(const std::vector<std::string>& args) {
    // Copied into a string, because the pointer from getenv() may no longer be valid once the
    // environment changes. An unset variable is kept apart from an empty one.
    const std::optional<std::string> display =
        std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    auto r = run_program(args);
    // Put back so that later tests in this process find their display again.
    if (display) setenv("DISPLAY", display->c_str(), 1);
    return r;
}

// The menus' button column in a W x H window, as the menus lay it out: on the screen in units
// (a window under Xvfb has one pixel a point), a button 200 x 100 of them.
Rect menu_button(int w, int h, bool first, int offset) {
    const float u = platform::pixels_per_unit_for(w, h, 1.0f);
    // The small addition guards the truncation: a quotient of 719.9999 would become 719 instead of
    // 720, and a fifth of it 143 instead of 144, shifting the expected button.
    const int uw = static_cast<int>(w / u + 1e-3f), uh = static_cast<int>(h / u + 1e-3f);
    // The first button ignores offset. With u = 1 in a 1280 x 720 window the left edge is 128 and
    // the tops are 144 for the first, 72 + 230 = 302 for privacy and 72 + 400 = 472 for quit.
    const int top = first ? uh / 5 : uh / 10 + offset;
    return {float(uw / 10) * u, float(top) * u, 200 * u, 100 * u};
}
Rect first_button(int w, int h) { return menu_button(w, h, true, 0); }
Rect privacy_button(int w, int h) { return menu_button(w, h, false, 230); }
Rect quit_button(int w, int h) { return menu_button(w, h, false, 400); }

void expect_captions(const render::Image& img, const std::vector<Rect>& buttons,
                     const std::string& what) {
    EXPECT_GT(colour_count(img), 8) << what << ": not blank";
    int inside = 0;
    for (const Rect& r : buttons) {
        const int n = count_pixels(img, r, cyan);
        EXPECT_GT(n, 150) << what << ": a cyan caption in the button at " << r.left << ", "
                          << r.top;
        inside += n;
    }
    // Cyan outside the buttons may come to at most 79 pixels: with 300 in each of three buttons,
    // the whole image must hold fewer than 980. The rectangles must not overlap, or shared pixels
    // would be counted twice and loosen the limit.
    EXPECT_LT(count_pixels(img, whole(img), cyan), inside + 80)
        << what << ": cyan only in the buttons";
}

TEST(DesktopProgram, WindowOptionsThatCannotApplySayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
        // True runs the case in the present environment, false with the display variables removed.
        bool display;
    };
    const Case cases[] = {
        {{"--headless", "--screenshot", "x.png"},
         "--screenshot needs a window, not --headless",
         true},
        {{"--headless", "--fullscreen"}, "--fullscreen needs a window", true},
        {{"--headless", "--show-triggers"}, "--show-triggers needs a window", true},
        {{"--fullscreen", "--windowed", "800x600"}, "exclude each other", true},
        {{"--windowed", "0x600"}, "--windowed: expected WxH", true},
        {{"--windowed", "800"}, "expected WxH", true},
        {{"--screenshot", "x.png", "--frames", "1"}, "needs a display", false},
        {{"--input", "/dev/null", "--frames", "1"}, "add --headless", true},
        {{"--pixels-per-unit", "2", "--frames", "1"}, "a window sizes its controls", true},
        {{"--headless", "--pixels-per-unit", "0"}, "--pixels-per-unit", true},
    };
    for (const Case& c : cases) {
        // Passes over this case alone, so the cases that need no display are still checked on a
        // machine without one.
        if (c.display && desktop_testing::shared_display().empty()) continue;
        const auto r = c.display ? run_program(c.args) : run_without_display(c.args);
        EXPECT_NE(r.exit_code, 0) << c.args[0];
        // Searched in both streams, so the test does not fix which of them carries the message.
        EXPECT_NE((r.err + r.out).find(c.message), std::string::npos) << c.args[0] << ": " << r.err;
    }
    // Without a display and without window options the game runs headless.
    const auto plain =
        run_without_display({"--assets", kFixtures, "--scene", "1", "--frames", "3"});
    // A headless run reports "ran N frames", where a windowed one says "played N frames"; the
    // wording shows which kind of run took place.
    EXPECT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_NE(plain.out.find("ran 3 frames"), std::string::npos) << plain.out;
    // The help lists the window options.
    const auto help = run_program({"--help"});
    for (const char* flag : {"--fullscreen", "--windowed", "--screenshot", "--show-triggers"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    // And the keys a level is played with.
    EXPECT_NE(help.out.find("jump        Space, W, Up"), std::string::npos) << help.out;
}

TEST(DesktopProgram, AScreenshotAfterNFramesShowsTheMenuAsLaidOutForTheWindow) {
    REQUIRE_DISPLAY();
    Scratch scratch;
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{1280, 720}, Case{800, 600}}) {
        const std::string shot = scratch.file("menu.png");
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        const auto r = run_program({"--assets", kFixtures, "--scene", "0", "--frames", "12",
                                    "--windowed", size, "--screenshot", shot});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find("played 12 frames"), std::string::npos) << r.out;
        const render::Image img = render::load_png(shot);
        // Both cases save to the same file, so the size check also catches a second run that left
        // the first picture in place. It must hold before pixels are counted, as the rectangles
        // are worked out from c.
        ASSERT_EQ(img.width, c.w);
        ASSERT_EQ(img.height, c.h);
        std::vector<Rect> buttons{first_button(c.w, c.h), privacy_button(c.w, c.h)};
        // Quit sits low: with u = 1 and a height of 600 it spans 460 to 560. Both present cases
        // are tall enough, so it is checked in each.
        if (c.h >= 600) buttons.push_back(quit_button(c.w, c.h));
        expect_captions(img, buttons, size);
    }
}

TEST(DesktopProgram, TheWindowedLogGoesUnderTheStateFolderOrToStandardOutput) {
    REQUIRE_DISPLAY();
    Scratch scratch;
    const auto r = run_program({"--assets", kFixtures, "--scene", "1", "--frames", "5"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(scratch.dir / "state" / "trinchera" / "trinchera.log"));

    const auto to_stdout =
        run_program({"--assets", kFixtures, "--scene", "1", "--frames", "5", "--log", "-"});
    ASSERT_EQ(to_stdout.exit_code, 0) << to_stdout.err;
    // The word comes from the windowed run's closing report, which must stay out of the log
    // stream.
    EXPECT_EQ(to_stdout.out.find("played"), std::string::npos)
        << "standard output carries only the log";
}

// The game's own scenes, once they are there.
class RealScenes : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        // Both tests need all three: they open scenes 0 and 8 directly, and autoplay is expected
        // to reach scene 2. One missing scene skips either test.
        for (const char* prefix : {"0-", "2-", "8-"}) {
            bool found = false;
            for (const auto& entry :
                 fs::directory_iterator(testing_support::assets_dir() / "scenes"))
                found = found || entry.path().filename().string().rfind(prefix, 0) == 0;
            if (!found)
                GTEST_SKIP() << "the game's scene " << prefix << "* is not in assets/scenes yet";
        }
    }
    // Built before SetUp() and destroyed after the test, so the state folder is set for the
    // program's whole run.
    Scratch scratch;
};

TEST_F(RealScenes, StartAndGameOverMenusShowTheirCaptions) {
    const std::string start = scratch.file("start.png"), over = scratch.file("over.png");
    auto r = run_program(
        {"--scene", "0", "--frames", "10", "--windowed", "1280x720", "--screenshot", start});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_captions(render::load_png(start),
                    {first_button(1280, 720), privacy_button(1280, 720), quit_button(1280, 720)},
                    "start menu");
    r = run_program(
        {"--scene", "8", "--frames", "10", "--windowed", "1280x720", "--screenshot", over});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // No privacy button is listed here, so a caption drawn in its place would count as stray cyan
    // and fail the check.
    expect_captions(render::load_png(over), {first_button(1280, 720), quit_button(1280, 720)},
                    "game-over menu");
}

TEST_F(RealScenes, LevelOneAfterAFewSecondsOfAutoplayLooksLikeAFight) {
    const std::string shot = scratch.file("level.png");
    // Two menu presses, then about five seconds in the level.
    const auto r = run_program(
        {"--autoplay", "--frames", "420", "--windowed", "1280x720", "--screenshot", shot});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("scene 2"), std::string::npos) << r.out;
    const render::Image img = render::load_png(shot);
    // Well above the 8 that a menu must exceed, since a level is expected to show far more
    // colours.
    EXPECT_GT(colour_count(img), 40) << "a level, not a menu or a blank frame";
    EXPECT_EQ(count_pixels(img, whole(img), cyan) > 2000, false)
        << "no menu captions over the level";
    // The soldier's log line every frame goes to the state folder.
    const auto log = testing_support::read_lines(
        (scratch.dir / "state" / "trinchera" / "trinchera.log").string());
    EXPECT_GT(log.size(), 100u);
    // The EXPECT above does not end the test, and back() on an empty list is undefined.
    if (!log.empty()) {
        EXPECT_EQ(log.back().rfind("maquina1", 0), 0u) << log.back();
    }
}

}  // namespace

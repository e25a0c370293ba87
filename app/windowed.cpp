/*
 * Decides whether the game can play in a window, refuses options that do not fit the chosen mode,
 * and runs the windowed game. run_windowed sets up the log, SDL, the window, the renderer and the
 * loop in that order, as locals, so they are torn down in reverse and the log goes last. Without
 * TRINCHERA_DESKTOP the same functions exist, but no window is ever wanted and run_windowed
 * throws.
 */
#include "app/windowed.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "platform/core/log_file.hpp"

#ifdef TRINCHERA_DESKTOP
#include <SDL2/SDL.h>

#include "backends/sdl/desktop_loop.hpp"
#include "backends/sdl/window.hpp"
#include "game/registry.hpp"
#include "platform/shell/device_settings.hpp"
#include "render/renderer.hpp"
#endif

namespace app {
namespace fs = std::filesystem;

namespace {
// A variable that is set but empty counts as not set.
bool set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}
}  // namespace

bool desktop_available() {
#ifdef TRINCHERA_DESKTOP
    return true;
#else
    return false;
#endif
}

bool wants_window(const Options& options) {
    return desktop_available() && !options.headless && (set("DISPLAY") || set("WAYLAND_DISPLAY"));
}

// XDG_STATE_HOME=/var/state gives /var/state/trinchera/trinchera.log; a relative value such as
// "state" falls through to HOME. On an empty result run_windowed opens no log file.
fs::path default_log_file() {
    // A relative XDG_STATE_HOME is invalid and ignored, as the base-directory rules say.
    if (const char* state = std::getenv("XDG_STATE_HOME");
        state && *state && fs::path(state).is_absolute())
        return fs::path(state) / "trinchera" / "trinchera.log";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "state" / "trinchera" / "trinchera.log";
    return {};
}

void check_window_options(const Options& options, bool windowed) {
    // Tested before the mode, so the pair is refused with or without a window. The width is 0
    // unless --windowed was given, as the parser accepts only sizes above 0.
    if (options.fullscreen && options.window_width > 0)
        throw std::runtime_error("--fullscreen and --windowed exclude each other: choose one");
    if (windowed) {
        if (!options.input.empty() || !options.trace.empty())
            throw std::runtime_error(
                "--input and --trace belong to the headless runner: add --headless");
        // The exact comparison works because 1.0 is the untouched default; giving
        // --pixels-per-unit 1 outright passes as well.
        if (options.pixels_per_unit != 1.0f)
            throw std::runtime_error(
                "--pixels-per-unit belongs to the headless runner (a window sizes its controls "
                "for its own screen): add --headless");
        return;
    }
    // Names the first window option in use, so errors come one at a time: --windowed together with
    // --screenshot reports --windowed.
    const char* flag = options.fullscreen            ? "--fullscreen"
                       : options.window_width > 0    ? "--windowed"
                       : !options.screenshot.empty() ? "--screenshot"
                       : options.show_triggers       ? "--show-triggers"
                                                     : nullptr;
    if (!flag) return;
    if (options.headless)
        throw std::runtime_error(std::string(flag) + " needs a window, not --headless");
    if (!desktop_available())
        throw std::runtime_error(std::string(flag) +
                                 " needs the desktop window, which this build leaves out");
    // With --headless and a build without the desktop ruled out, a missing display is the reason
    // left.
    throw std::runtime_error(std::string(flag) +
                             " needs a display to open a window on ($DISPLAY or $WAYLAND_DISPLAY)");
}

#ifdef TRINCHERA_DESKTOP
namespace {

// SDL for the length of the run.
struct SdlSession {
    SdlSession() {
        // A finger is never also a mouse: touches reach the game once, as fingers.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // The second try does without game controllers: if only they fail to start, the game still
        // plays by touch, mouse and keyboard.
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 &&
            SDL_Init(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("cannot start SDL's video: ") + SDL_GetError());
    }
    ~SdlSession() { SDL_Quit(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

// Detaches the log from a file that is about to close.
struct LogSink {
    platform::Engine& engine;
    std::unique_ptr<platform::RotatingLogFile> file;
    // The body runs before the members are destroyed, so the file is still open for the flush and
    // the log has let go of its stream before it closes. With no file, the sink is left alone.
    ~LogSink() {
        if (file) {
            engine.log().flush();
            engine.log().set_sink(nullptr);
        }
    }
};

}  // namespace

int run_windowed(const Options& options, platform::Engine& engine, headless::Player* player,
                 platform::FrameObserver* sound, std::ostream& out, std::ostream& err) {
    // Declared first so that it is destroyed last: the window and the loop can still log while
    // they shut down.
    LogSink log{engine, nullptr};
    if (options.log.empty()) {
        const fs::path file = default_log_file();
        if (!file.empty()) {
            std::error_code ec;
            // A failure here is not reported by itself; the is_open check below catches a folder
            // that could not be made.
            fs::create_directories(file.parent_path(), ec);
            log.file = std::make_unique<platform::RotatingLogFile>(file);
            if (!log.file->is_open())
                throw std::runtime_error("cannot write the log file " +
                                         platform::file_shown(file.string()));
            engine.log().set_sink(&log.file->stream());
        }
    }

    // Must come before the window, so that SDL_Quit runs only after the window is gone.
    SdlSession session;
    sdl::WindowOptions window_options;
    // --windowed 1600x900 opens at that size; without it the width is 0 and the --screen size is
    // used, 1280x720 by default.
    window_options.width = options.window_width > 0 ? options.window_width : options.screen_width;
    window_options.height =
        options.window_height > 0 ? options.window_height : options.screen_height;
    window_options.fullscreen = options.fullscreen;
    sdl::Window window(window_options);
    render::Renderer renderer;
    renderer.set_show_triggers(options.show_triggers);
    // The engine keeps to http and https before it gets here.
    engine.set_url_opener([](const std::string& url) { SDL_OpenURL(url.c_str()); });

    sdl::DesktopLoop loop(engine, window, renderer);
    loop.set_player(player);
    loop.set_frame_observer(sound);
    loop.set_haptics(game::trinchera().haptic_cues());
    // The settings are handed over as a shared pointer, so whoever keeps a copy keeps them alive.
    platform::shell::use_device_settings(
        loop.shell(), engine,
        std::make_shared<platform::DevicePrefs>(
            platform::DevicePrefs::load(platform::DevicePrefs::default_file(), err)),
        err);
    sdl::LoopOptions loop_options;
    loop_options.frames = options.frames;
    loop_options.screenshot = options.screenshot;
    const sdl::LoopResult result = loop.run(loop_options, err);
    // The engine belongs to the caller and outlives the SDL session here, so it should not keep an
    // opener that calls SDL.
    engine.set_url_opener(nullptr);
    engine.log().flush();

    // With --log - the log goes to standard output, so the summary and the screenshot line are
    // left out of it.
    if (options.log != "-") {
        // The test avoids dividing by zero when nothing was drawn. 2.4 s over 600 drawn frames
        // gives 1000 * 2.4 / 600 = 4 ms.
        const double ms = result.rendered ? 1000.0 * result.render_seconds / result.rendered : 0.0;
        out << "trinchera: played " << result.frames << " frames (" << engine.time()
            << " s of game time) and drew " << result.rendered << " in " << result.seconds << " s ("
            << ms << " ms a frame to draw, at most " << result.max_draw_calls
            << " draw calls), ended in scene " << engine.scene_index()
            << (result.quit     ? "; the game quit"
                : result.closed ? "; the window was closed"
                                : "")
            << "\n";
        if (!options.screenshot.empty())
            out << "trinchera: screenshot " << options.screenshot << "\n";
    }
    return 0;
}
#else
// Keeps the same signature, so callers build unchanged without the desktop code.
int run_windowed(const Options&, platform::Engine&, headless::Player*, platform::FrameObserver*,
                 std::ostream&, std::ostream&) {
    throw std::runtime_error("this build has no desktop window; run with --headless");
}
#endif

}  // namespace app

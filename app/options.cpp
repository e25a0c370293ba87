/*
 * Describes the command line to CLI11 and fills an Options from it. Most flags are bound straight
 * to a field, so a flag that is not given leaves the value the caller passed in; the two WxH sizes
 * arrive as text and are split after parsing. Bad values, whether found during the parse or after
 * it, end in the same catch, which turns them into an exit code.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "backends/headless/input_script.hpp"
#include "backends/headless/key_map.hpp"

#ifndef TRINCHERA_VERSION
// Used when the build defines no version of its own.
#define TRINCHERA_VERSION "dev"
#endif

namespace app {

// When an exit code comes back, o may already be partly filled: a bad --screen, for one, is found
// only after the other fields are written.
std::optional<int> parse_options(int argc, char** argv, Options& o) {
    CLI::App cli{"Trinchera: a side-scrolling shooter for touch screens.", "trinchera"};
    cli.set_version_flag("--version", std::string("trinchera ") + TRINCHERA_VERSION);
    cli.footer(
        "\nPlaying a level from the keyboard:\n" + headless::level_keys_text() +
        "  (a key runs, aims, jumps or fires, never two of these)\n"
        "Gamepad: left stick or d-pad to run and aim, south button to jump, west button\n"
        "or right trigger to fire, Back for Escape. Escape quits from the menus; F11 switches\n"
        "full screen. Touch and the mouse use the on-screen stick and buttons.");
    cli.add_flag("--headless", o.headless, "Run without a window: scripted input, trace output");
    cli.add_option("--scene", o.scene, "Scene to start in: a build index or a scene file path")
        ->capture_default_str();
    // Checks of their own: CLI11's range checks print the whole range of a double.
    cli.add_option("--frames", o.frames, "Logic frames to run (default: until the game quits)")
        ->check(
            [](const std::string& text) -> std::string {
                char* end = nullptr;
                // strtoull reports overflow through errno and does not clear it on success, so an
                // old error would make a good number fail.
                errno = 0;
                const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
                // strtoull takes a minus sign and wraps, turning "-1" into 18446744073709551615,
                // hence the look at the first character. *end catches trailing text, as in "12x".
                if (text.empty() || text[0] == '-' || *end || errno || n == 0)
                    return text + " is not a number of frames: expected a whole number from 1 on";
                return {};
            },
            "FRAMES");
    cli.add_option("--input", o.input, "Input script (JSON Lines) for the headless runner")
        ->check(CLI::ExistingFile);
    cli.add_option("--trace", o.trace,
                   "Write a per-frame trace (JSON Lines) to FILE, or - for standard output");
    cli.add_flag("--trace-fields", o.trace_fields,
                 "Also trace every component's fields (scene and runtime) of every object");
    cli.add_option("--log", o.log, "Write the game log to FILE, or - for standard output");
    // Stays empty when the flag is absent, which leaves the width and height in o as they were.
    std::string screen;
    cli.add_option("--screen", screen, "Screen size in pixels, WxH (default 1280x720)");
    cli.add_option("--pixels-per-unit", o.pixels_per_unit,
                   "Pixels per unit of the headless screen, 0.01 to 20 (default 1): the size of "
                   "the touch controls and the menus' buttons; a recording's replay line says "
                   "which to use")
        ->check(CLI::Range(0.01f, 20.0f));
    cli.add_option("--dt", o.dt, "Length of a logic frame in seconds, 0 to 1 (default 1/60)")
        ->check(
            [](const std::string& text) -> std::string {
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                // Written as !(v >= 0.0) because NaN fails every comparison: v < 0.0 would let it
                // through. "1/60" is refused too, since strtod stops at the slash and *end is not
                // the terminator.
                if (text.empty() || *end || !(v >= 0.0) ||
                    v > headless::InputScript::max_frame_seconds)
                    return text + " is not a frame length: expected 0 to 1 seconds";
                return {};
            },
            "SECONDS");
    cli.add_option("--assets", o.assets, "Assets folder (default: the game's own)")
        ->check(CLI::ExistingDirectory);
    // The field stays empty without the flag, so its reader can tell "not given" from a number.
    cli.add_option("--level", o.level,
                   "Level the level menu's \"Jugar\" starts at first (1 to 6; others start "
                   "nothing); its buttons and keys 1 to 5 change it");
    cli.add_flag("--autoplay", o.autoplay, "Let the game play itself from the scene it starts in");
    cli.add_option("--record", o.record,
                   "Write the input the game receives to FILE as an input script (replay: "
                   "--headless --input FILE)");
    cli.add_option("--write-schema", o.write_schema,
                   "Write the JSON Schema of scene files to FILE and exit");
    cli.add_flag("--fullscreen", o.fullscreen, "Play full screen (F11 switches while playing)");
    std::string windowed;
    cli.add_option("--windowed", windowed,
                   "Play in a window of WxH points (default: the --screen size)");
    cli.add_option(
        "--audio-out", o.audio_out,
        "Write the game's sound to FILE (WAV), the same for the same input; headless too");
    cli.add_option("--screenshot", o.screenshot,
                   "Save a PNG of the last frame drawn (after --frames N) to FILE");
    cli.add_flag("--show-triggers", o.show_triggers,
                 "Debug view: draw the trigger volumes, which the game never shows");
    // The size and dt checks sit inside the try because CLI::ValidationError is a ParseError, so
    // they are reported like CLI11's own errors.
    try {
        cli.parse(argc, argv);
        auto parse_size = [](const std::string& text, const char* flag, int& width, int& height) {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // Exactly three conversions must succeed: "1280x720" gives 1280, 'x' and 720, "1280"
            // gives one, and "1280x720p" fills extra and gives four. The outputs are set only
            // after all checks pass, so a bad size leaves the old one whole.
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 ||
                (x != 'x' && x != 'X') || w <= 0 || h <= 0 || w > 16384 || h > 16384)
                throw CLI::ValidationError(
                    flag, "expected WxH in pixels, such as 1280x720, got \"" + text + "\"");
            width = w;
            height = h;
        };
        if (!screen.empty()) parse_size(screen, "--screen", o.screen_width, o.screen_height);
        if (!windowed.empty()) parse_size(windowed, "--windowed", o.window_width, o.window_height);
        // The check above read the text as a double and runs only when --dt is given; this one
        // looks at the float itself, including a value that was already in o.
        if (!std::isfinite(o.dt))
            throw CLI::ValidationError("--dt", "must be a finite number of seconds");
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here as well, as CLI11 throws for them too. exit() prints
        // the text or the error and returns 0 for those two, and a nonzero code for an error.
        return cli.exit(e);
    }
    return std::nullopt;
}

}  // namespace app

#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string scene = "0";  // a build index or a scene file path
    std::optional<std::uint64_t> frames;
    std::string input;
    std::string trace;
    bool trace_fields = false;  // every component's listed fields in each trace line
    std::string log;
    int screen_width = 1280;
    int screen_height = 720;
    // The headless screen's pixels per unit (a window sizes its own): a recording made in a
    // window replays with the window's.
    float pixels_per_unit = 1.0f;
    float dt = 1.0f / 60.0f;
    std::string assets;
    std::optional<std::int32_t> level;  // the level the level menu starts
    bool autoplay = false;
    std::string write_schema;
    std::string record;  // the input the game receives, as an input script
    // The window (desktop only): full screen, or a window of this size in the desktop's points
    // (0: the --screen size); a PNG of the last frame drawn.
    bool fullscreen = false;
    int window_width = 0;
    int window_height = 0;
    std::string screenshot;
    std::string audio_out;       // the game's mix as a WAV file
    bool show_triggers = false;  // a debug view: trigger volumes drawn
};

// Parses the command line. Returns an exit code when the program should stop at once
// (--help, --version, or a usage error, already reported).
std::optional<int> parse_options(int argc, char** argv, Options& options);

}  // namespace app

#pragma once
// The desktop game: a window, the renderer, and the player's touch, mouse, keyboard and
// gamepad, on the same engine and scenes as the headless runner.
#include <filesystem>
#include <ostream>

#include "app/options.hpp"
#include "backends/headless/runner.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/frame_observer.hpp"

namespace app {

// Whether this build has the desktop window at all.
bool desktop_available();
// No --headless and a display to open a window on ($DISPLAY or $WAYLAND_DISPLAY).
bool wants_window(const Options& options);
// Where the windowed game writes its log unless --log says otherwise:
// $XDG_STATE_HOME/trinchera/trinchera.log, by default under ~/.local/state.
// Empty when neither that variable nor $HOME gives a place.
std::filesystem::path default_log_file();
// Checks the window options against the mode chosen; throws std::runtime_error naming the
// option when one cannot apply (such as --screenshot with --headless).
void check_window_options(const Options& options, bool windowed);

// Plays `engine` (its first scene already open) in a window until the game quits, the
// window closes or --frames logic frames have run; with a player (the autoplay) the game
// plays itself. When --log is not given the log goes to default_log_file(). Returns the
// exit code; errors (no window, no GL context, an unwritable screenshot) throw
// std::runtime_error. `sound` (may be null) hears every logic frame.
int run_windowed(const Options& options, platform::Engine& engine, headless::Player* player,
                 platform::FrameObserver* sound, std::ostream& out, std::ostream& err);

}  // namespace app

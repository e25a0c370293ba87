#pragma once
// The keyboard as the desktop and the browser both hand it to the game, once for both: each
// backend only says which key of the key map an event is (if any) and the engine's code for
// it. Menu moves and the pause go to the shell first; while no logic frame may run (paused,
// or the controls' settings screen open) the game hears no new key, only the release of one
// it holds, so nothing pressed on those screens reaches the menu or the level underneath.
// The level's keys then hold the controls, and the engine's own codes reach the game.
#include <optional>
#include <set>

#include "backends/headless/key_map.hpp"
#include "platform/core/engine.hpp"
#include "platform/shell/shell.hpp"

namespace headless {

// A key going down or up, as a backend saw it.
struct KeyStroke {
    std::optional<Key> key;  // where it sits, when the key map has it
    int engine_code = 0;     // the engine's code for what it is (ASCII, Escape 27); 0: none
    bool down = false;
    bool repeat = false;  // the key held down, repeating
    bool shift = false;
};

// What the shell made of a device's event.
struct ShellAnswer {
    bool taken = false;   // the shell kept it: the game must not see it
    bool paused = false;  // the game paused now: the backend lets go of everything its devices hold
};

// A finger or the mouse, to the shell first and, when it does not take it, to the engine.
ShellAnswer offer_pointer(platform::shell::Shell* shell, platform::Engine& engine,
                          const platform::PointerEvent& event);
// A menu move or the pause to the shell.
ShellAnswer offer_nav(platform::shell::Shell* shell, platform::Engine& engine,
                      platform::shell::Nav nav);

class Keyboard {
  public:
    // The shell that sees the keys first (none: every key goes to the game).
    void set_shell(platform::shell::Shell* shell) { shell_ = shell; }

    struct Outcome {
        ShellAnswer shell;
        // The page should not act on it as well (arrows and Space would scroll, Tab leave).
        bool used = false;
    };
    Outcome stroke(platform::Engine& engine, const KeyStroke& stroke);

    // The level's controls as the held keys put them.
    LevelControls level_controls() const { return headless::level_controls(held_); }
    // Focus lost, paused, screen resized: every key the engine holds is let go.
    void let_go(platform::Engine& engine);
    // A new engine: nothing carries over.
    void forget();

  private:
    platform::shell::Shell* shell_ = nullptr;
    HeldKeys held_;
    std::set<int> engine_keys_;  // codes the engine was told are down
};

}  // namespace headless

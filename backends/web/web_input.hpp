#pragma once
// The page's fingers, mouse and keyboard into the engine's input. Fingers and the mouse (as
// one more finger) become pointer events in screen pixels; the keyboard holds the controls
// "LeftThumbStick", "ButtonA" and "ButtonB" by touching them where they stand on screen, as
// on the desktop, so a hidden control stays out of reach from every device.
#include <map>
#include <set>
#include <string>

#include "backends/headless/control_driver.hpp"
#include "backends/headless/keyboard.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/math.hpp"
#include "platform/shell/shell.hpp"

namespace web {

// Stick and buttons as the keyboard holds them now.
struct KeyControls {
    platform::Vec2 stick{0.0f};  // x right, y up; length at most 1
    bool button_a = false;
    bool button_b = false;
};

// The engine's key code (ASCII, Escape 27) of a browser key value such as "Escape", "a" or
// "Enter"; 0 for keys the engine has no code for.
int engine_key(const std::string& key);

class WebInput {
  public:
    static constexpr int kMousePointer = 0;

    // A browser touch point, by its identifier, at (x, y) in screen pixels.
    void touch(long identifier, platform::PointerPhase phase, float x, float y,
               platform::Engine& engine);
    // The primary mouse button, at (x, y) in screen pixels; moves count only while it is down.
    void mouse(platform::PointerPhase phase, float x, float y, platform::Engine& engine);
    // A key by its physical position (`code`, such as "KeyD") and its value (`key`): the menus'
    // moves and the pause to the shell first, then the game. Returns whether the page should
    // leave it alone (arrows and space would scroll).
    bool key(const std::string& code, const std::string& key, bool down, bool repeat, bool shift,
             platform::Engine& engine);

    KeyControls key_controls() const;
    // The engine's input step: holds or lets go of the controls as the keyboard says.
    void drive_controls(platform::Engine& engine);
    // Page hidden, focus lost, screen resized: every finger and key counts as released.
    void release_all(platform::Engine& engine);
    // A new engine: nothing held carries over.
    void forget();
    // The pause and the menus' focus see fingers and the mouse first (none: all go to the game).
    void set_shell(platform::shell::Shell* shell) {
        shell_ = shell;
        keyboard_.set_shell(shell);
    }

  private:
    headless::Keyboard keyboard_;
    std::map<long, int> touches_;
    int next_touch_pointer_ = 1;
    bool mouse_down_ = false;
    headless::ControlDriver driver_;
    platform::shell::Shell* shell_ = nullptr;
    // To the shell first, then (when it does not take it) to the engine.
    void queue_pointer(platform::Engine& engine, const platform::PointerEvent& event);
};

}  // namespace web

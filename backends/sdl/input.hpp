#pragma once
// SDL's events into the engine's input. Fingers and the mouse (as one more finger) become
// pointer events in screen pixels; the keyboard (through the key map) and gamepads hold the
// controls "LeftThumbStick", "ButtonA" and "ButtonB" by touching them where they stand on
// screen, so a hidden control stays out of reach from every device. A gamepad's left stick
// and d-pad tilt the stick, its south button jumps and its west button or right trigger fires.
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <set>

#include "backends/headless/control_driver.hpp"
#include "backends/headless/keyboard.hpp"
#include "backends/sdl/window.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/math.hpp"
#include "platform/shell/shell.hpp"

namespace sdl {

// What the player asks of the window rather than of the game.
struct WindowRequests {
    bool close = false;
    bool toggle_fullscreen = false;
    bool resized = false;
};

// Stick and buttons as the keyboard and gamepads hold them now.
struct DeviceControls {
    platform::Vec2 stick{0.0f};  // x right, y up; length at most 1
    bool button_a = false;
    bool button_b = false;
};

class DesktopInput {
  public:
    static constexpr int kMousePointer = 0;

    // Opens every game controller already plugged in.
    DesktopInput();
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    void handle(const SDL_Event& event, platform::Engine& engine, const ScreenMetrics& screen,
                WindowRequests& requests);
    // The keyboard's and gamepads' state, read afresh.
    DeviceControls device_controls() const;
    // Before each logic frame: holds or lets go of the controls as the devices say.
    void drive_controls(platform::Engine& engine);
    // Focus lost or screen resized: every finger, key and button counts as released.
    void release_all(platform::Engine& engine);

    int open_controllers() const { return static_cast<int>(controllers_.size()); }

    // The pause and the menus' focus see the devices first (none: every event goes to the game).
    void set_shell(platform::shell::Shell* shell) {
        shell_ = shell;
        keyboard_.set_shell(shell);
    }
    // A short buzz of every gamepad that can, for `ms` milliseconds.
    void rumble(int ms);

  private:
    void open_controller(int device_index);
    void close_controller(SDL_JoystickID id);
    int pointer_for_finger(SDL_TouchID touch, SDL_FingerID finger, bool create);
    // To the shell first, then (when it does not take it) to the engine.
    void queue_pointer(platform::Engine& engine, const platform::PointerEvent& event);
    // A menu move or pause from a key or gamepad button; true when the shell took it.
    bool offer_nav(platform::Engine& engine, std::optional<platform::shell::Nav> nav);
    // Focus lost, minimised, hidden: everything let go, and a level pauses.
    void lose_focus(platform::Engine& engine);

    headless::Keyboard keyboard_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
    int next_finger_pointer_ = 1;
    bool mouse_down_ = false;
    bool back_down_ = false;
    headless::ControlDriver driver_;
    platform::shell::Shell* shell_ = nullptr;
    std::map<SDL_JoystickID, int> stick_pushed_;  // the left stick's menu push, per gamepad
};

}  // namespace sdl

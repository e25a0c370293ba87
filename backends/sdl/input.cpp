/*
 * Turns SDL events and device state into engine input by two paths. handle takes events as they
 * arrive: pointers, keys and menu moves are offered to the shell, and window wishes are noted in
 * WindowRequests for the caller. drive_controls instead reads the held state of keyboard and pads
 * before a logic frame and passes one merged stick and button pair to the control driver. When the
 * shell answers that the game has paused, release_all clears both paths together, so nothing held
 * stays down through the pause.
 */
#include "backends/sdl/input.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "backends/headless/keyboard.hpp"
#include "backends/sdl/menu_input.hpp"

namespace sdl {
namespace {

using platform::PointerEvent;
using platform::PointerPhase;

// A share of the stick's full travel, compared with the length of both axes together.
constexpr float kStickDeadZone = 0.2f;
// About half of the trigger's range, which ends at 32767.
constexpr Sint16 kTriggerPressed = 16384;

// The axis goes down to -32768, which divides to just under -1, hence the clamp.
float axis(SDL_GameController* c, SDL_GameControllerAxis a) {
    return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f, -1.0f, 1.0f);
}

// Only shortens: a half-tilted stick keeps its length, and a zero vector is never divided.
platform::Vec2 clamp_length(platform::Vec2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1.0f ? v / length : v;
}

}  // namespace

DesktopInput::DesktopInput() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) open_controller(i);
}

DesktopInput::~DesktopInput() {
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
}

// Takes a device index, which can shift as pads come and go, so the map is keyed by the lasting
// instance id. A pad that was opened at start and is then also reported as added is ignored the
// second time.
void DesktopInput::open_controller(int device_index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    if (id < 0 || controllers_.count(id)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(device_index)) controllers_[id] = c;
}

// Takes an instance id, unlike open_controller: SDL's removed event carries that, its added event
// a device index.
void DesktopInput::close_controller(SDL_JoystickID id) {
    auto it = controllers_.find(id);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
}

// Only a finger going down gets a number. After release_all has cleared the map, a finger still on
// the glass returns -1 for its moves and its lift, so it does nothing until it is pressed again.
// Numbers start at 1 because 0 is the mouse.
int DesktopInput::pointer_for_finger(SDL_TouchID touch, SDL_FingerID finger, bool create) {
    const auto key = std::make_pair(touch, finger);
    auto it = fingers_.find(key);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Below the control driver's own pointer numbers.
    if (next_finger_pointer_ >= 999999) next_finger_pointer_ = 1;
    const int id = next_finger_pointer_++;
    fingers_.emplace(key, id);
    return id;
}

void DesktopInput::queue_pointer(platform::Engine& engine, const PointerEvent& event) {
    if (headless::offer_pointer(shell_, engine, event).paused) release_all(engine);
}

bool DesktopInput::offer_nav(platform::Engine& engine, std::optional<platform::shell::Nav> nav) {
    if (!nav) return false;
    const headless::ShellAnswer answer = headless::offer_nav(shell_, engine, *nav);
    if (answer.paused) release_all(engine);
    return answer.taken;
}

void DesktopInput::rumble(int ms) {
    // Strengths are out of 0xffff, low-frequency motor first. A pad that cannot rumble just
    // returns an error, which is ignored.
    for (const auto& [id, c] : controllers_)
        SDL_GameControllerRumble(c, 0x6000, 0xc000, static_cast<Uint32>(ms));
}

void DesktopInput::lose_focus(platform::Engine& engine) {
    release_all(engine);
    if (shell_) shell_->focus_lost(engine);
}

void DesktopInput::handle(const SDL_Event& e, platform::Engine& engine, const ScreenMetrics& screen,
                          WindowRequests& requests) {
    // Mouse positions come in window points: at 2 pixels per point, x = 100 becomes pixel 200.
    const float scale = screen.pixels_per_point();
    switch (e.type) {
        case SDL_QUIT:
            requests.close = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                e.window.event == SDL_WINDOWEVENT_HIDDEN)
                lose_focus(engine);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) requests.resized = true;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool down = e.type == SDL_FINGERDOWN;
            const int pointer = pointer_for_finger(e.tfinger.touchId, e.tfinger.fingerId, down);
            if (pointer < 0) break;
            const PointerPhase phase = down                     ? PointerPhase::down
                                       : e.type == SDL_FINGERUP ? PointerPhase::up
                                                                : PointerPhase::move;
            // SDL gives finger positions as shares of the window from 0 to 1, so 0.5 on a screen
            // 1920 pixels wide is 960.
            queue_pointer(engine, {pointer, phase, e.tfinger.x * screen.pixel_width,
                                   e.tfinger.y * screen.pixel_height});
            // Erased by key, since queue_pointer may have paused the game and emptied the map
            // already.
            if (phase == PointerPhase::up) fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also reports touches as mouse events; these are skipped so that one finger does
            // not count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Drops a button event that changes nothing, such as the release that follows a
            // release_all.
            if ((e.type == SDL_MOUSEBUTTONDOWN) == mouse_down_) break;
            mouse_down_ = e.type == SDL_MOUSEBUTTONDOWN;
            queue_pointer(engine,
                          {kMousePointer, mouse_down_ ? PointerPhase::down : PointerPhase::up,
                           e.button.x * scale, e.button.y * scale});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
            queue_pointer(engine, {kMousePointer, PointerPhase::move, e.motion.x * scale,
                                   e.motion.y * scale});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The keycode follows the keyboard layout, the scancode the key's place. Keys with
            // codes outside 1 to 127, such as the arrows, are sent with code 0 and known by their
            // scancode alone.
            const SDL_Keycode key = e.key.keysym.sym;
            const bool down = e.type == SDL_KEYDOWN;
            // The window's own key, whatever the game is doing.
            if (key == SDLK_F11 && down && !e.key.repeat) requests.toggle_fullscreen = true;
            // The engine's key codes are ASCII, as SDL's are for these keys (Escape is 27).
            const headless::KeyStroke stroke{headless::key_from_usage(e.key.keysym.scancode),
                                             key > 0 && key < 128 ? static_cast<int>(key) : 0, down,
                                             e.key.repeat != 0,
                                             (e.key.keysym.mod & KMOD_SHIFT) != 0};
            if (keyboard_.stroke(engine, stroke).shell.paused) release_all(engine);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            // The level's buttons are read from the pads before each frame; here only menus and
            // pause.
            offer_nav(engine, nav_of_pad_button(e.cbutton.button));
            break;
        case SDL_CONTROLLERAXISMOTION:
            // nav_of_stick runs even while a level is being played, so the push state stays
            // current: a stick held down when the level pauses must return to rest before it moves
            // the menu.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                if (auto nav = nav_of_stick(e.caxis.value, stick_pushed_[e.caxis.which]);
                    nav && shell_ &&
                    (shell_->paused() || !platform::shell::Shell::pausable(engine)))
                    offer_nav(engine, nav);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            open_controller(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            close_controller(e.cdevice.which);
            break;
        default:
            break;
    }
}

DeviceControls DesktopInput::device_controls() const {
    const headless::LevelControls keys = keyboard_.level_controls();
    DeviceControls out;
    const platform::Vec2 keyboard = keys.stick;
    out.button_a = keys.button_a;
    out.button_b = keys.button_b;

    platform::Vec2 pad{0.0f};
    for (const auto& [id, c] : controllers_) {
        // SDL's vertical axis grows downwards, while the controls count up as positive.
        platform::Vec2 analog{axis(c, SDL_CONTROLLER_AXIS_LEFTX),
                              -axis(c, SDL_CONTROLLER_AXIS_LEFTY)};
        // A tilt of (0.1, 0.1) has length 0.14 and is dropped; (0.2, 0.1) has 0.22 and passes
        // unscaled.
        if (std::sqrt(analog.x * analog.x + analog.y * analog.y) < kStickDeadZone)
            analog = {0.0f, 0.0f};
        platform::Vec2 dpad{0.0f};
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) dpad.x += 1.0f;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) dpad.x -= 1.0f;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) dpad.y += 1.0f;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) dpad.y -= 1.0f;
        // A diagonal becomes about (0.71, 0.71), no faster than a straight push. Opposite buttons
        // cancel to zero, which must not be normalized.
        if (dpad.x != 0.0f || dpad.y != 0.0f) dpad = glm::normalize(dpad);
        pad += analog + dpad;
        out.button_a = out.button_a || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A);
        out.button_b =
            out.button_b || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_X) ||
            SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= kTriggerPressed;
    }
    // Devices add up before the limit: keyboard and pad both pushed right give 2, cut to 1, while
    // opposite pushes cancel.
    out.stick = clamp_length(keyboard + pad);
    return out;
}

void DesktopInput::drive_controls(platform::Engine& engine) {
    // A gamepad's Back acts as the Escape key.
    bool back = false;
    for (const auto& [id, c] : controllers_)
        back = back || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_BACK);
    // Only changes are queued, so holding Back sends a single Escape press.
    if (back != back_down_) {
        engine.input().queue_key(platform::kKeyEscape, back);
        back_down_ = back;
    }

    const DeviceControls d = device_controls();
    driver_.drive_level_controls(engine, d.stick, d.button_a, d.button_b);
}

void DesktopInput::release_all(platform::Engine& engine) {
    engine.input().queue_cancel_all();
    keyboard_.let_go(engine);
    fingers_.clear();
    mouse_down_ = false;
    // Escape is let go only if Back had pressed it.
    if (back_down_) engine.input().queue_key(platform::kKeyEscape, false);
    back_down_ = false;
    // The cancel already let go of what the driver held.
    driver_ = headless::ControlDriver();
}

}  // namespace sdl

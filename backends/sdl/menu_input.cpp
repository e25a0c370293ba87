/*
 * Maps gamepad buttons and the left stick to the shell's menu moves, with no value for input that
 * means none. The stick's state between calls belongs to the caller.
 */
#include "backends/sdl/menu_input.hpp"

namespace sdl {
using platform::shell::Nav;

std::optional<Nav> nav_of_pad_button(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Nav::up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Nav::down;
        case SDL_CONTROLLER_BUTTON_A:
            return Nav::press;
        case SDL_CONTROLLER_BUTTON_BACK:
            return Nav::back;
        case SDL_CONTROLLER_BUTTON_START:
            return Nav::pause;
        default:
            return std::nullopt;
    }
}

// SDL's axis is negative upwards: -20000 gives one up, -10000 keeps it pushed, and -5000 frees it
// for the next push.
std::optional<Nav> nav_of_stick(Sint16 value, int& pushed) {
    // Half travel to push, a quarter to come back: a resting stick that trembles moves nothing.
    constexpr Sint16 kPush = 16384, kRest = 8192;
    if (pushed == 0 && value <= -kPush) {
        pushed = -1;
        return Nav::up;
    }
    if (pushed == 0 && value >= kPush) {
        pushed = 1;
        return Nav::down;
    }
    if (pushed != 0 && value > -kRest && value < kRest) pushed = 0;
    return std::nullopt;
}

}  // namespace sdl

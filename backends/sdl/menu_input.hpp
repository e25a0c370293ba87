#pragma once
// The gamepads' menu moves and pause buttons (the keyboard's are in the shared key map): the
// d-pad or the left stick moves the focus, the south button presses, Back goes back, Start
// pauses.
#include <SDL2/SDL.h>

#include <optional>

#include "platform/shell/shell.hpp"

namespace sdl {

std::optional<platform::shell::Nav> nav_of_pad_button(Uint8 button);
// The left stick's vertical axis past half its travel: a move up or down, once per push.
std::optional<platform::shell::Nav> nav_of_stick(Sint16 value, int& pushed);

}  // namespace sdl

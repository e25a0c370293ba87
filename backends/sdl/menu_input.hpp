#pragma once
// The keyboard's and gamepads' menu moves and pause keys, kept apart from the level's key map:
// arrows or Tab move the focus, Enter or Space press, Escape goes back, P and Start pause.
#include <SDL2/SDL.h>

#include <optional>

#include "platform/shell/shell.hpp"

namespace sdl {

std::optional<platform::shell::Nav> nav_of_key(SDL_Keycode key, Uint16 modifiers);
std::optional<platform::shell::Nav> nav_of_pad_button(Uint8 button);
// The left stick's vertical axis past half its travel: a move up or down, once per push.
std::optional<platform::shell::Nav> nav_of_stick(Sint16 value, int& pushed);

}  // namespace sdl

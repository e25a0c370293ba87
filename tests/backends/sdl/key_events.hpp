#pragma once
// Key events as SDL makes them on a US keyboard: where the key is (the scancode) and what it
// is (the keycode). Tests push them through SDL's own queue.
#include <SDL2/SDL.h>

namespace desktop_testing {

// The scancode of a key that a US keyboard types as `key`.
inline SDL_Scancode us_scancode(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - SDLK_a));
    if (key >= SDLK_1 && key <= SDLK_9)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (key - SDLK_1));
    // Keys that type no character carry their scancode in their keycode.
    if (key & SDLK_SCANCODE_MASK) return static_cast<SDL_Scancode>(key & ~SDLK_SCANCODE_MASK);
    switch (key) {
        case SDLK_0:
            return SDL_SCANCODE_0;
        case SDLK_RETURN:
            return SDL_SCANCODE_RETURN;
        case SDLK_ESCAPE:
            return SDL_SCANCODE_ESCAPE;
        case SDLK_TAB:
            return SDL_SCANCODE_TAB;
        case SDLK_SPACE:
            return SDL_SCANCODE_SPACE;
        default:
            return SDL_SCANCODE_UNKNOWN;
    }
}

// The key at `where` typing `key` (they differ on other layouts: W types Z on a French one).
inline void push_key(SDL_Keycode key, bool down, SDL_Scancode where = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = where != SDL_SCANCODE_UNKNOWN ? where : us_scancode(key);
    SDL_PushEvent(&e);
}

}  // namespace desktop_testing

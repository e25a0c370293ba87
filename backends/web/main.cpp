// The browser game's entry point. The page (web/shell.js) provides the canvas and the hooks
// the game calls; trinchera_state() lets the page and the browser tests read the game.
#include <emscripten/emscripten.h>

#include <exception>
#include <iostream>
#include <string>

#include "backends/web/web_game.hpp"
#include "game/registry.hpp"

namespace {
web::WebGame* the_game = nullptr;  // lives as long as the page
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* trinchera_state(const char* object_name) {
    static std::string text;
    text = the_game ? the_game->state_json(object_name ? object_name : "") : "null";
    return text.c_str();
}

int main() {
    try {
        the_game = new web::WebGame(game::trinchera(), web::WebOptions{});
        the_game->start();
    } catch (const std::exception& e) {
        std::cerr << "trinchera: " << e.what() << std::endl;
        // JavaScript inside: the C++ formatter would break it (=== into == =).
        // clang-format off
        EM_ASM(
            {
                if (typeof Module['onGameError'] === 'function')
                    Module['onGameError'](UTF8ToString($0));
                // clang-format on
            },
            e.what());
        return 1;
    }
    return 0;
}

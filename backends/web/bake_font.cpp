// Bakes the game's font atlas when the web build is made, so the page packs the bake instead of
// the TrueType file and its start does no bake (run under Node.js with the host's files):
//   node trinchera_bake_font.js FONT.ttf OUT
#include <exception>
#include <iostream>

#include "render/font.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: trinchera_bake_font FONT.ttf OUT\n";
        return 2;
    }
    try {
        render::Font(argv[1]).save_baked(argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "trinchera_bake_font: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

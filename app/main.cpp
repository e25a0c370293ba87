/*
 * Parses the command line and runs the game, unless parsing gives an exit code, even 0.
 */
#include <iostream>

#include "app/game_app.hpp"
#include "app/options.hpp"

int main(int argc, char** argv) {
    app::Options options;
    if (auto exit_code = app::parse_options(argc, argv, options)) return *exit_code;
    return app::run(options, std::cout, std::cerr);
}

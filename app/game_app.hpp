#pragma once
#include <filesystem>
#include <ostream>

#include "app/options.hpp"

namespace app {

// The assets folder: --assets, else ./assets, else the source tree's.
std::filesystem::path find_assets(const Options& options);

// Runs the game as the options say; returns the process exit code. Errors a user can cause
// (a broken scene file, a bad input script) end in one message on `err` and exit code 1.
int run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app

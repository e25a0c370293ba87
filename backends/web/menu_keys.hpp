#pragma once
// The page's menu moves and pause keys, kept apart from the level's key map: arrows or Tab
// move the focus, Enter or Space press, Escape goes back, P pauses. By the key's physical
// position (`code`), as the level's keys are.
#include <optional>
#include <string>

#include "platform/shell/shell.hpp"

namespace web {

std::optional<platform::shell::Nav> nav_of_code(const std::string& code, bool shift);

}  // namespace web

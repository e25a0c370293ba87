/*
 * Maps a key code to a menu move by exact comparison: left acts as up, right as down, Shift
 * matters only for Tab, and other codes give nullopt.
 */
#include "backends/web/menu_keys.hpp"

namespace web {
using platform::shell::Nav;

std::optional<Nav> nav_of_code(const std::string& code, bool shift) {
    if (code == "ArrowUp" || code == "ArrowLeft") return Nav::up;
    if (code == "ArrowDown" || code == "ArrowRight") return Nav::down;
    if (code == "Tab") return shift ? Nav::previous : Nav::next;
    if (code == "Enter" || code == "NumpadEnter" || code == "Space") return Nav::press;
    if (code == "Escape") return Nav::back;
    if (code == "KeyP") return Nav::pause;
    return std::nullopt;
}

}  // namespace web

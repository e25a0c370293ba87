#pragma once
// What the keyboard does, in one place for the desktop and the browser. Keys are named by where
// they sit on the keyboard, so W, A, S and D stay where the fingers expect them on every layout:
// each key by the browser's `code` and by its USB keyboard usage (which SDL's scancodes are),
// so both backends look their key events up in this one table.
//
// A key either moves the stick or presses a button, never both: a key that jumped and tilted
// the stick at once would turn a running jump into a steep stick, which holds the soldier still.
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"
#include "platform/shell/shell.hpp"

namespace headless {

enum class Key : std::uint8_t {
    arrow_left,
    arrow_right,
    arrow_up,
    arrow_down,
    a,
    d,
    w,
    s,
    i,
    k,
    j,
    space,
    control_left,
    enter,
    numpad_enter,
    tab,
    escape,
    p,
    count
};
constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::count);
using HeldKeys = std::bitset<kKeyCount>;

struct KeyName {
    Key key;
    std::string_view code;   // the browser's KeyboardEvent.code
    std::uint16_t usage;     // the USB keyboard usage: SDL's scancode
    std::string_view label;  // as the player reads it
};

inline constexpr KeyName kKeyNames[] = {
    {Key::arrow_left, "ArrowLeft", 0x50, "Left"},
    {Key::arrow_right, "ArrowRight", 0x4f, "Right"},
    {Key::arrow_up, "ArrowUp", 0x52, "Up"},
    {Key::arrow_down, "ArrowDown", 0x51, "Down"},
    {Key::a, "KeyA", 0x04, "A"},
    {Key::d, "KeyD", 0x07, "D"},
    {Key::w, "KeyW", 0x1a, "W"},
    {Key::s, "KeyS", 0x16, "S"},
    {Key::i, "KeyI", 0x0c, "I"},
    {Key::k, "KeyK", 0x0e, "K"},
    {Key::j, "KeyJ", 0x0d, "J"},
    {Key::space, "Space", 0x2c, "Space"},
    {Key::control_left, "ControlLeft", 0xe0, "Left Ctrl"},
    {Key::enter, "Enter", 0x28, "Enter"},
    {Key::numpad_enter, "NumpadEnter", 0x58, "keypad Enter"},
    {Key::tab, "Tab", 0x2b, "Tab"},
    {Key::escape, "Escape", 0x29, "Escape"},
    {Key::p, "KeyP", 0x13, "P"},
};

std::optional<Key> key_from_code(std::string_view code);
std::optional<Key> key_from_usage(int usage);
std::string_view key_label(Key key);

// The menus' and the pause's keys, kept apart from the level's: arrows or Tab move the focus
// (Shift+Tab back), Enter, keypad Enter or Space press, Escape goes back, P pauses.
struct MenuKey {
    Key key;
    platform::shell::Nav nav;
    platform::shell::Nav with_shift;
};
inline constexpr MenuKey kMenuKeys[] = {
    {Key::arrow_up, platform::shell::Nav::up, platform::shell::Nav::up},
    {Key::arrow_left, platform::shell::Nav::up, platform::shell::Nav::up},
    {Key::arrow_down, platform::shell::Nav::down, platform::shell::Nav::down},
    {Key::arrow_right, platform::shell::Nav::down, platform::shell::Nav::down},
    {Key::tab, platform::shell::Nav::next, platform::shell::Nav::previous},
    {Key::enter, platform::shell::Nav::press, platform::shell::Nav::press},
    {Key::numpad_enter, platform::shell::Nav::press, platform::shell::Nav::press},
    {Key::space, platform::shell::Nav::press, platform::shell::Nav::press},
    {Key::escape, platform::shell::Nav::back, platform::shell::Nav::back},
    {Key::p, platform::shell::Nav::pause, platform::shell::Nav::pause},
};
std::optional<platform::shell::Nav> menu_nav(Key key, bool shift);

// What a key does while a level is played.
enum class LevelAction : std::uint8_t { run_left, run_right, aim_up, aim_down, jump, fire };

struct LevelKey {
    LevelAction action;
    Key key;
};

// The level's key map. (Keys for the menus belong in a table of their own beside this one.)
inline constexpr LevelKey kLevelKeys[] = {
    {LevelAction::run_left, Key::arrow_left},
    {LevelAction::run_left, Key::a},
    {LevelAction::run_right, Key::arrow_right},
    {LevelAction::run_right, Key::d},
    {LevelAction::jump, Key::space},
    {LevelAction::jump, Key::w},
    {LevelAction::jump, Key::arrow_up},
    {LevelAction::aim_up, Key::i},
    {LevelAction::aim_down, Key::k},
    {LevelAction::aim_down, Key::s},
    {LevelAction::aim_down, Key::arrow_down},
    {LevelAction::fire, Key::j},
    {LevelAction::fire, Key::control_left},
    {LevelAction::fire, Key::enter},
    {LevelAction::fire, Key::numpad_enter},
};

// Whether the key has a part in playing a level (so the page must not scroll on it).
bool plays_a_level(Key key);

// The stick and the two buttons as the held keys put them.
struct LevelControls {
    platform::Vec2 stick{0.0f};  // x right, y up; full travel, diagonals included
    bool button_a = false;       // jump
    bool button_b = false;       // fire
};
LevelControls level_controls(const HeldKeys& held);

// The level's key map for people: one line per action, "  run left      Left, A".
std::string level_keys_text();

}  // namespace headless

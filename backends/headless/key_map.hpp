#pragma once
// What the keyboard does, in one place for the desktop and the browser. Keys are named by where
// they sit on the keyboard (as browsers name them), so W, A, S and D stay where the fingers
// expect them on every layout. Each backend only turns its own key events into `Key`.
//
// A key either moves the stick or presses a button, never both: a key that jumped and tilted
// the stick at once would turn a running jump into a steep stick, which holds the soldier still.
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"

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
    count
};
constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::count);
using HeldKeys = std::bitset<kKeyCount>;

struct KeyName {
    Key key;
    std::string_view code;   // the browser's KeyboardEvent.code
    std::string_view label;  // as the player reads it
};

inline constexpr KeyName kKeyNames[] = {
    {Key::arrow_left, "ArrowLeft", "Left"},
    {Key::arrow_right, "ArrowRight", "Right"},
    {Key::arrow_up, "ArrowUp", "Up"},
    {Key::arrow_down, "ArrowDown", "Down"},
    {Key::a, "KeyA", "A"},
    {Key::d, "KeyD", "D"},
    {Key::w, "KeyW", "W"},
    {Key::s, "KeyS", "S"},
    {Key::i, "KeyI", "I"},
    {Key::k, "KeyK", "K"},
    {Key::j, "KeyJ", "J"},
    {Key::space, "Space", "Space"},
    {Key::control_left, "ControlLeft", "Left Ctrl"},
    {Key::enter, "Enter", "Enter"},
    {Key::numpad_enter, "NumpadEnter", "keypad Enter"},
};

std::optional<Key> key_from_code(std::string_view code);
std::string_view key_label(Key key);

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

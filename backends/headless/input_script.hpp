#pragma once
// The headless runner's input: JSON Lines, one action per line, each for one logic frame
// (frames counted from 1 in the run).
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/input.hpp"
#include "platform/shell/shell.hpp"

namespace headless {

class InputScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SetFrameLength {
    float seconds;
};
struct KeyAction {
    int key;
    bool down;
};
struct PointerAction {
    platform::PointerEvent event;
};
struct StickAction {
    std::string name;
    float x = 0, y = 0;
    bool release = false;
};
struct ButtonAction {
    std::string name;
    bool held;
};
struct ClickAction {
    std::string caption;
};
// A menu move or press from the keyboard or gamepad, as the pause and the menus' focus take it.
struct NavAction {
    platform::shell::Nav nav;
};
// The window or the page lost the focus (a level pauses).
struct FocusLostAction {};
// Every control sent back to rest (focus lost, a pause, a resized screen).
struct CancelAction {};
// A command of the player's to the game (the pause overlay's "Menú").
struct CommandAction {
    std::string name;
};
// The player's layout of the on-screen controls, as JSON text (checked when read).
struct LayoutAction {
    std::string json;
};

using Action =
    std::variant<SetFrameLength, KeyAction, PointerAction, StickAction, ButtonAction, ClickAction,
                 NavAction, FocusLostAction, CancelAction, CommandAction, LayoutAction>;

struct ScriptLine {
    std::uint64_t frame;
    int line_number;
    Action action;
};

class InputScript {
  public:
    // Bounds that keep a broken or hostile script from exhausting memory; a recording of
    // hours of play stays far below them.
    static constexpr std::size_t max_bytes = 64u << 20;
    static constexpr std::size_t max_line_bytes = 4096;
    // The longest logic frame a script (or --dt) may ask for: longer steps are no game.
    static constexpr float max_frame_seconds = 1.0f;

    static InputScript parse(std::string_view text, const std::string& source);
    static InputScript load(const std::string& path);

    void add(ScriptLine line);
    // Actions of one frame, in the order of the file.
    const std::vector<ScriptLine>& actions_for(std::uint64_t frame) const;
    // The last frame with an action (0 for a script without any).
    std::uint64_t last_frame() const { return by_frame_.empty() ? 0 : by_frame_.rbegin()->first; }
    const std::string& source() const { return source_; }

  private:
    std::string source_ = "input";
    std::map<std::uint64_t, std::vector<ScriptLine>> by_frame_;
};

}  // namespace headless

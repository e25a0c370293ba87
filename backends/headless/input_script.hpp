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

namespace headless {

class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SetFrameLength { float seconds; };
struct KeyAction { int key; bool down; };
struct PointerAction { platform::PointerEvent event; };
struct StickAction { std::string name; float x = 0, y = 0; bool release = false; };
struct ButtonAction { std::string name; bool held; };
struct ClickAction { std::string caption; };

using Action = std::variant<SetFrameLength, KeyAction, PointerAction, StickAction, ButtonAction,
                            ClickAction>;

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
    const std::string& source() const { return source_; }

private:
    std::string source_ = "input";
    std::map<std::uint64_t, std::vector<ScriptLine>> by_frame_;
};

}  // namespace headless

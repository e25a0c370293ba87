/*
 * Reads a script of one JSON object per line into actions grouped by frame number. load reads the
 * file and hands its text to parse, which checks sizes, skips blank lines, parses each remaining
 * line and checks its frame. parse_action then picks the action by the key present and reads its
 * values through LineParser, and add stores it for actions_for to look up. The first fault ends
 * the reading with an InputScriptError that names the source and, where known, the line and
 * column.
 */
#include "backends/headless/input_script.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/json_text.hpp"
#include "platform/touch/player_layout.hpp"

namespace headless {
using nlohmann::json;

namespace {

// A line as shown in a message: long lines are cut, so a message stays readable.
std::string shown(const std::string& line) {
    // `cut` is the first byte dropped. It steps back while it points into the middle of a UTF-8
    // character, so none is split: a character in bytes 79 to 81 moves the cut from 80 to 79 and
    // is left out whole.
    std::size_t cut = 80;
    if (line.size() <= cut) return line;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80) --cut;
    return line.substr(0, cut) + "...";
}

// "<file>:<line>:<column>" of a byte of a line (the column counted from 1).
std::string at_column(const std::string& where, std::size_t offset) {
    return where + ":" + std::to_string(offset + 1);
}

// Reads typed values from one parsed line. Each reader checks presence and type first and ends in
// fail, which does not return, so the code after a check can use the iterator. `j` and `line`
// refer to the caller's data and must outlive the parser.
struct LineParser {
    const json& j;
    std::string where;  // "<file>:<line>"
    std::string_view line;

    // A fault of the value of `key` (of the key itself with `at_key`): its column is told.
    [[noreturn]] void fail(const std::string& what, const char* key = nullptr,
                           bool at_key = false) const {
        // With no key, or no offset found for it, the message carries just the file and line.
        const auto offset =
            key ? platform::json_text::offset_of(line, {std::string(key)}, at_key) : std::nullopt;
        throw InputScriptError((offset ? at_column(where, *offset) : where) + ": " + what);
    }

    // Refuses keys outside the list, so a misspelt key is an error instead of being ignored. It
    // does not ask for the listed keys to be there; the readers do that.
    void only(std::initializer_list<const char*> keys) const {
        for (const auto& [k, v] : j.items()) {
            bool known = false;
            for (const char* key : keys) known = known || k == key;
            if (!known) fail("unknown key \"" + k + "\"", k.c_str(), true);
        }
    }
    // The type test must come before the conversion. As an example of the range test, 1e300 fits a
    // double but is refused here.
    float number(const char* key) const {
        auto it = j.find(key);
        // Also refuses numbers that a 32-bit float cannot hold.
        if (it == j.end() || !it->is_number() ||
            !(std::fabs(it->get<double>()) <= std::numeric_limits<float>::max()))
            fail(std::string("\"") + key + "\" must be a number", key);
        return it->get<float>();
    }
    bool boolean(const char* key) const {
        auto it = j.find(key);
        if (it == j.end() || !it->is_boolean())
            fail(std::string("\"") + key + "\" must be true or false", key);
        return it->get<bool>();
    }
    std::string text(const char* key) const {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
            fail(std::string("\"") + key + "\" must be a non-empty text", key);
        return it->get<std::string>();
    }
    // The type of the JSON number counts, not its value: 3.0 is refused because it is stored as a
    // floating-point number.
    int integer(const char* key) const {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer())
            fail(std::string("\"") + key + "\" must be an integer", key);
        // Unsigned values above INT64_MAX would wrap around if read as signed.
        if (it->is_number_unsigned()
                ? it->get<std::uint64_t>() > std::uint64_t{INT32_MAX}
                : (it->get<std::int64_t>() < INT32_MIN || it->get<std::int64_t>() > INT32_MAX))
            fail(std::string("\"") + key + "\": " + it->dump() + " is out of range (" +
                     std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX) + ")",
                 key);
        // Loses nothing, as the range was checked above.
        return static_cast<int>(it->get<std::int64_t>());
    }
};

// The keys are tested in a fixed order and the first one present decides the action; `only` then
// refuses the keys of any other. A line with both "dt" and "key" is taken as a frame length and
// fails on "key" as unknown.
Action parse_action(const LineParser& p) {
    const json& j = p.j;
    if (j.contains("dt")) {
        p.only({"frame", "dt"});
        const float dt = p.number("dt");
        // Zero is allowed: a frame may take no time.
        if (dt < 0.0f) p.fail("\"dt\" must not be negative", "dt");
        if (dt > InputScript::max_frame_seconds)
            p.fail("\"dt\": " + j["dt"].dump() + " is longer than a frame may be (at most " +
                       std::to_string(static_cast<int>(InputScript::max_frame_seconds)) + " s)",
                   "dt");
        return SetFrameLength{dt};
    }
    if (j.contains("key")) {
        p.only({"frame", "key", "down"});
        return KeyAction{p.integer("key"), p.boolean("down")};
    }
    if (j.contains("pointer")) {
        p.only({"frame", "pointer", "phase", "x", "y"});
        platform::PointerEvent e;
        e.pointer = p.integer("pointer");
        const std::string phase = p.text("phase");
        if (phase == "down")
            e.phase = platform::PointerPhase::down;
        else if (phase == "move")
            e.phase = platform::PointerPhase::move;
        else if (phase == "up")
            e.phase = platform::PointerPhase::up;
        else if (phase == "cancel")
            e.phase = platform::PointerPhase::cancel;
        else
            p.fail("\"phase\" must be \"down\", \"move\", \"up\" or \"cancel\"", "phase");
        e.x = p.number("x");
        e.y = p.number("y");
        return PointerAction{e};
    }
    if (j.contains("stick")) {
        // "release" has to be looked for before the position is read, because a releasing line
        // carries no "x" or "y". A false value is refused, since holding is written with a
        // position.
        if (j.contains("release")) {
            p.only({"frame", "stick", "release"});
            if (!p.boolean("release")) p.fail("\"release\" can only be true", "release");
            return StickAction{p.text("stick"), 0, 0, true};
        }
        p.only({"frame", "stick", "x", "y"});
        StickAction a{p.text("stick"), p.number("x"), p.number("y"), false};
        // Each axis is checked alone, so the corner (1, 1) is accepted although it is longer than
        // 1. The fault may lie in either value, so no key is passed and no column is told.
        if (std::fabs(a.x) > 1.0f || std::fabs(a.y) > 1.0f)
            p.fail("\"x\" and \"y\" of a stick are fractions of its travel, from -1 to 1");
        return a;
    }
    if (j.contains("button")) {
        p.only({"frame", "button", "held"});
        return ButtonAction{p.text("button"), p.boolean("held")};
    }
    if (j.contains("click")) {
        p.only({"frame", "click"});
        return ClickAction{p.text("click")};
    }
    if (j.contains("nav")) {
        p.only({"frame", "nav"});
        const std::string name = p.text("nav");
        const auto nav = platform::shell::nav_from_string(name);
        if (!nav)
            p.fail(
                "\"nav\" must be \"up\", \"down\", \"next\", \"previous\", \"press\", \"back\" or "
                "\"pause\"",
                "nav");
        return NavAction{*nav};
    }
    if (j.contains("focus")) {
        p.only({"frame", "focus"});
        // The value must be there and be a text before it is compared, so a missing one is
        // reported as such by `text`.
        if (p.text("focus") != "lost") p.fail("\"focus\" can only be \"lost\"", "focus");
        return FocusLostAction{};
    }
    if (j.contains("cancel")) {
        p.only({"frame", "cancel"});
        if (!p.boolean("cancel")) p.fail("\"cancel\" can only be true", "cancel");
        return CancelAction{};
    }
    if (j.contains("layout")) {
        p.only({"frame", "layout"});
        std::string problem;
        // Parsed here only to find faults while the script is read, so that they are told with
        // their line. The parsed layout is dropped.
        if (!platform::PlayerLayout::from_json(j["layout"], problem))
            p.fail("\"layout\": " + problem, "layout");
        // The action keeps the layout as JSON text, written out again from the parsed value.
        return LayoutAction{j["layout"].dump()};
    }
    if (j.contains("command")) {
        p.only({"frame", "command"});
        return CommandAction{p.text("command")};
    }
    // Reached when no action key is present. A misspelt one such as "stik" also ends here, as
    // `only` has not been called yet.
    p.fail(
        "expected one of \"dt\", \"key\", \"pointer\", \"stick\", \"button\", \"click\", \"nav\", "
        "\"focus\", \"cancel\", \"command\", \"layout\"");
}

}  // namespace

// Either the whole script is good or nothing is returned: a fault on any line throws, and the
// actions gathered so far are lost.
InputScript InputScript::parse(std::string_view text, const std::string& source) {
    InputScript script;
    script.source_ = source;
    if (text.size() > max_bytes)
        throw InputScriptError(source + ": the input script is too large (" +
                               std::to_string(text.size()) + " bytes; at most " +
                               std::to_string(max_bytes) + ")");
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines are counted too, so the number agrees with what an editor shows.
        ++number;
        // The carriage return is in the set so that an empty line in a file with Windows line ends
        // is still blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string where = source + ":" + std::to_string(number);
        if (line.size() > max_line_bytes)
            throw InputScriptError(where + ": the line is longer than " +
                                   std::to_string(max_line_bytes) + " bytes");
        json j;
        try {
            j = json::parse(line);
        } catch (const json::parse_error& e) {
            // The library counts bytes from 1, while at_column expects an offset from 0: byte 5
            // becomes offset 4 and is shown as column 5. The bounds keep a count of 0 from
            // wrapping around and a fault past the end within the line.
            const std::size_t at = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, line.size());
            throw InputScriptError(at_column(where, at) + ": not a JSON object: " + shown(line));
        } catch (const json::exception&) {  // "1e999": too large for a double
            const auto at = platform::json_text::huge_number(line);
            throw InputScriptError((at ? at_column(where, *at) : where) +
                                   ": a number is too large: " + shown(line));
        }
        if (!j.is_object()) throw InputScriptError(where + ": not a JSON object: " + shown(line));
        LineParser p{j, where, line};
        auto frame = j.find("frame");
        // The frame counter is 64 bits unsigned: any integer from 1 on fits.
        if (frame == j.end() || !frame->is_number_integer() ||
            (!frame->is_number_unsigned() && frame->get<std::int64_t>() < 1) ||
            (frame->is_number_unsigned() && frame->get<std::uint64_t>() < 1))
            p.fail("\"frame\" must be an integer from 1 on", "frame");
        // Lines need not be in frame order, since they are stored by frame. The line number is
        // kept with the action.
        script.add(ScriptLine{frame->get<std::uint64_t>(), number, parse_action(p)});
    }
    return script;
}

InputScript InputScript::load(const std::string& path) {
    // Binary mode leaves line ends as they are, so the text has the same size as the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputScriptError(path + ": cannot open the input script");
    std::error_code ec;
    // Refuses a large file before it is read into memory. When the size cannot be told, the error
    // is passed over and parse checks the length of the text instead.
    if (const auto bytes = std::filesystem::file_size(path, ec); !ec && bytes > max_bytes)
        throw InputScriptError(path + ": the input script is too large (" + std::to_string(bytes) +
                               " bytes; at most " + std::to_string(max_bytes) + ")");
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path);
}

// Actions of the same frame keep the order in which they were added, which for a parsed script is
// their order in the file.
void InputScript::add(ScriptLine line) { by_frame_[line.frame].push_back(std::move(line)); }

// A frame without actions gets a shared empty list, so a lookup adds nothing to the map. Otherwise
// the reference points into this script and must not be used after the script is gone.
const std::vector<ScriptLine>& InputScript::actions_for(std::uint64_t frame) const {
    static const std::vector<ScriptLine> none;
    auto it = by_frame_.find(frame);
    return it == by_frame_.end() ? none : it->second;
}

}  // namespace headless

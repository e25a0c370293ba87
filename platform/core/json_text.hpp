#pragma once
// What a JSON document's text says that its parsed value forgets: where things stand in it.
// The scene reader uses these for the line and column of a fault; they scan the text only
// when a message needs them (and for the limits checked before parsing).
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::json_text {

// "<line>:<column>" of a byte offset, both counted from 1 (the column in bytes).
std::string line_and_column(std::string_view text, std::size_t offset);

// The offset just past the string whose opening quote stands at `quote` (the text's size
// when the string does not end).
std::size_t skip_string(std::string_view text, std::size_t quote);

// The offset of the first bracket that opens more than `max_depth` levels, if any.
std::optional<std::size_t> too_deep(std::string_view text, int max_depth);

// The offset of the first number that a double cannot hold (1e400), if any.
std::optional<std::size_t> huge_number(std::string_view text);

// One step into a value: an object's key or an array's index.
using Step = std::variant<std::string, std::size_t>;

// Where the value at `path` starts in `text`, which must hold valid JSON; with `key` the
// last step's key instead (for a fault of the key itself). Of a key given twice the last one
// counts, as in the parsed value. Nothing when the path leads nowhere.
std::optional<std::size_t> offset_of(std::string_view text, const std::vector<Step>& path,
                                     bool key = false);

// The path from `root` to `value`, an element of it (found by address), if it is one.
std::optional<std::vector<Step>> path_to(const nlohmann::json& root, const nlohmann::json& value);

}  // namespace platform::json_text

/*
 * Finds places in JSON text by scanning it with byte offsets. The structural scans jump over
 * strings with skip_string, so brackets, commas and digits inside quotes are not taken for
 * structure. To locate a parsed value, path_to turns its address into steps through the tree,
 * offset_of follows those steps in the text, and line_and_column makes the offset readable. The
 * two limit checks, too_deep and huge_number, work on the text alone.
 */
#include "platform/core/json_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform::json_text {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

std::size_t skip_space(std::string_view text, std::size_t i) {
    while (i < text.size() && is_space(text[i])) ++i;
    return i;
}

// The offset just past the value that starts at `i` (text that is valid JSON).
std::size_t skip_value(std::string_view text, std::size_t i) {
    if (i >= text.size()) return text.size();
    if (text[i] == '"') return skip_string(text, i);
    if (text[i] == '{' || text[i] == '[') {
        // One counter serves both kinds of bracket, which is enough because valid JSON pairs them
        // correctly.
        int depth = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            // One back, since the loop's ++i then lands just past the closing quote.
            if (c == '"')
                i = skip_string(text, i) - 1;
            else if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
        }
        return text.size();
    }
    // A number, true, false or null has no end mark of its own: it runs up to a space, a comma or
    // a closing bracket.
    while (i < text.size() && !is_space(text[i]) && text[i] != ',' && text[i] != ']' &&
           text[i] != '}')
        ++i;
    return i;
}

// Whether a key, given as its string with the quotes, is `name` (decoded only when it holds
// an escape: the walk passes many keys).
bool key_is(std::string_view token, std::string_view name) {
    if (token.size() < 2) return name.empty();
    if (token.find('\\') == std::string_view::npos)
        return token.substr(1, token.size() - 2) == name;
    const auto decoded = nlohmann::json::parse(token, nullptr, false);
    return decoded.is_string() ? decoded.get_ref<const std::string&>() == name : name.empty();
}

}  // namespace

std::string line_and_column(std::string_view text, std::size_t offset) {
    // From line break to line break (memchr, not byte by byte: every message of a refused
    // file comes here, and a fuzzer refuses most of its inputs).
    const std::size_t end = std::min(offset, text.size());
    std::size_t line = 1, line_start = 0;
    for (const char* p = text.data(); end > 0;) {
        p = static_cast<const char*>(
            std::memchr(p, '\n', end - static_cast<std::size_t>(p - text.data())));
        if (!p) break;
        ++line;
        line_start = static_cast<std::size_t>(++p - text.data());
        if (line_start >= end) break;
    }
    return std::to_string(line) + ":" + std::to_string(end - line_start + 1);
}

std::size_t skip_string(std::string_view text, std::size_t quote) {
    for (std::size_t i = quote + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

std::optional<std::size_t> too_deep(std::string_view text, int max_depth) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = skip_string(text, i) - 1;
        } else if (c == '[' || c == '{') {
            // With max_depth 2, "[[[" gives offset 2, while "[[],[]]" passes because closing a
            // bracket gives its level back.
            if (++depth > max_depth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> huge_number(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = skip_string(text, i) - 1;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i;
            while (end < text.size() && is_number_char(text[end])) ++end;
            // strtod needs a terminated string, which a piece of a string_view is not.
            const std::string token(text.substr(i, end - i));
            // Only overflow gives infinity; a number too small for a double becomes zero or a tiny
            // value and passes.
            if (std::isinf(std::strtod(token.c_str(), nullptr))) return i;
            i = end - 1;
        }
    }
    return std::nullopt;
}

// `at` is the start of the value reached so far, and each step moves it inward. In {"a":[1,22]}
// the path "a", 1 goes from 0 to the array at 5 and then to 8; the path "a" with `key` gives 1. An
// empty path gives the start of the document.
std::optional<std::size_t> offset_of(std::string_view text, const std::vector<Step>& path,
                                     bool key) {
    // A leading byte order mark is stepped over but still counted, so offsets stay those of the
    // whole text.
    const std::string_view bom = "\xEF\xBB\xBF";
    std::size_t at = skip_space(text, text.substr(0, bom.size()) == bom ? bom.size() : 0);
    for (std::size_t k = 0; k < path.size(); ++k) {
        if (at >= text.size()) return std::nullopt;
        if (const auto* name = std::get_if<std::string>(&path[k])) {
            if (text[at] != '{') return std::nullopt;
            std::optional<std::size_t> found, found_key;
            std::size_t i = skip_space(text, at + 1);
            while (i < text.size() && text[i] == '"') {
                const std::size_t key_end = skip_string(text, i);
                const bool match = key_is(text.substr(i, key_end - i), *name);
                const std::size_t colon = skip_space(text, key_end);
                if (colon >= text.size() || text[colon] != ':') return std::nullopt;
                const std::size_t value = skip_space(text, colon + 1);
                // No stop at a match, so a later equal key overwrites both offsets: in
                // {"a":1,"a":2} the value found is at 11.
                if (match) {
                    found = value;
                    found_key = i;
                }
                i = skip_space(text, skip_value(text, value));
                if (i >= text.size() || text[i] != ',') break;
                i = skip_space(text, i + 1);
            }
            if (!found) return std::nullopt;
            // Earlier steps need the value even when `key` is set, since the walk goes on inside
            // it.
            at = key && k + 1 == path.size() ? *found_key : *found;
        } else {
            if (text[at] != '[') return std::nullopt;
            std::size_t i = skip_space(text, at + 1);
            // Passes the elements before the wanted one, each of which must be followed by a
            // comma: index 2 of [1,2] fails here after the second element.
            for (std::size_t n = 0; n < std::get<std::size_t>(path[k]); ++n) {
                if (i >= text.size() || text[i] == ']') return std::nullopt;
                i = skip_space(text, skip_value(text, i));
                if (i >= text.size() || text[i] != ',') return std::nullopt;
                i = skip_space(text, i + 1);
            }
            // Catches index 0 of an empty array, for which the loop above does not run.
            if (i >= text.size() || text[i] == ']') return std::nullopt;
            at = i;
        }
    }
    return at;
}

namespace {

// A step found on the way down: the key (in the tree) of an object's member, or an index.
struct Found {
    // Points into the tree, which must stay unchanged while the path is in use; null marks an
    // index step.
    const std::string* key;
    std::size_t index;
};

// The walk goes through every value before `value`: the keys are copied only for the path
// found, not for each member passed.
bool find_path(const nlohmann::json& node, const nlohmann::json* value, std::vector<Found>& path) {
    // Compares addresses, not contents: an equal value elsewhere in the tree is passed by, and a
    // copy of an element is not found.
    if (&node == value) return true;
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            // Pushed before going down and popped when the branch fails, so on success `path`
            // holds just the steps from the root to the value.
            path.push_back(Found{&it.key(), 0});
            if (find_path(*it, value, path)) return true;
            path.pop_back();
        }
    } else if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i) {
            path.push_back(Found{nullptr, i});
            if (find_path(node[i], value, path)) return true;
            path.pop_back();
        }
    }
    return false;
}

}  // namespace

std::optional<std::vector<Step>> path_to(const nlohmann::json& root, const nlohmann::json& value) {
    std::vector<Found> found;
    // When `value` is the root itself the result is an empty path, which is different from nothing
    // found.
    if (!find_path(root, &value, found)) return std::nullopt;
    std::vector<Step> path;
    path.reserve(found.size());
    for (const Found& f : found) {
        if (f.key)
            path.emplace_back(*f.key);
        else
            path.emplace_back(f.index);
    }
    return path;
}

}  // namespace platform::json_text

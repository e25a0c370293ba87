#include "platform/core/load_error.hpp"

#include <algorithm>

namespace platform {

namespace {

// Length of the UTF-8 sequence that starts with `lead`, or 0 when `lead` cannot start one.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

// Appends to `out`; with `quotes`, the quotes go around what this appends.
void append_escaped(std::string& out, std::string_view text, std::size_t limit, bool quotes) {
    static const char hex[] = "0123456789abcdef";
    const auto start = static_cast<std::ptrdiff_t>(out.size());
    std::size_t i = 0;
    while (i < text.size() && i < limit) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = sequence_length(c);
        bool whole = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (n > 1 && whole) {
            if (i + n > limit) break;  // cut before a character, never inside one
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (quotes && (c == '\\' || c == '"')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f || c >= 0x80) {
            // Control characters and bytes that are not UTF-8.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    if (i < text.size()) {
        if (quotes) out += '"';
        out += "... (" + std::to_string(text.size()) + " bytes)";
        if (quotes) out.insert(out.begin() + start, '"');
        return;
    }
    if (quotes) {
        out.insert(out.begin() + start, '"');
        out += '"';
    }
}

// Text that is safe already (a JSON dump, a message) cut after `limit` bytes, on a whole
// character, with its full length said.
void append_cut(std::string& out, std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        out += text;
        return;
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    out += text.substr(0, end);
    out += "... (" + std::to_string(text.size()) + " bytes)";
}
std::string cut(std::string_view text, std::size_t limit) {
    std::string out;
    append_cut(out, text, limit);
    return out;
}

}  // namespace

std::string quote(std::string_view text, std::size_t limit) {
    std::string out;
    append_escaped(out, text, limit, true);
    return out;
}

std::string escaped(std::string_view text, std::size_t limit) {
    std::string out;
    append_escaped(out, text, limit, false);
    return out;
}

std::string file_shown(std::string_view file) { return escaped(file, kFileNameShown); }

std::string shown(const nlohmann::json& value, std::size_t limit) {
    // dump() escapes the control characters inside texts; ensure_ascii is off, so bytes that
    // are not UTF-8 are replaced rather than thrown on.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return cut(text, limit);
}

std::string fault_message(std::string_view file, std::string_view object,
                          std::string_view component, std::string_view field,
                          std::string_view position, std::string_view reason) {
    // Reasons quote their own pieces; this only keeps a careless one from growing without bound.
    constexpr std::size_t max_reason = 2000;
    // Made in one piece: a fuzzer's inputs are mostly refused, each with a message.
    std::string out;
    out.reserve(std::min(file.size(), kFileNameShown) + position.size() + object.size() +
                std::min<std::size_t>(component.size(), 80) +
                std::min<std::size_t>(field.size(), 80) + std::min(reason.size(), max_reason) + 64);
    append_escaped(out, file, kFileNameShown, false);
    if (!position.empty()) {
        out += ':';
        out += position;
    }
    // The place: the object, the component and the field that are given, after ": ", joined
    // by ", ".
    const std::size_t before_place = out.size();
    auto next_piece = [&] { out += out.size() == before_place ? ": " : ", "; };
    if (!object.empty()) {
        next_piece();
        out += object;
    }
    if (!component.empty()) {
        next_piece();
        out += "component ";
        append_escaped(out, component, 80, false);
    }
    if (!field.empty()) {
        next_piece();
        out += "field ";
        append_escaped(out, field, 80, true);
    }
    out += ": ";
    append_cut(out, reason, max_reason);
    return out;
}

std::string SceneFault::message(std::string_view reason) const {
    return fault_message(file, object, component, field, position, reason);
}

}  // namespace platform

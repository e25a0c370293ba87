/*
 * Builds JSON text by appending to a string. Each field() overload first writes its key through
 * key(), which also places the comma, then its value. The closing brace is added only in the copy
 * that str() returns, so more fields can follow a call of it.
 */
#include "platform/core/json_line.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    // Unsigned, because where char is signed the bytes of UTF-8 characters would compare below
    // 0x20 and be escaped.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// A template so that to_chars gets the value in its own type: 0.1f is written 0.1, but widened to
// double it would be 0.10000000149011612.
template <class F>
static void append_number(std::string& out, F value) {
    if (!std::isfinite(value)) {
        out += "null";  // JSON has no NaN or infinity
        return;
    }
    if (value == 0) value = 0;  // no "-0"
    char buf[64];
    // to_chars ignores the locale and writes no terminator, so `end` bounds the text. The shortest
    // form of a double takes at most 24 characters.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void append_json_number(std::string& out, float value) { append_number(out, value); }
void append_json_number(std::string& out, double value) { append_number(out, value); }

void append_json_array(std::string& out, std::initializer_list<float> values) {
    out += '[';
    bool first = true;
    for (float v : values) {
        if (!first) out += ',';
        first = false;
        append_number(out, v);
    }
    out += ']';
}

// Must come before each value: after `{"a":1` it leaves `{"a":1,"b":`. A key given twice is
// written twice.
void JsonLine::key(std::string_view k) {
    if (!first_) text_ += ',';
    first_ = false;
    append_json_string(text_, k);
    text_ += ':';
}

JsonLine& JsonLine::field(std::string_view k, std::string_view value) {
    key(k);
    append_json_string(text_, value);
    return *this;
}
JsonLine& JsonLine::field(std::string_view k, bool value) {
    key(k);
    text_ += value ? "true" : "false";
    return *this;
}
JsonLine& JsonLine::field(std::string_view k, std::int64_t value) {
    key(k);
    text_ += std::to_string(value);
    return *this;
}
JsonLine& JsonLine::field(std::string_view k, std::uint64_t value) {
    key(k);
    text_ += std::to_string(value);
    return *this;
}
JsonLine& JsonLine::field(std::string_view k, float value) {
    key(k);
    append_json_number(text_, value);
    return *this;
}
JsonLine& JsonLine::field(std::string_view k, double value) {
    key(k);
    append_json_number(text_, value);
    return *this;
}
JsonLine& JsonLine::field(std::string_view k, Vec3 v) {
    key(k);
    append_json_array(text_, v);
    return *this;
}
// The text goes in as it is, so it must be one complete JSON value.
JsonLine& JsonLine::raw(std::string_view k, std::string_view json) {
    key(k);
    text_ += json;
    return *this;
}

}  // namespace platform

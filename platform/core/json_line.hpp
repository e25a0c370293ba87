#pragma once
// A small writer for one-line JSON objects with deterministic number formatting: floats are
// written in their shortest exact form, so traces compare byte for byte.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"

namespace platform {

void append_json_string(std::string& out, std::string_view text);
void append_json_number(std::string& out, float value);
void append_json_number(std::string& out, double value);
// [a,b,...] with each number in its shortest exact form.
void append_json_array(std::string& out, std::initializer_list<float> values);
inline void append_json_array(std::string& out, Vec3 v) { append_json_array(out, {v.x, v.y, v.z}); }

class JsonLine {
  public:
    JsonLine() : text_("{") {}
    JsonLine& field(std::string_view key, std::string_view value);
    JsonLine& field(std::string_view key, const char* value) {
        return field(key, std::string_view(value));
    }
    JsonLine& field(std::string_view key, const std::string& value) {
        return field(key, std::string_view(value));
    }
    JsonLine& field(std::string_view key, bool value);
    JsonLine& field(std::string_view key, std::int64_t value);
    JsonLine& field(std::string_view key, std::uint64_t value);
    JsonLine& field(std::string_view key, int value) {
        return field(key, static_cast<std::int64_t>(value));
    }
    JsonLine& field(std::string_view key, unsigned value) {
        return field(key, static_cast<std::uint64_t>(value));
    }
    JsonLine& field(std::string_view key, float value);
    JsonLine& field(std::string_view key, double value);
    JsonLine& field(std::string_view key, Vec3 value);
    // Inserts already-formatted JSON (an array or object) as the value.
    JsonLine& raw(std::string_view key, std::string_view json);
    std::string str() const { return text_ + "}"; }

  private:
    void key(std::string_view k);
    std::string text_;
    bool first_ = true;
};

}  // namespace platform

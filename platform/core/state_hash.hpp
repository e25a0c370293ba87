#pragma once
#include <cstdint>
#include <string>

namespace platform {

class Engine;

// A 64-bit hash of the frame's logic state: every class-wide field, and every live object's
// id, name, active flag, transform and scene-settable fields, in id order. Two runs that
// hash alike frame after frame played alike.
std::uint64_t state_hash(const Engine& engine);
std::string to_hex(std::uint64_t value);

}  // namespace platform

#pragma once
#include <cstdint>
#include <string>

namespace platform {

class Engine;

// A 64-bit hash of the frame's logic state: every class-wide field; every live object's id,
// name, active flag and transform and every field its components list (scene and runtime
// fields alike), in id order; and the engine's removals waiting for their delay. Two runs
// that hash alike frame after frame played alike.
std::uint64_t state_hash(const Engine& engine);
std::string to_hex(std::uint64_t value);

}  // namespace platform

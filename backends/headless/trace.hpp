#pragma once
#include <string>

#include "platform/core/engine.hpp"

namespace headless {

// One trace line for the frame that just ran: frame, scene, frame length, the state hash,
// every class-wide field, every live object and the frame's events. With `fields`, each object
// also lists its components, each with every field of its type's list (scene and runtime
// fields, as the state hash reads them): {"components":[{"type":"T","f":value,...},...]}.
std::string trace_line(const platform::Engine& engine, std::uint64_t frame, bool fields = false);

}  // namespace headless

#pragma once
#include <string>

#include "platform/core/engine.hpp"

namespace headless {

// One trace line for the frame that just ran: frame, scene, frame length, the state hash,
// every class-wide field, every live object and the frame's events.
std::string trace_line(const platform::Engine& engine, std::uint64_t frame);

}  // namespace headless

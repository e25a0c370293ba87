#pragma once
#include "platform/core/registry.hpp"

namespace game {
// Registers this folder's script classes under their class names.
void register_player_components(platform::ComponentRegistry& registry);
}  // namespace game

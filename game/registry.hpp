#pragma once
#include "platform/core/registry.hpp"

namespace game {

// Every script class of the game, registered under its class name for the scene loader.
void register_game_components(platform::ComponentRegistry& registry);

// Every class-wide field as "class.field", in declaration order, with the initial values
// recorded at start-up.
const platform::ClassFieldRegistry& class_wide_state();

// Restores every class-wide field to its initial value (start-up, and before each test).
void restore_class_wide_state();

}  // namespace game

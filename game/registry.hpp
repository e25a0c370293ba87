#pragma once
#include "platform/core/registry.hpp"
#include "platform/setup/game.hpp"

namespace game {

// The game, as the program, its backends, the benchmarks and the fuzz targets see it.
const platform::Game& trinchera();

// Every script class of the game, registered under its class name for the scene loader.
void register_game_components(platform::ComponentRegistry& registry);

// The engine's own component types and every script class of the game, registered once: what
// the game's scenes may name.
const platform::ComponentRegistry& every_component_type();

// Every class-wide field as "class.field", in declaration order, with the initial values
// recorded at start-up.
const platform::ClassFieldRegistry& class_wide_state();

// Restores every class-wide field to its initial value (start-up, and before each test).
void restore_class_wide_state();

}  // namespace game

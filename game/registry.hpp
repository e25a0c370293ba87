#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/core/registry.hpp"

namespace platform {
class Engine;
}

namespace game {

// Every script class of the game, registered under its class name for the scene loader.
void register_game_components(platform::ComponentRegistry& registry);

// The engine's own component types and every script class of the game, registered once: what
// the game's scenes may name.
const platform::ComponentRegistry& every_component_type();

// The player's commands the game answers (EngineConfig::commands): "menu", the pause overlay's
// way back to the level menu.
std::map<std::string, std::function<void(platform::Engine&)>, std::less<>> game_commands();

// Every class-wide field as "class.field", in declaration order, with the initial values
// recorded at start-up.
const platform::ClassFieldRegistry& class_wide_state();

// Restores every class-wide field to its initial value (start-up, and before each test).
void restore_class_wide_state();

}  // namespace game

#include "game/combat/register.hpp"

namespace game {
void register_combat_components(platform::ComponentRegistry& registry) {}
}  // namespace game

#include "game/enemies/register.hpp"

namespace game {
void register_enemy_components(platform::ComponentRegistry& registry) {}
}  // namespace game

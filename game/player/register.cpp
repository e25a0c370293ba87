#include "game/player/register.hpp"

namespace game {
void register_player_components(platform::ComponentRegistry& registry) {}
}  // namespace game

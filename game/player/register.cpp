/*
 * Registers the soldier and the stick-aimed component, each under its class name.
 */
#include "game/player/register.hpp"

#include "game/player/GiraArma.hpp"
#include "game/player/girasoldier.hpp"

namespace game {
void register_player_components(platform::ComponentRegistry& registry) {
    registry.add<girasoldier>("girasoldier");
    registry.add<GiraArma>("GiraArma");
}
}  // namespace game

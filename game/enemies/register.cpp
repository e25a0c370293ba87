/*
 * Registers the EnemyRoll classes under their own names, then the two components that have no
 * wake-up flag.
 */
#include "game/enemies/register.hpp"

#include "game/enemies/armaenemygira.hpp"
#include "game/enemies/roll.hpp"

namespace game {
void register_enemy_components(platform::ComponentRegistry& registry) {
    EnemyRoll::each([&]<class Enemy>() { registry.add<Enemy>(Enemy::name); });
    registry.add<ca>("ca");
    registry.add<armaenemygira>("armaenemygira");
}
}  // namespace game

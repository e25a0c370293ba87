/*
 * Binds the combat component classes to the name strings they are registered under; the pickups
 * come from PickupRoll rather than being listed here.
 */
#include "game/combat/register.hpp"

#include "game/combat/colisionplayer.hpp"
#include "game/combat/hits.hpp"
#include "game/combat/pickups.hpp"
#include "game/combat/timed.hpp"

namespace game {
void register_combat_components(platform::ComponentRegistry& registry) {
    registry.add<colisionenemy>("colisionenemy");
    registry.add<colisionenemy2>("colisionenemy2");
    registry.add<colisionenemy3>("colisionenemy3");
    registry.add<colisionenemy4>("colisionenemy4");
    registry.add<colisionenemy5>("colisionenemy5");
    registry.add<colisionenemy6>("colisionenemy6");
    registry.add<ColisionEnemyM>("ColisionEnemyM");
    registry.add<colisio>("colisio");
    registry.add<colisionplayer>("colisionplayer");
    // The class is passed only as the lambda's template argument, so one add runs per member in
    // list order, and a pickup added to PickupRoll needs no change here.
    PickupRoll::each([&]<class Pickup>() { registry.add<Pickup>(Pickup::name); });
    registry.add<DestorySelf>("DestorySelf");
    registry.add<SelfDestruct>("SelfDestruct");
    registry.add<Rotator>("Rotator");
}
}  // namespace game

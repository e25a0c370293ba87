#include "game/enemies/register.hpp"

#include "game/enemies/armaenemygira.hpp"
#include "game/enemies/cannons.hpp"
#include "game/enemies/infantry.hpp"
#include "game/enemies/variants.hpp"

namespace game {
void register_enemy_components(platform::ComponentRegistry& registry) {
    registry.add<enemy1>("enemy1");
    registry.add<enemy3>("enemy3");
    registry.add<enemy4>("enemy4");
    registry.add<enemy5>("enemy5");
    registry.add<enemy6>("enemy6");
    registry.add<enemy7>("enemy7");
    registry.add<enemy2>("enemy2");
    registry.add<enemy10>("enemy10");
    registry.add<Denemy2>("Denemy2");
    registry.add<Denemy3>("Denemy3");
    registry.add<Denemy4>("Denemy4");
    registry.add<Denemy5>("Denemy5");
    registry.add<Denemy6>("Denemy6");
    registry.add<Denemy7>("Denemy7");
    registry.add<Denemy8>("Denemy8");
    registry.add<cañon>("cañon");
    registry.add<cañon2>("cañon2");
    registry.add<canon3>("canon3");
    registry.add<ca>("ca");
    registry.add<armaenemygira>("armaenemygira");
}
}  // namespace game

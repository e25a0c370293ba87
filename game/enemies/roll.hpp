#pragma once
// Every enemy class that wakes when the soldier passes its point, each declared once in its
// family's header. The order is that of their flags in the class-wide state (and so in the
// trace); the families' typed tests take their members from here.
#include "game/enemies/cannons.hpp"
#include "game/enemies/infantry.hpp"
#include "game/enemies/variants.hpp"
#include "game/family.hpp"

namespace game {

using EnemyRoll =
    Members<enemy1, enemy2, enemy3, enemy4, enemy5, enemy6, enemy7, enemy10, Denemy2, Denemy3,
            Denemy4, Denemy5, Denemy6, Denemy7, Denemy8, cañon, cañon2, canon3>;

}  // namespace game

/*
 * Checks a table of the combat classes against what the scene loader has registered, pairing the
 * name a scene file uses with the C++ type and the fields it may set.
 */
#include "tests/game/enemies/registration.hpp"

#include <gtest/gtest.h>

#include <typeinfo>

#include "game/combat/colisionplayer.hpp"
#include "game/combat/hits.hpp"
#include "game/combat/pickups.hpp"
#include "game/combat/timed.hpp"

namespace {

TEST(CombatRegistration, EveryClassLoadsUnderItsOwnNameWithItsSceneFields) {
    // Shared by the rows whose class has the explosion template as its one scene field.
    const std::vector<std::string> sexplo{"sexplo"};
    // A row holds the scene name, the type and the field names, with an empty list for a class
    // without fields. Renaming a class or field in the game code means changing its row and the
    // scenes that use it.
    const game_tests::Registered cases[] = {
        {"colisionenemy", typeid(game::colisionenemy), sexplo},
        {"colisionenemy2", typeid(game::colisionenemy2), sexplo},
        {"colisionenemy3", typeid(game::colisionenemy3), sexplo},
        {"colisionenemy4", typeid(game::colisionenemy4), sexplo},
        {"colisionenemy5", typeid(game::colisionenemy5), sexplo},
        {"colisionenemy6", typeid(game::colisionenemy6), sexplo},
        {"ColisionEnemyM", typeid(game::ColisionEnemyM), {"sexplo"}},
        {"colisio", typeid(game::colisio), {}},
        {"colisionplayer", typeid(game::colisionplayer), {"sexplo2"}},
        {"Armadestruir", typeid(game::Armadestruir), sexplo},
        {"armadestruir2", typeid(game::armadestruir2), sexplo},
        {"armadestruir3", typeid(game::armadestruir3), sexplo},
        {"armadestruir4", typeid(game::armadestruir4), sexplo},
        {"DestorySelf", typeid(game::DestorySelf), {"dtime"}},
        {"SelfDestruct", typeid(game::SelfDestruct), {"selfdestruct_in"}},
        {"Rotator", typeid(game::Rotator), {"rightSpeed", "upSpeed"}},
    };
    for (const auto& c : cases) game_tests::expect_registered(c);
}

}  // namespace

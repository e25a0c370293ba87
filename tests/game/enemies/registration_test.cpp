#include "tests/game/enemies/registration.hpp"

#include <gtest/gtest.h>

#include <typeinfo>

#include "game/enemies/armaenemygira.hpp"
#include "game/enemies/cannons.hpp"
#include "game/enemies/infantry.hpp"
#include "game/enemies/variants.hpp"

namespace {

TEST(EnemyRegistration, EveryClassLoadsUnderItsOwnNameWithItsSceneFields) {
    const std::vector<std::string> shooter{"spoder", "bala"};
    const game_tests::Registered cases[] = {
        {"enemy1", typeid(game::enemy1), shooter},
        {"enemy3", typeid(game::enemy3), shooter},
        {"enemy4", typeid(game::enemy4), shooter},
        {"enemy5", typeid(game::enemy5), shooter},
        {"enemy6", typeid(game::enemy6), shooter},
        {"enemy7", typeid(game::enemy7), shooter},
        {"enemy2", typeid(game::enemy2), shooter},
        {"enemy10", typeid(game::enemy10), shooter},
        {"Denemy2", typeid(game::Denemy2), shooter},
        {"Denemy3", typeid(game::Denemy3), shooter},
        {"Denemy4", typeid(game::Denemy4), shooter},
        {"Denemy5", typeid(game::Denemy5), shooter},
        {"Denemy6", typeid(game::Denemy6), shooter},
        {"Denemy7", typeid(game::Denemy7), shooter},
        {"Denemy8", typeid(game::Denemy8), shooter},
        {"cañon", typeid(game::cañon), shooter},
        {"cañon2", typeid(game::cañon2), shooter},
        {"canon3", typeid(game::canon3), shooter},
        {"ca", typeid(game::ca), {}},
        {"armaenemygira", typeid(game::armaenemygira), {"objetivo", "velocidad"}},
    };
    for (const auto& c : cases) game_tests::expect_registered(c);
}

}  // namespace

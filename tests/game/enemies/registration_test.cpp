/*
 * Holds the enemy classes to two hand-written tables, one against the component registry and one
 * against the compile-time roll. Both tests end in expect_registered, which finds a class by its
 * name and compares its C++ type and its scene fields in order. The first table also has ca and
 * armaenemygira, which the roll's table does not list; the second test walks the roll itself. A
 * class added to the roll needs a row in the second table too, or the size check there fails.
 */
#include "tests/game/enemies/registration.hpp"

#include <gtest/gtest.h>

#include <typeinfo>

#include "game/enemies/armaenemygira.hpp"
#include "game/enemies/cannons.hpp"
#include "game/enemies/infantry.hpp"
#include "game/enemies/roll.hpp"
#include "game/enemies/variants.hpp"

namespace {

TEST(EnemyRegistration, EveryClassLoadsUnderItsOwnNameWithItsSceneFields) {
    // Compared element by element, so the same two fields declared the other way round would fail.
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
    // A failed ASSERT inside expect_registered leaves that call only, so one unregistered class
    // does not hide the ones after it.
    for (const auto& c : cases) game_tests::expect_registered(c);
}

TEST(EnemyRegistration, TheRollDeclaresEveryMemberOnceWithItsFamilyAndConstants) {
    // What each class is and does, as the levels were built around it; the registry, the
    // class-wide flags, the soldier's wake-up table and the typed tests all come from the roll.
    struct Row {
        std::string name;
        const char* family;
        float wakes_beyond;
        float constant;  // walk distance (infantry) or shot cooldown (variants)
    };
    constexpr float never = game::kNeverWakes;
    const std::vector<Row> expected = {
        {"enemy1", "infantry", -20.0f, 20.0f}, {"enemy2", "variant", 50.0f, 2.0f},
        {"enemy3", "infantry", -15.0f, 25.0f}, {"enemy4", "infantry", -10.0f, 30.0f},
        {"enemy5", "infantry", 100.0f, 30.0f}, {"enemy6", "infantry", 115.0f, 30.0f},
        {"enemy7", "infantry", 120.0f, 30.0f}, {"enemy10", "variant", never, 1.0f},
        {"Denemy2", "variant", 100.0f, 2.0f},  {"Denemy3", "variant", 215.0f, 2.0f},
        {"Denemy4", "variant", 25.0f, 2.0f},   {"Denemy5", "variant", 300.0f, 2.0f},
        {"Denemy6", "variant", 300.0f, 2.0f},  {"Denemy7", "variant", 300.0f, 2.0f},
        {"Denemy8", "variant", 300.0f, 2.0f},  {"cañon", "cannon", 205.0f, 0.0f},
        {"cañon2", "cannon", 205.0f, 0.0f},    {"canon3", "cannon", 205.0f, 0.0f},
    };
    std::vector<Row> rows;
    // The lambda is called once per class, and rows fills in the roll's order, so the table above
    // must keep that order.
    game::EnemyRoll::each([&]<class E>() {
        // Cannon is the fallback: a class that is neither infantry nor variant keeps this row with
        // constant 0.
        Row r{E::name, "cannon", E::wakes_beyond, 0.0f};
        // Has to be if constexpr: walk_distance is named only for classes that have it.
        if constexpr (game::IsInfantry<E>::value)
            r = {E::name, "infantry", E::wakes_beyond, E::walk_distance};
        if constexpr (game::IsVariant<E>::value)
            r = {E::name, "variant", E::wakes_beyond, E::cooldown};
        rows.push_back(r);
        // Each is registered under its own name, with the shooter's scene fields.
        game_tests::expect_registered({E::name, typeid(E), {"spoder", "bala"}});
    });
    // ASSERT, since the loop indexes expected with the count of rows and a longer roll would read
    // past its end.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].name, expected[i].name);
        // Compares the characters; EXPECT_EQ would compare two pointers.
        EXPECT_STREQ(rows[i].family, expected[i].family);
        EXPECT_EQ(rows[i].wakes_beyond, expected[i].wakes_beyond);
        EXPECT_EQ(rows[i].constant, expected[i].constant);
    }
}

}  // namespace

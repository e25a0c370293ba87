/*
 * Runs the same two tests over the cannon classes: a cannon sleeps until its static activa flag is
 * raised, then fires on a fixed rhythm along its muzzle, wherever the soldier is.
 */
#include "game/enemies/cannons.hpp"

#include <gtest/gtest.h>

#include "game/enemies/roll.hpp"
#include "game/player/girasoldier.hpp"
#include "platform/physics/physics.hpp"
#include "tests/game/enemies/shooter_scene.hpp"

using game_tests::ShooterLevel;
using platform::Object;

namespace {

template <class T>
class CannonFamily : public ::testing::Test {};

using Members = game::EnemyRoll::only<game::IsCannon>::as<::testing::Types>;
// The types are filtered out of EnemyRoll by IsCannon, so a cannon added to the roll is tested
// without a change here.
TYPED_TEST_SUITE(CannonFamily, Members);

TYPED_TEST(CannonFamily, DormantCannonNeitherFiresNorCountsItsCooldown) {
    ShooterLevel<TypeParam> level(0.0f);
    game_tests::expect_sleeps_among_awake_classes(level, 12);
    // Waking after a long sleep it fires in its first active frame, then after nine frames.
    TypeParam::activa = true;
    // Steps frames 13 to 22, just enough for the shot on waking and the next one at 13 + 9 = 22.
    level.events->step(10);
    EXPECT_EQ(level.shots(), (std::vector<std::uint64_t>{13, 22}));
}

TYPED_TEST(CannonFamily, FiresAlongItsMuzzleWhereverTheSoldierIs) {
    ShooterLevel<TypeParam> level(0.0f);
    Object& cannon = level.enemy();
    Object* muzzle = level.e->find_object("Muzzle");
    const platform::Quat placed = cannon.world_rotation();
    for (const float soldier_x : {-1000.0f, 3.0f, 1000.0f}) {
        game::girasoldier::x = soldier_x;
        // Re-aim the muzzle: the next shot follows it, the cannon itself never turns.
        muzzle->rotate_local(platform::kWorldUp, 30.0f);
        // Nine frames hold exactly one shot, fired in the first of them: frames 1, 10 and 19 for
        // the three rounds.
        level.events->step(9);
        EXPECT_EQ(cannon.world_rotation(), placed);
        EXPECT_EQ(cannon.world_position(), platform::Vec3(3, 0, 0));
        Object* shot = nullptr;
        for (Object* o : level.e->objects())
            if (o->name() == "EnemyShot(Clone)") shot = o;  // the latest
        ASSERT_NE(shot, nullptr);
        const platform::Vec3 flight =
            shot->get_component<platform::ProjectileEffect>()->move_vector();
        EXPECT_NEAR(glm::length(flight - muzzle->forward()), 0.0f, 1e-6f) << soldier_x;
        // The shot starts one unit along the cannon's own forward, not the muzzle's, although it
        // flies along the muzzle's.
        const platform::Vec3 start = muzzle->world_position() + cannon.forward();
        EXPECT_NEAR(glm::length(shot->world_position() - start), 0.0f, 1e-5f) << soldier_x;
    }
    EXPECT_EQ(level.shots(), (std::vector<std::uint64_t>{1, 10, 19}));
}

}  // namespace

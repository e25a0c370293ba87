#include "game/enemies/infantry.hpp"

#include <gtest/gtest.h>

#include "game/enemies/roll.hpp"
#include "game/player/girasoldier.hpp"
#include "platform/anim/animation.hpp"
#include "platform/physics/physics.hpp"
#include "tests/game/enemies/shooter_scene.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using game_tests::ShooterLevel;
using game_tests::ShooterScene;
using platform::Object;

namespace {

// Each member of the family, as the roll declares it.
template <class T>
struct Member {
    using type = T;
    static constexpr float walk_distance = T::walk_distance;
};

template <class M>
class InfantryFamily : public ::testing::Test {};

template <class... T>
using MemberTypes = ::testing::Types<Member<T>...>;
using Members = game::EnemyRoll::only<game::IsInfantry>::as<MemberTypes>;
TYPED_TEST_SUITE(InfantryFamily, Members);

TYPED_TEST(InfantryFamily, StaysDormantUntilItsOwnClassWakes) {
    using Enemy = typename TypeParam::type;
    ShooterLevel<Enemy> level(4.0f);
    game_tests::expect_sleeps_among_awake_classes(level, 20);
    Enemy::activa = true;
    level.events->step();
    EXPECT_EQ(level.shots(), (std::vector<std::uint64_t>{21}));
}

TYPED_TEST(InfantryFamily, StandsAtExactlyItsWalkDistanceAndFiresAtOnce) {
    const float d = TypeParam::walk_distance;
    for (const float soldier_x : {3.0f + d, 3.0f - d}) {
        ShooterLevel<typename TypeParam::type> level(soldier_x);
        level.events->step();
        EXPECT_EQ(level.enemy_x(), 3.0f) << soldier_x;
        EXPECT_EQ(level.shots().size(), 1u) << soldier_x;
        EXPECT_EQ(level.events->animator_changes(), (std::vector<std::string>{"1:dispara=true"}));
    }
}

TYPED_TEST(InfantryFamily, WalkingTowardMinusXRunsAndHoldsFire) {
    // The soldier well beyond the walk distance to the left.
    ShooterLevel<typename TypeParam::type> level(3.0f - TypeParam::walk_distance - 5.0f);
    level.events->step(12);  // 3 s: two cooldowns would have passed
    EXPECT_NEAR(level.enemy_x(), 3.0f - 12 * 0.1f, 1e-4f);
    EXPECT_TRUE(level.shots().empty());
    // Each frame the first walking test takes "corre" back and the second one sets it again.
    std::vector<std::string> expected{"1:corre=true"};
    for (int frame = 2; frame <= 12; ++frame) {
        expected.push_back(std::to_string(frame) + ":corre=false");
        expected.push_back(std::to_string(frame) + ":corre=true");
    }
    EXPECT_EQ(level.events->animator_changes(), expected);
    EXPECT_TRUE(level.enemy().template get_component<platform::Animator>()->get_bool("corre"));
}

TYPED_TEST(InfantryFamily, WalkingTowardPlusXKeepsFiring) {
    ShooterLevel<typename TypeParam::type> level(3.0f + TypeParam::walk_distance + 5.0f);
    level.events->step(12);
    EXPECT_NEAR(level.enemy_x(), 3.0f + 12 * 0.1f, 1e-4f);
    // 0.25 s frames: the cooldown ends once 2.25 s have passed, nine frames after the shot.
    EXPECT_EQ(level.shots(), (std::vector<std::uint64_t>{1, 10}));
    // The walk shows "corre" until the second walking test takes it back, and clears
    // "dispara" every frame; a shot shows it again.
    const auto changes = level.events->animator_changes();
    ASSERT_GE(changes.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(changes.begin(), changes.begin() + 6),
              (std::vector<std::string>{"1:corre=true", "1:corre=false", "1:dispara=true",
                                        "2:dispara=false", "2:corre=true", "2:corre=false"}));
    EXPECT_FALSE(level.enemy().template get_component<platform::Animator>()->get_bool("corre"));
}

// --- one member for the rest: the behaviour is shared ------------------------------------

using Level = ShooterLevel<game::enemy1>;

TEST(Infantry, ShotsAreNeverLessThanTwoSecondsApart) {
    struct Case {
        float dt;
        std::uint64_t gap;  // frames from one shot to the next
    };
    for (const Case c : {Case{0.25f, 9}, Case{0.5f, 5}, Case{0.3f, 7}, Case{1.0f, 3}}) {
        Level level(5.0f, c.dt);
        level.events->step(static_cast<int>(2 * c.gap + 1));
        EXPECT_EQ(level.shots(), (std::vector<std::uint64_t>{1, 1 + c.gap, 1 + 2 * c.gap}))
            << "dt " << c.dt;
    }
}

TEST(Infantry, FiringAnimationShowsForOneSecondThenTheNextShotRestartsIt) {
    Level level(5.0f, 0.25f);
    level.events->step(10);
    // Shot in frame 1; more than 1 s later (frame 6) "dispara" goes false; the shot of
    // frame 10 sets it again.
    EXPECT_EQ(level.events->animator_changes(),
              (std::vector<std::string>{"1:dispara=true", "6:dispara=false", "10:dispara=true"}));
}

TEST(Infantry, StartingToRunClearsTheFiringAnimationAtOnce) {
    Level level(5.0f, 0.25f);
    level.events->step();
    game::girasoldier::x = -30.0f;
    level.events->step();
    EXPECT_EQ(level.events->animator_changes(),
              (std::vector<std::string>{"1:dispara=true", "2:dispara=false", "2:corre=true"}));
}

TEST(Infantry, TheShotStartsAheadOfTheMuzzleAndFliesAlongIt) {
    Level level(10.0f, 0.25f);  // the soldier on the right, above: the enemy turns first
    game::girasoldier::y = 7.0f;
    level.events->step();
    Object& enemy = level.enemy();
    Object* muzzle = level.e->find_object("Muzzle");
    Object* shot = level.e->find_object("EnemyShot(Clone)");
    ASSERT_NE(shot, nullptr);
    EXPECT_NEAR(enemy.forward().x, 1.0f, 1e-5f);  // turned toward the soldier
    const platform::Vec3 expected = muzzle->world_position() + enemy.forward();
    EXPECT_NEAR(glm::length(shot->world_position() - expected), 0.0f, 1e-5f);
    EXPECT_EQ(shot->world_rotation(), level.e->find_template("EnemyShot")->rotation());
    const platform::Vec3 flight = shot->get_component<platform::ProjectileEffect>()->move_vector();
    EXPECT_NEAR(glm::length(flight - muzzle->forward()), 0.0f, 1e-6f);
    EXPECT_GT(flight.y, 0.1f);  // the muzzle's own pitch, not the enemy's facing
}

TEST(Infantry, TurnsEachTimeTheSoldierCrossesAndKeepsItsFacingWhenLevel) {
    Level level(-5.0f, 0.25f);
    auto facing = [&] { return level.enemy().forward().x; };
    level.events->step();
    EXPECT_NEAR(facing(), -1.0f, 1e-5f);
    game::girasoldier::x = 8.0f;
    level.events->step();
    EXPECT_NEAR(facing(), 1.0f, 1e-5f);
    game::girasoldier::x = 3.0f;  // exactly at the enemy: no turn either way
    level.events->step(3);
    EXPECT_NEAR(facing(), 1.0f, 1e-5f);
    game::girasoldier::x = -1.0f;
    level.events->step();
    EXPECT_NEAR(facing(), -1.0f, 1e-5f);
    // Two half turns give back exactly the facing it was placed with.
    const platform::Quat placed = platform::rotation_from_euler_degrees({0, -90, 0});
    EXPECT_EQ(level.enemy().forward(), platform::rotate(placed, platform::kWorldForward));
    EXPECT_EQ(level.enemy().up(), platform::rotate(placed, platform::kWorldUp));
}

TEST(Infantry, UnderATurnedParentWalksByItsWorldXAlongTheWorldX) {
    // The parent stands at x = 10, turned a quarter turn about y: the enemy's own x (3) is
    // the world's -z, its world x is 10. Which way it walks is decided by the world x, and
    // only the world x changes.
    struct Case {
        float soldier_x;
        float moved;  // over five frames
    };
    for (const Case c : {Case{-13.0f, -0.5f}, Case{26.0f, 0.0f}, Case{100.0f, 0.5f}}) {
        auto e = make_engine({}, 0.25f);
        open_scene_text(*e, R"({"templates":[{"name":"EnemyShot"}],"objects":[
            {"name":"Squad","position":[10,0,5],"rotation":[0,90,0],"children":[
              {"name":"Enemy","position":[3,0,0],
               "components":[{"type":"enemy1","spoder":"EnemyShot","bala":"Muzzle"}],
               "children":[{"name":"Muzzle","position":[0,1,0]}]}]}]})");
        game::girasoldier::x = c.soldier_x;
        game::enemy1::activa = true;
        const Object& enemy = *e->find_object("Enemy");
        const platform::Vec3 start = enemy.world_position();
        EXPECT_NEAR(start.x, 10.0f, 1e-5f);
        for (int frame = 0; frame < 5; ++frame) e->step_frame();
        const platform::Vec3 now = enemy.world_position();
        EXPECT_NEAR(now.x, start.x + c.moved, 1e-4f) << c.soldier_x;
        EXPECT_NEAR(now.y, start.y, 1e-5f) << c.soldier_x;
        EXPECT_NEAR(now.z, start.z, 1e-5f) << c.soldier_x;
    }
}

TEST(Infantry, PlaysOnWithoutAnimatorOrProjectileEffect) {
    ShooterScene scene;
    scene.animator = false;
    scene.projectile = false;
    Level level(3.0f + 20.0f + 5.0f, 0.25f, scene);
    level.events->step(10);
    EXPECT_NEAR(level.enemy_x(), 3.0f + 10 * 0.1f, 1e-4f);
    EXPECT_EQ(level.shots(), (std::vector<std::uint64_t>{1, 10}));
    // Not moved by anything: the shot of frame 1 is still where it was spawned, one unit
    // ahead of the muzzle of the enemy that had stepped to 3.1 and turned toward +x.
    const Object* first = level.e->find_object("EnemyShot(Clone)");
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->world_position().x, 3.1f + 0.6f + 1.0f, 1e-4f);
}

TEST(Infantry, AMuzzleRemovedBeforeItsEnemyStopsTheShotsOnly) {
    Level level(5.0f, 0.25f);
    level.events->step();
    level.e->remove(*level.e->find_object("Muzzle"));
    level.events->step(12);
    EXPECT_EQ(level.shots(), (std::vector<std::uint64_t>{1}));
    game::girasoldier::x = 40.0f;
    level.events->step();
    EXPECT_GT(level.enemy_x(), 3.0f);
}

TEST(Infantry, SceneWithoutShotTemplateOrMuzzleDoesNotLoad) {
    auto e = make_engine();
    for (const std::string missing : {"spoder", "bala"}) {
        std::string json = R"({"templates":[{"name":"S"}],"objects":[{"name":"Enemy","components":[
            {"type":"enemy1")";
        if (missing != "spoder") json += R"(,"spoder":"S")";
        if (missing != "bala") json += R"(,"bala":"Enemy")";
        try {
            open_scene_text(*e, json + "}]}]}");
            ADD_FAILURE() << "loaded without " << missing;
        } catch (const platform::SceneError& err) {
            const std::string expected = "field \"" + missing + "\": required field is missing";
            EXPECT_NE(std::string(err.what()).find(expected), std::string::npos) << err.what();
        }
    }
}

}  // namespace

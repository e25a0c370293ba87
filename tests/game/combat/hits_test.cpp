/*
 * Puts enemies with a hit handler into small JSON scenes, hands them collisions directly and
 * checks what is left: the static flags in girasoldier, the objects still in the scene and the
 * explosions spawned. The plain handlers run through one typed suite because they differ in just
 * two values, the marker they raise and the height of their explosion. The boss has tests of its
 * own since it counts hits before it falls. The flags outlive a scene, so the checks for false
 * rely on a new engine starting with them lowered.
 */
#include "game/combat/hits.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/player/girasoldier.hpp"
#include "tests/game/enemies/shooter_scene.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::Object;

namespace {

// The names that count as a player's shot. The order matters: the boss withstands entry 0, and its
// tests pick entries 1 to 3 by index as the shots that remove it at once.
const char* const kShotNames[] = {"LightningBall(Clone)", "SlimeBallMobile(Clone)",
                                  "PurpleTrailParticlesMobile(Clone)", "Rocket1Mobile(Clone)"};

// Hit markers in declaration order, to check that a hit raises only its own.
std::array<bool*, 6> markers() {
    using game::girasoldier;
    // Pointers rather than values, so a test reads the flags as they stand after the hit. A
    // position here is the number that Member::marker holds.
    return {&girasoldier::maquina1, &girasoldier::maquina2, &girasoldier::maquina3,
            &girasoldier::maquina4, &girasoldier::maquina5, &girasoldier::maquina6};
}

// An enemy at (2, 3, 4) carrying `handler`, and objects of the given names to touch it.
TestEngine hit_scene(const std::string& handler, const std::vector<std::string>& others,
                     int enemies = 1) {
    auto e = make_engine();
    // The template is turned 30 degrees about y, so an explosion that takes over its rotation can
    // be told from one left unturned.
    std::string json = R"({"templates":[{"name":"Boom","rotation":[0,30,0]}],"objects":[)";
    // Enemies stand 10 apart along x, the second at (12, 3, 4), so an explosion's position shows
    // which of them burst.
    for (int i = 0; i < enemies; ++i)
        json += R"({"id":"e)" + std::to_string(i) + R"(","name":"Enemy","position":[)" +
                std::to_string(2 + 10 * i) + R"(,3,4],"components":[{"type":")" + handler +
                R"(","sexplo":"Boom"}]},)";
    // These objects get no position or components: touch() calls the handler itself, so it does
    // not matter where they are.
    for (std::size_t i = 0; i < others.size(); ++i)
        json += R"({"id":"o)" + std::to_string(i) + R"(","name":")" + others[i] + R"("},)";
    // Each entry above ends in a comma, and the last one is overwritten by the closing bracket.
    // This needs at least one object in the list, which the default of one enemy provides.
    json.back() = ']';
    open_scene_text(*e, json + "}");
    return e;
}

// Touches the first enemy with the object of that name, as the collision step would.
void touch(TestEngine& e, const std::string& name) {
    // Looks the enemy up afresh on each call, so once the first is removed the next touch reaches
    // the second. A failed ASSERT or FAIL leaves just this function; the calling test runs on.
    Object* enemy = e->find_object("Enemy");
    ASSERT_NE(enemy, nullptr);
    for (Object* o : e->objects())
        if (o->name() == name) {
            // The handler is the front component because hit_scene gives an enemy no other.
            // Returning straight after the call keeps the loop from going on after the handler has
            // spawned or removed objects.
            enemy->components().front()->on_collision_begin(*o);
            return;
        }
    FAIL() << "no object " << name;
}

// Keeps the order of the engine's object list. Tests that read entry 1 or back() count on later
// explosions standing later in it.
std::vector<Object*> explosions(TestEngine& e) {
    std::vector<Object*> out;
    for (Object* o : e->objects())
        if (o->name() == "Boom(Clone)") out.push_back(o);
    return out;
}

// Bundles a handler type with its expected results, so that one type parameter carries all three.
// The height is passed as an int and converted, since a float template argument is not allowed
// before C++20.
template <class T, int Marker, int Height>
struct Member {
    using type = T;
    static constexpr int marker = Marker;  // index into markers()
    static constexpr float height = static_cast<float>(Height);
};

template <class M>
class PlainHitHandlers : public ::testing::Test {};

using Members =
    ::testing::Types<Member<game::colisionenemy, 0, 1>, Member<game::colisionenemy2, 1, 2>,
                     Member<game::colisionenemy3, 2, 0>, Member<game::colisionenemy4, 3, 0>,
                     Member<game::colisionenemy5, 4, 0>, Member<game::colisionenemy6, 5, 0>>;
TYPED_TEST_SUITE(PlainHitHandlers, Members);

TYPED_TEST(PlainHitHandlers, AnyPlayerShotRaisesItsMarkerExplodesAndRemovesTheEnemy) {
    const std::string handler = game_tests::type_name<typename TypeParam::type>();
    // One hit removes the enemy, so each shot name needs a scene of its own.
    for (const std::string shot : kShotNames) {
        auto e = hit_scene(handler, {shot});
        touch(e, shot);
        for (int m = 0; m < 6; ++m)
            EXPECT_EQ(*markers()[m], m == TypeParam::marker) << handler << " " << shot << " " << m;
        EXPECT_EQ(e->find_object("Enemy"), nullptr) << shot;
        EXPECT_NE(e->find_object(shot), nullptr) << "the shot is left alone";
        const auto booms = explosions(e);
        ASSERT_EQ(booms.size(), 1u) << shot;
        // The height is added to the enemy's y of 3: colisionenemy2 with height 2 bursts at y 5,
        // colisionenemy3 with height 0 at y 3.
        EXPECT_EQ(booms[0]->world_position(), platform::Vec3(2, 3 + TypeParam::height, 4));
        EXPECT_EQ(booms[0]->world_rotation(), e->find_template("Boom")->rotation());
    }
}

TYPED_TEST(PlainHitHandlers, OnlyTheExactShotNamesCount) {
    const std::string handler = game_tests::type_name<typename TypeParam::type>();
    // Covers a missing suffix, wrong case, stray spaces at either end, and exact names that belong
    // to an enemy shot, a pickup and the ground. They can share one scene because none of them may
    // remove the enemy.
    const std::vector<std::string> near_misses{"LightningBall",
                                               "lightningball(Clone)",
                                               "LightningBall(Clone) ",
                                               " Rocket1Mobile(Clone)",
                                               "Rocket1Mobile(clone)",
                                               "InfernoRocket(Clone)",
                                               "arma1",
                                               "suelo"};
    auto e = hit_scene(handler, near_misses);
    for (const auto& name : near_misses) touch(e, name);
    EXPECT_NE(e->find_object("Enemy"), nullptr);
    EXPECT_TRUE(explosions(e).empty());
    for (bool* m : markers()) EXPECT_FALSE(*m);
}

// A plain TEST can share the suite's name, as googletest registers the typed ones as
// PlainHitHandlers/0 and so on.
TEST(PlainHitHandlers, TwoEnemiesOfOneClassBothBurst) {
    auto e = hit_scene("colisionenemy2", {"Rocket1Mobile(Clone)"}, 2);
    touch(e, "Rocket1Mobile(Clone)");
    touch(e, "Rocket1Mobile(Clone)");
    EXPECT_EQ(e->find_object("Enemy"), nullptr);
    ASSERT_EQ(explosions(e).size(), 2u);
    // The second enemy stands at x 2 + 10 = 12 and its explosion at y 3 + 2 = 5. It burst although
    // the first hit had already raised their common marker.
    EXPECT_EQ(explosions(e)[1]->world_position(), platform::Vec3(12, 5, 4));
    EXPECT_TRUE(game::girasoldier::maquina2);
    EXPECT_FALSE(game::girasoldier::maquina1);
}

TEST(BossHitHandler, WithstandsTwentyLightningBallsAndFallsOnTheTwentyFirst) {
    auto e = hit_scene("ColisionEnemyM", {"LightningBall(Clone)"});
    auto* boss = e->find_object("Enemy")->get_component<game::ColisionEnemyM>();
    // Twenty hits take the hit points from 20 to 0, and each leaves an explosion. Reaching 0 is
    // not yet the end: the boss falls to the ball that finds no points left.
    for (int hit = 1; hit <= 20; ++hit) touch(e, "LightningBall(Clone)");
    EXPECT_EQ(explosions(e).size(), 20u);
    EXPECT_EQ(boss->hit_points_left(), 0);
    EXPECT_NE(e->find_object("Enemy"), nullptr);
    EXPECT_FALSE(game::girasoldier::gano);
    EXPECT_TRUE(game::girasoldier::maquina1);

    touch(e, "LightningBall(Clone)");
    EXPECT_TRUE(game::girasoldier::gano);
    EXPECT_EQ(e->find_object("Enemy"), nullptr);
    EXPECT_EQ(explosions(e).size(), 21u);
    EXPECT_EQ(explosions(e).back()->world_position(), platform::Vec3(2, 4, 4));
}

TEST(BossHitHandler, AnyOtherPlayerShotRemovesItAtOnceWithoutAWin) {
    // Tries a fresh boss and one worn down to 20 - 19 = 1 hit point, so the outcome is shown not
    // to depend on the points left.
    for (const int hits_before : {0, 19}) {
        for (const std::string shot : {kShotNames[1], kShotNames[2], kShotNames[3]}) {
            auto e = hit_scene("ColisionEnemyM", {"LightningBall(Clone)", shot});
            auto* boss = e->find_object("Enemy")->get_component<game::ColisionEnemyM>();
            for (int i = 0; i < hits_before; ++i) touch(e, "LightningBall(Clone)");
            touch(e, shot);
            EXPECT_EQ(e->find_object("Enemy"), nullptr) << shot;
            EXPECT_EQ(explosions(e).size(), static_cast<std::size_t>(hits_before + 1)) << shot;
            // The removing shot takes no hit point: after 19 balls 1 is still left, though there
            // are 20 explosions.
            EXPECT_EQ(boss->hit_points_left(), 20 - hits_before) << shot;
            EXPECT_FALSE(game::girasoldier::gano) << shot;
            EXPECT_TRUE(game::girasoldier::maquina1) << shot;
            // Starts at 1 because the boss raises maquina1, the same marker as colisionenemy.
            for (int m = 1; m < 6; ++m) EXPECT_FALSE(*markers()[m]) << shot;
        }
    }
}

TEST(BossHitHandler, IgnoresNamesThatAreNotExactlyAPlayerShot) {
    auto e = hit_scene("ColisionEnemyM", {"LightningBall", "LIGHTNINGBALL(Clone)"});
    touch(e, "LightningBall");
    touch(e, "LIGHTNINGBALL(Clone)");
    EXPECT_EQ(e->find_object("Enemy")->get_component<game::ColisionEnemyM>()->hit_points_left(),
              20);
    EXPECT_TRUE(explosions(e).empty());
    EXPECT_FALSE(game::girasoldier::maquina1);
}

TEST(HitHandlers, MissingExplosionTemplateDoesNotLoad) {
    auto e = make_engine();
    for (const char* type : {"colisionenemy", "colisionenemy6", "ColisionEnemyM"}) {
        // Catches the error by hand instead of using EXPECT_THROW, because the message has to name
        // the missing field. One engine serves all three types, so a failed load must leave it
        // able to try the next.
        try {
            open_scene_text(*e, std::string(R"({"objects":[{"name":"E","components":[{"type":")") +
                                    type + R"("}]}]})");
            ADD_FAILURE() << type << " loaded without sexplo";
        } catch (const platform::SceneError& err) {
            EXPECT_NE(std::string(err.what()).find("field \"sexplo\": required field is missing"),
                      std::string::npos)
                << err.what();
        }
    }
}

}  // namespace

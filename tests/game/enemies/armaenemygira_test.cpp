#include "game/enemies/armaenemygira.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::Object;
using platform::Quat;
using platform::Vec3;

namespace {

// A weapon at (0, 1, 0) turning toward a target; returns the engine with the scene open.
TestEngine weapon_scene(float velocidad, const std::string& target_position = "[4,1,3]",
                        const std::string& weapon_rotation = "[0,0,0]", float dt = 0.25f) {
    auto e = make_engine({}, dt);
    open_scene_text(
        *e, R"({"objects":[
      {"name":"Target","position":)" +
                target_position + R"(},
      {"name":"Weapon","position":[0,1,0],"rotation":)" +
                weapon_rotation +
                R"(,"components":[{"type":"armaenemygira","objetivo":"Target","velocidad":)" +
                std::to_string(velocidad) + "}]}]}");
    return e;
}

Object& weapon(TestEngine& e) { return *e->find_object("Weapon"); }

float angle_between(Quat a, Quat b) {
    return 2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b))));
}

TEST(ArmaEnemyGira, WithRateZeroItNeverTurns) {
    auto e = weapon_scene(0.0f);
    const Quat placed = weapon(e).world_rotation();
    for (int i = 0; i < 10; ++i) e->step_frame();
    EXPECT_EQ(weapon(e).world_rotation(), placed);
}

TEST(ArmaEnemyGira, ARateOfOneOrMoreSnapsItsBackOntoTheTarget) {
    // 4 per second in 0.25 s frames covers the whole turn in one frame.
    auto e = weapon_scene(4.0f);
    e->step_frame();
    const Vec3 away = glm::normalize(Vec3(0, 1, 0) - Vec3(4, 1, 3));
    EXPECT_NEAR(glm::length(weapon(e).forward() - away), 0.0f, 1e-6f);
    EXPECT_NEAR(weapon(e).up().y, 1.0f, 1e-6f);  // upright: the world's up
    // Lined up already: it stays exactly as it is.
    const Quat lined_up = weapon(e).world_rotation();
    for (int i = 0; i < 5; ++i) e->step_frame();
    EXPECT_EQ(weapon(e).world_rotation(), lined_up);
}

TEST(ArmaEnemyGira, EachFrameCoversTheSameFractionOfWhatRemains) {
    auto e = weapon_scene(2.0f);  // half of the remaining turn per 0.25 s frame
    const Quat goal = platform::look_rotation(Vec3(0, 1, 0) - Vec3(4, 1, 3));
    float remaining = angle_between(weapon(e).world_rotation(), goal);
    for (int i = 0; i < 4; ++i) {
        e->step_frame();
        const float now = angle_between(weapon(e).world_rotation(), goal);
        EXPECT_NEAR(now, remaining / 2.0f, 1e-3f) << "frame " << i + 1;
        remaining = now;
    }
}

TEST(ArmaEnemyGira, TurnsFromWhereverItAndItsTargetStandEachFrame) {
    // Settled on the target, then the target moves: the next frame aims at its new place.
    auto e = weapon_scene(4.0f);
    for (int i = 0; i < 3; ++i) e->step_frame();
    e->find_object("Target")->set_world_position(Vec3(-4, 1, 3));
    e->step_frame();
    const Vec3 away = glm::normalize(Vec3(0, 1, 0) - Vec3(-4, 1, 3));
    EXPECT_NEAR(glm::length(weapon(e).forward() - away), 0.0f, 1e-6f);
    // Halfway turns; then something else turns the weapon: the next frame covers half of
    // what remains from there, not from where the weapon stood before.
    auto f = weapon_scene(2.0f);
    const Quat goal = platform::look_rotation(Vec3(0, 1, 0) - Vec3(4, 1, 3));
    for (int i = 0; i < 2; ++i) f->step_frame();
    weapon(f).set_world_rotation(platform::rotation_from_euler_degrees(Vec3(0, -120, 0)));
    const float remaining = angle_between(weapon(f).world_rotation(), goal);
    f->step_frame();
    EXPECT_NEAR(angle_between(weapon(f).world_rotation(), goal), remaining / 2.0f, 1e-3f);
}

TEST(ArmaEnemyGira, TurnsWhileEveryEnemyClassSleeps) {
    auto e = weapon_scene(1.0f);  // no wake-up flag raised by anything
    const Quat placed = weapon(e).world_rotation();
    e->step_frame();
    EXPECT_GT(angle_between(weapon(e).world_rotation(), placed), 0.1f);
}

TEST(ArmaEnemyGira, NoDirectionOrNoTargetLeavesTheRotationAlone) {
    // The target standing exactly at the weapon: no look rotation exists.
    auto e = weapon_scene(4.0f, "[0,1,0]", "[0,30,0]");
    const Quat placed = weapon(e).world_rotation();
    e->step_frame();
    EXPECT_EQ(weapon(e).world_rotation(), placed);
    // The target removed from the scene.
    auto f = weapon_scene(4.0f, "[4,1,3]", "[0,30,0]");
    f->remove(*f->find_object("Target"));
    for (int i = 0; i < 3; ++i) f->step_frame();
    EXPECT_EQ(weapon(f).world_rotation(), placed);
    // An infinite rate in a paused frame gives no fraction at all, not a NaN.
    auto g = weapon_scene(1.0f, "[4,1,3]", "[0,30,0]", 0.0f);
    weapon(g).get_component<game::armaenemygira>()->velocidad = INFINITY;
    g->step_frame();
    EXPECT_EQ(weapon(g).world_rotation(), placed);
}

TEST(ArmaEnemyGira, SceneWithoutTargetDoesNotLoad) {
    auto e = make_engine();
    try {
        open_scene_text(*e,
                        R"({"objects":[{"name":"W","components":[{"type":"armaenemygira"}]}]})");
        ADD_FAILURE() << "loaded without a target";
    } catch (const platform::SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("field \"objetivo\": required field is missing"),
                  std::string::npos)
            << err.what();
    }
}

}  // namespace

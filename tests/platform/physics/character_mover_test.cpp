#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/physics/physics_support.hpp"

using physics_test::Scene;
using physics_test::Walker;
using platform::CharacterMover;
using platform::Vec3;
using Calls = std::vector<std::string>;

namespace {

constexpr float kSkin = 0.02f;  // the mover's default skin width
constexpr float kRadius = 0.4f;

// A soldier-like walker: default mover (radius 0.4, height 1.8, feet at the object's origin).
std::string walker(Vec3 at, Vec3 velocity, float gravity = 9.81f) {
    return R"({"name":"Walker","position":[)" + std::to_string(at.x) + "," + std::to_string(at.y) +
           "," + std::to_string(at.z) + R"(],"components":[{"type":"CharacterMover"},
        {"type":"PhysicsTestWalker","velocity":[)" +
           std::to_string(velocity.x) + "," + std::to_string(velocity.y) + "," +
           std::to_string(velocity.z) + R"(],"gravity":)" + std::to_string(gravity) +
           R"(},{"type":"LifecycleProbe","tag":"walker"}]})";
}

// A box named `name` spanning x from `left` to `right` and y from `bottom` to `top`.
std::string block(const std::string& name, float left, float right, float bottom, float top,
                  const std::string& layer) {
    return R"({"name":")" + name + R"(","position":[)" + std::to_string(0.5f * (left + right)) +
           "," + std::to_string(0.5f * (bottom + top)) +
           R"(,0],"components":[{"type":"Collider","shape":"box","size":[)" +
           std::to_string(right - left) + "," + std::to_string(top - bottom) + R"(,4],"layer":")" +
           layer + R"("}]})";
}

// A floor one unit thick whose top is at `top`.
std::string floor_box(const std::string& name, float left, float right, float top,
                      const std::string& layer = "ground") {
    return block(name, left, right, top - 1.0f, top, layer);
}

// A wall standing on y = 0, four units tall.
std::string wall(const std::string& name, float left, float right, const std::string& layer) {
    return block(name, left, right, 0.0f, 4.0f, layer);
}

std::string scene(const std::vector<std::string>& objects) {
    std::string out = R"({"objects":[)";
    for (std::size_t i = 0; i < objects.size(); ++i) out += (i ? "," : "") + objects[i];
    return out + "]}";
}

TEST(CharacterMover, RestsOnFlatGroundTouchingItEveryFrameWithoutSinkingOrJitter) {
    Scene s(scene({floor_box("Floor", -50, 50, 0), walker({0, 0, 0}, {2, 0, 0})}));
    const Calls calls = s.run(180);
    const Walker& w = s.component<Walker>("Walker");
    // The first update reads before any move; from then on every frame stands on ground.
    ASSERT_EQ(w.grounded.size(), 180u);
    EXPECT_FALSE(w.grounded[0]);
    EXPECT_EQ(std::count(w.grounded.begin() + 1, w.grounded.end(), false), 0);
    // It rests one skin above the floor, at exactly the same height every frame.
    EXPECT_NEAR(w.heights[0], kSkin, 1e-3f);
    for (float y : w.heights) EXPECT_EQ(y, w.heights[0]);
    // It walks at its speed from its second frame on (the first found it in the air), and the
    // floor is reported once, when it first stood on it.
    EXPECT_NEAR(s.object("Walker").world_position().x, 2.0f * 179.0f / 60.0f, 1e-3f);
    EXPECT_EQ(calls, Calls{"walker:collision:Floor"});
}

TEST(CharacterMover, WalksAFloorOfManyBoxesLikeOneFloor) {
    std::vector<std::string> objects;
    for (int i = -2; i < 12; ++i) objects.push_back(floor_box("Tile", i * 0.7f, (i + 1) * 0.7f, 0));
    objects.push_back(walker({0, 0, 0}, {4, 0, 0}));
    Scene s(scene(objects));
    s.run(120);
    const Walker& w = s.component<Walker>("Walker");
    EXPECT_NEAR(s.object("Walker").world_position().x, 4.0f * 119.0f / 60.0f, 1e-3f);
    for (std::size_t i = 1; i < w.grounded.size(); ++i) EXPECT_TRUE(w.grounded[i]) << i;
    for (float y : w.heights) EXPECT_NEAR(y, kSkin, 1e-4f);
}

TEST(CharacterMover, StopsASkinAwayFromAWallAndStaysThere) {
    // The wall's near face at x = 3.
    Scene s(scene({floor_box("Floor", -50, 50, 0), wall("Wall", 3, 4, "default"),
                   walker({0, 0, 0}, {5, 0, 0})}));
    const Calls calls = s.run(90);
    const float stop = 3.0f - kRadius - kSkin;
    const Walker& w = s.component<Walker>("Walker");
    EXPECT_NEAR(s.object("Walker").world_position().x, stop, 1e-3f);
    // Pressing against the wall it keeps its footing and its place.
    EXPECT_TRUE(w.grounded.back());
    const float x = s.object("Walker").world_position().x;
    s.run(10);
    EXPECT_EQ(s.object("Walker").world_position().x, x);
    EXPECT_EQ(calls, (Calls{"walker:collision:Floor", "walker:collision:Wall"}));
}

TEST(CharacterMover, SlidesAlongAWallItRunsIntoAtAnAngle) {
    // Walking diagonally into a wall that faces -x: the x stops, the z carries on.
    Scene s(scene({floor_box("Floor", -50, 50, 0), wall("Wall", 3, 4, "default"),
                   walker({2, 0, -1}, {2, 0, 1})}));
    s.run(60);
    const Vec3 p = s.object("Walker").world_position();
    EXPECT_NEAR(p.x, 3.0f - kRadius - kSkin, 1e-3f);
    EXPECT_NEAR(p.z, -1.0f + 59.0f / 60.0f, 1e-3f);
}

TEST(CharacterMover, WalksOffALedgeFallsAndLandsOnTheGroundBelow) {
    Scene s(scene({floor_box("Upper", -5, 5, 0), floor_box("Lower", 5, 30, -3),
                   walker({0, 0, 0}, {3, 0, 0})}));
    const Calls calls = s.run(200);
    const Walker& w = s.component<Walker>("Walker");
    // Grounded, then in the air for a while, then grounded again until the end.
    const auto first_air = std::find(w.grounded.begin() + 1, w.grounded.end(), false);
    ASSERT_NE(first_air, w.grounded.end());
    const auto landed = std::find(first_air, w.grounded.end(), true);
    ASSERT_NE(landed, w.grounded.end());
    EXPECT_EQ(std::count(landed, w.grounded.end(), false), 0);
    EXPECT_GT(landed - first_air, 20);  // a fall of 3 units under gravity takes ~0.8 s
    // It lands one skin above the lower floor and never goes below it.
    EXPECT_NEAR(w.heights.back(), -3.0f + kSkin, 1e-3f);
    EXPECT_GE(*std::min_element(w.heights.begin(), w.heights.end()), -3.0f);
    // It kept its speed in the air (the walker only sets it on the ground).
    EXPECT_GT(s.object("Walker").world_position().x, 6.0f);
    EXPECT_EQ(calls, (Calls{"walker:collision:Upper", "walker:collision:Lower"}));
}

TEST(CharacterMover, AFastFallDoesNotPassThroughAThinFloor) {
    Scene s(R"({"objects":[
      {"name":"Plank","position":[0,-0.15,0],"components":[
        {"type":"Collider","shape":"box","size":[4,0.3,4],"layer":"ground"}]},
      {"name":"Faller","position":[0,10,0],"components":[{"type":"CharacterMover"}]}]})");
    s.step();
    auto& mover = s.component<CharacterMover>("Faller");
    mover.move(Vec3(0, -30, 0));
    EXPECT_TRUE(mover.touched_ground());
    EXPECT_NEAR(s.object("Faller").world_position().y, kSkin, 1e-3f);
    // Moving up off it is not ground; a sideways step while standing on it is.
    mover.move(Vec3(0, 1, 0));
    EXPECT_FALSE(mover.touched_ground());
    mover.move(Vec3(0, -2, 0));
    mover.move(Vec3(0.1f, 0, 0));
    EXPECT_TRUE(mover.touched_ground());
    EXPECT_NEAR(s.object("Faller").world_position().y, kSkin, 1e-3f);
}

TEST(CharacterMover, PassesThroughWhatDoesNotBlockItAndReportsWhatItTouches) {
    Scene s(scene({
        floor_box("Floor", -50, 50, 0),
        R"({"name":"arma0","position":[2,0.5,0],"components":[
            {"type":"Collider","shape":"sphere","radius":0.3,"layer":"pickup"}]})",
        R"({"name":"Swap","position":[4,1,0],"components":[
            {"type":"Collider","shape":"box","size":[1,4,4],"layer":"trigger","trigger":true}]})",
        R"js({"name":"PhotonShotMobile(Clone)","position":[6,1,0],"components":[
            {"type":"Collider","shape":"sphere","radius":0.2,"layer":"enemy_shot"}]})js",
        R"({"name":"Enemy","position":[8,0.9,0],"components":[
            {"type":"Collider","shape":"capsule","radius":0.4,"height":1.8,"layer":"enemy"}]})",
        wall("suelo", 10, 11, "ground"),
        walker({0, 0, 0}, {5, 0, 0}),
    }));
    const Calls calls = s.run(150);
    // Not blocked by the pickup, the trigger, the shot or the enemy; blocked by "suelo".
    EXPECT_NEAR(s.object("Walker").world_position().x, 10.0f - kRadius - kSkin, 1e-3f);
    EXPECT_EQ(calls,
              (Calls{"walker:collision:Floor", "walker:collision:arma0", "walker:trigger:Swap",
                     "walker:collision:PhotonShotMobile(Clone)", "walker:collision:suelo"}));
}

TEST(CharacterMover, BlocksOnlyOnItsOwnBlockingLayers) {
    Scene s(R"({"objects":[
      {"name":"Floor","position":[0,-0.5,0],"components":[
        {"type":"Collider","shape":"box","size":[100,1,4],"layer":"ground"}]},
      {"name":"Barrier","position":[3,2,0],"components":[
        {"type":"Collider","shape":"box","size":[1,4,4],"layer":"barrier"}]},
      {"name":"Walker","components":[
        {"type":"CharacterMover","blocking_layers":["ground"]},
        {"type":"PhysicsTestWalker","velocity":[5,0,0],"gravity":9.81},
        {"type":"LifecycleProbe","tag":"walker"}]}]})");
    const Calls calls = s.run(60);
    EXPECT_GT(s.object("Walker").world_position().x, 4.0f);
    EXPECT_EQ(calls, (Calls{"walker:collision:Floor", "walker:collision:Barrier"}));
}

TEST(CharacterMover, PushesItselfOutOfABlockerThatMovedIntoIt) {
    Scene s(scene({floor_box("Floor", -50, 50, 0), wall("Barrier", -2, -1, "barrier"),
                   walker({0, 0, 0}, {0, 0, 0})}));
    s.run(5);
    // The barrier jumps so that its right face is at x = 0.2, inside the walker.
    s.object("Barrier").set_local_position(Vec3(-0.3f, 2.0f, 0));
    s.run(2);
    auto& mover = s.component<CharacterMover>("Walker");
    const auto capsule = mover.world_shape();
    const auto barrier = s.component<platform::Collider>("Barrier").world_shape();
    EXPECT_GE(platform::collision::separation(capsule, barrier).distance, kSkin - 1e-3f);
    EXPECT_NEAR(s.object("Walker").world_position().x, 0.2f + kRadius + kSkin, 1e-3f);
    EXPECT_TRUE(s.component<Walker>("Walker").grounded.back());
}

TEST(CharacterMover, ADisabledMoverDoesNotMove) {
    Scene s(scene({floor_box("Floor", -50, 50, 0),
                   R"({"name":"M","active":false,"components":[{"type":"CharacterMover"}]})"}));
    auto& mover = s.component<CharacterMover>("M");
    mover.move(Vec3(1, 0, 0));
    EXPECT_EQ(s.object("M").world_position(), Vec3(0.0f));
    EXPECT_FALSE(mover.touched_ground());
}

}  // namespace

/*
 * Checks how the camera and the barrier move along x as the soldier's position changes. Each test
 * opens a small scene without a soldier object, assigns his position directly, steps whole frames
 * and reads the resulting world positions. The camera lands on his x within the same frame, while
 * the barrier advances by fixed steps, and only while he is more than fifteen units ahead of it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/camera/movecamera.hpp"
#include "game/player/girasoldier.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using game::girasoldier;

namespace {

const char* kCameraAndBarrier = R"({"objects":[
  {"name":"Camera","position":[10,3,-12],"components":[{"type":"movecamera"}]},
  {"name":"Barrier","position":[0,1,0.5],"components":[{"type":"movebarrera"}]}
]})";

// Both pointers are borrowed from the engine's scene and looked up once, so they hold only while
// that engine lives and keeps those objects.
struct Scene {
    TestEngine e = make_engine();
    platform::Object* camera;
    platform::Object* barrier;
    Scene() {
        open_scene_text(*e, kCameraAndBarrier);
        camera = e->find_object("Camera");
        barrier = e->find_object("Barrier");
    }
    // The position must be assigned before the step, since the movement in that frame depends on
    // it.
    void frame_with_soldier_at(float x) {
        girasoldier::x = x;
        e->step_frame();
    }
};

}  // namespace

TEST(Camera, FollowsTheSoldierExactlyInBothDirectionsKeepingHeightAndDepth) {
    Scene s;
    s.frame_with_soldier_at(12.5f);
    EXPECT_EQ(s.camera->world_position(), platform::Vec3(12.5f, 3.0f, -12.0f));
    EXPECT_EQ(game::movecamera::cx, 10.0f);  // the x before the move
    s.frame_with_soldier_at(11.0f);
    EXPECT_EQ(s.camera->world_position(), platform::Vec3(11.0f, 3.0f, -12.0f));
    EXPECT_EQ(game::movecamera::cx, 12.5f);
    // Long jumps too: no smoothing, no limit.
    s.frame_with_soldier_at(-300.25f);
    EXPECT_EQ(s.camera->world_position().x, -300.25f);
}

TEST(Camera, LevelWithTheSoldierLeavesThePositionUnwritten) {
    // -0 and +0 compare equal: an unwritten position keeps its sign bit.
    auto e = make_engine();
    open_scene_text(
        *e,
        R"({"objects":[{"name":"Camera","position":[-0.0,3,-12],"components":[{"type":"movecamera"}]}]})");
    girasoldier::x = 0.0f;
    e->step_frame();
    EXPECT_TRUE(std::signbit(e->find_object("Camera")->world_position().x));
    // Moving the soldier to 1 proves the component does run, so the kept sign bit above is not
    // just the result of an idle camera.
    girasoldier::x = 1.0f;
    e->step_frame();
    EXPECT_EQ(e->find_object("Camera")->world_position().x, 1.0f);
}

// With the soldier at 20 the barrier steps from 0 to 5, where the gap is exactly 15, and the last
// two frames leave it there.
TEST(Barrier, TrailsOneUnitPerFrameUntilFifteenBehind) {
    Scene s;
    std::vector<float> xs;
    for (int i = 0; i < 7; ++i) {
        s.frame_with_soldier_at(20.0f);
        xs.push_back(s.barrier->world_position().x);
    }
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 4, 5, 5, 5}));
    EXPECT_EQ(game::movebarrera::cx, 5.0f);
    EXPECT_EQ(s.barrier->world_position(), platform::Vec3(5.0f, 1.0f, 0.5f));
}

TEST(Barrier, ExactlyFifteenBehindStays) {
    Scene s;
    s.barrier->set_world_position({5.0f, 1.0f, 0.5f});
    s.frame_with_soldier_at(20.0f);
    EXPECT_EQ(s.barrier->world_position().x, 5.0f);
    // A gap of 15.001 triggers a full step to 6, not a move of 0.001, so the barrier may end up
    // closer than fifteen.
    s.frame_with_soldier_at(20.001f);
    EXPECT_EQ(s.barrier->world_position().x, 6.0f);
}

TEST(Barrier, NeverMovesBack) {
    Scene s;
    s.barrier->set_world_position({30.0f, 1.0f, 0.5f});
    for (float x : {50.0f, 50.0f, 10.0f, -100.0f}) s.frame_with_soldier_at(x);
    // 30 → 31 → 32 while the soldier is far ahead, then nothing as he runs back.
    EXPECT_EQ(s.barrier->world_position().x, 32.0f);
}

TEST(Barrier, AFastSoldierPullsAwayAndTheGapClosesWhenHeStops) {
    Scene s;
    float soldier = 15.0f;
    for (int i = 0; i < 10; ++i) {
        soldier += 2.0f;  // two units per frame, the barrier only one
        s.frame_with_soldier_at(soldier);
    }
    EXPECT_EQ(s.barrier->world_position().x, 10.0f);
    EXPECT_EQ(soldier - s.barrier->world_position().x, 25.0f);
    // Ten of these frames close the gap from 25 to 15; the other ten show that it then rests.
    for (int i = 0; i < 20; ++i) s.frame_with_soldier_at(soldier);
    EXPECT_EQ(s.barrier->world_position().x, 20.0f);  // 15 behind 35, and there it stays
}

TEST(Barrier, StepIsOneUnitWhateverTheFrameLength) {
    // A zero-length frame still moves the barrier, so two frames give 2 for either length.
    for (float dt : {0.25f, 0.0f}) {
        SCOPED_TRACE(dt);
        Scene s;
        s.e->set_frame_seconds(dt);
        s.frame_with_soldier_at(20.0f);
        s.frame_with_soldier_at(20.0f);
        EXPECT_EQ(s.barrier->world_position().x, 2.0f);
    }
}

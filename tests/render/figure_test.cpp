#include "render/figure.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/anim/animation.hpp"
#include "tests/support/fixture.hpp"

namespace render {
namespace {

struct Extent {
    float min_y = 1e9f, max_y = -1e9f, min_z = 1e9f, max_z = -1e9f;
};

// Bounds of the part centres and their reach, in the figure's space.
Extent extent(const FigurePose& pose) {
    std::vector<FigurePart> parts;
    build_figure(pose, glm::vec3(0.3f, 0.4f, 0.2f), parts);
    Extent e;
    for (const auto& p : parts) {
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {-0.5f, 0.5f})
                for (float sz : {-0.5f, 0.5f}) {
                    const glm::vec4 w = p.transform * glm::vec4(sx, sy, sz, 1.0f);
                    e.min_y = std::min(e.min_y, w.y);
                    e.max_y = std::max(e.max_y, w.y);
                    e.min_z = std::min(e.min_z, w.z);
                    e.max_z = std::max(e.max_z, w.z);
                }
    }
    return e;
}

// A table of the test's own: the clip names and flags below come from it, not the game's.
PoseTable test_poses() {
    return PoseTable::parse(nlohmann::json::parse(R"({
        "clips": {"stand": "idle", "dash": "run", "tumble": "roll", "fall": "death"},
        "running": "runs", "aiming": "aims"})"),
                            "test poses");
}

TEST(Figure, StandsOnItsFeetOneUnitTallAndLiesDownWhenDead) {
    const Extent idle = extent(pose_at(Pose::idle, 0.0f));
    EXPECT_NEAR(idle.min_y, 0.0f, 0.06f);
    EXPECT_NEAR(idle.max_y, 1.0f, 0.08f);

    const Extent dead = extent(pose_at(Pose::death, 2.0f));
    EXPECT_LT(dead.max_y, 0.35f) << "a dead soldier lies on the ground";
    EXPECT_LT(dead.min_z, -0.6f) << "he falls backward, away from his facing";

    // Mid-roll the soldier is tucked, far lower than standing.
    const Extent rolling = extent(pose_at(Pose::roll, 0.45f));
    EXPECT_LT(rolling.max_y - rolling.min_y, 0.8f);
}

TEST(Figure, RunningSwingsTheLegs) {
    const FigurePose a = pose_at(Pose::run, 0.16f);
    const FigurePose b = pose_at(Pose::run, 0.49f);
    EXPECT_GT(a.hip[0] * b.hip[0], -1.0f);
    EXPECT_GT(std::fabs(a.hip[0] - b.hip[0]), 0.5f) << "the legs swing over a stride";
    EXPECT_LT(a.hip[0] * a.hip[1], 0.0f) << "one leg forward, the other back";
}

TEST(Figure, PoseFollowsThePlayersBlendAndTheAnimatorsFlagsByTheTable) {
    const PoseTable poses = test_poses();
    auto e = testing_support::make_engine();
    testing_support::open_scene_text(*e, R"({"objects":[{"name":"S","components":[
        {"type":"AnimationPlayer","initial":"stand","fade":0.5},
        {"type":"Animator"}]}]})");
    e->step_frame();
    auto* player = e->find_object("S")->get_component<platform::AnimationPlayer>();
    auto* animator = e->find_object("S")->get_component<platform::Animator>();
    player->cross_fade("fall");
    for (int i = 0; i < 15; ++i) e->step_frame();  // a quarter of a second into the fade
    ASSERT_EQ(player->weights().size(), 2u);

    FigurePose expected;
    const Pose clip_poses[] = {Pose::idle, Pose::death};
    for (std::size_t i = 0; i < 2; ++i)
        expected.add_scaled(pose_at(clip_poses[i], player->weights()[i].time),
                            player->weights()[i].weight);
    const FigurePose blended = character_pose(player, nullptr, 0.0f, poses);
    EXPECT_NEAR(blended.body_pitch, expected.body_pitch, 1e-5f);
    EXPECT_NEAR(blended.shoulder[0], expected.shoulder[0], 1e-5f);
    EXPECT_LT(blended.body_pitch, 0.0f);
    EXPECT_GT(blended.body_pitch, pose_at(Pose::death, 5.0f).body_pitch);

    // A clip the table lacks stands idle.
    player->cross_fade("wave", 0.0f);
    e->step_frame();
    EXPECT_EQ(character_pose(player, nullptr, 1.0f, poses).hip[0],
              pose_at(Pose::idle, 0.0f).hip[0]);

    // Without clips the animator decides, by the table's flags: "runs" runs, "aims" aims.
    const FigurePose standing = character_pose(nullptr, animator, 0.3f, poses);
    animator->set_bool("corre", true);  // not this table's flag
    EXPECT_EQ(character_pose(nullptr, animator, 0.3f, poses).hip[0], standing.hip[0]);
    animator->set_bool("runs", true);
    const FigurePose running = character_pose(nullptr, animator, 0.3f, poses);
    EXPECT_EQ(running.hip[0], pose_at(Pose::run, 0.3f).hip[0]);
    EXPECT_NE(running.hip[0], standing.hip[0]);
    animator->set_bool("aims", true);
    const FigurePose aiming = character_pose(nullptr, animator, 0.3f, poses);
    EXPECT_GT(aiming.shoulder[1], running.shoulder[1]) << "the arms come up to aim";
    EXPECT_EQ(aiming.hip[0], running.hip[0]) << "aiming leaves the legs running";
}

}  // namespace
}  // namespace render

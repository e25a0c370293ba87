/*
 * Tests the soldier figure in three stages: the joint pose a named clip gives at a time, the parts
 * built from that pose, and the pose picked for a character from its player or its animator.
 * Standing, lying and rolling are judged on the built parts through extent. Running, blending and
 * aiming are judged on the pose's own fields. Only the last test needs an engine, since clip_pose
 * and build_figure work from their arguments alone.
 */
#include "render/figure.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/anim/animation.hpp"
#include "tests/support/fixture.hpp"

namespace render {
namespace {

struct Extent {
    // The range starts inside out, so the first corner measured replaces both ends; with no parts
    // it would stay inverted.
    float min_y = 1e9f, max_y = -1e9f, min_z = 1e9f, max_z = -1e9f;
};

// Bounds of the part centres and their reach, in the figure's space.
Extent extent(const FigurePose& pose) {
    std::vector<FigurePart> parts;
    build_figure(pose, glm::vec3(0.3f, 0.4f, 0.2f), parts);
    Extent e;
    for (const auto& p : parts) {
        // Each part is a unit cube about its own origin until its transform places it, so its
        // eight corners at plus or minus 0.5 give its reach even when it is turned.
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

TEST(Figure, StandsOnItsFeetOneUnitTallAndLiesDownWhenDead) {
    const Extent idle = extent(clip_pose("infantry_combat_idle", 0.0f));
    EXPECT_NEAR(idle.min_y, 0.0f, 0.06f);
    EXPECT_NEAR(idle.max_y, 1.0f, 0.08f);

    const Extent dead = extent(clip_pose("infantry_death_A", 2.0f));
    EXPECT_LT(dead.max_y, 0.35f) << "a dead soldier lies on the ground";
    EXPECT_LT(dead.min_z, -0.6f) << "he falls backward, away from his facing";

    // Mid-roll the soldier is tucked, far lower than standing.
    const Extent rolling = extent(clip_pose("akimbo_combat_roll", 0.45f));
    EXPECT_LT(rolling.max_y - rolling.min_y, 0.8f);
}

TEST(Figure, RunningSwingsTheLegsAndUnknownClipsStandIdle) {
    const FigurePose a = clip_pose("infantry_combat_run", 0.16f);
    const FigurePose b = clip_pose("infantry_combat_run", 0.49f);
    EXPECT_GT(a.hip[0] * b.hip[0], -1.0f);
    EXPECT_GT(std::fabs(a.hip[0] - b.hip[0]), 0.5f) << "the legs swing over a stride";
    // The product is negative only when the two hips have opposite signs.
    EXPECT_LT(a.hip[0] * a.hip[1], 0.0f) << "one leg forward, the other back";

    const FigurePose idle = clip_pose("infantry_combat_idle", 1.0f);
    // Both poses are taken at 1.0, so the fallback must match idle at the same moment, exactly.
    const FigurePose unknown = clip_pose("no_such_clip", 1.0f);
    EXPECT_EQ(idle.hip[0], unknown.hip[0]);
    EXPECT_EQ(idle.shoulder[1], unknown.shoulder[1]);
}

TEST(Figure, PoseFollowsThePlayersBlendAndTheAnimatorsFlags) {
    auto e = testing_support::make_engine();
    testing_support::open_scene_text(*e, R"({"objects":[{"name":"S","components":[
        {"type":"AnimationPlayer","initial":"infantry_combat_idle","fade":0.5},
        {"type":"Animator"}]}]})");
    e->step_frame();
    auto* player = e->find_object("S")->get_component<platform::AnimationPlayer>();
    auto* animator = e->find_object("S")->get_component<platform::Animator>();
    player->cross_fade("infantry_death_A");
    for (int i = 0; i < 15; ++i) e->step_frame();  // a quarter of a second into the fade
    // Half of the 0.5 second fade has run, so both clips must still carry weight; with one left,
    // the sum below would test no blending.
    ASSERT_EQ(player->weights().size(), 2u);

    FigurePose expected;
    for (const auto& w : player->weights())
        expected.add_scaled(clip_pose(w.clip, w.time), w.weight);
    const FigurePose blended = character_pose(player, nullptr, 0.0f);
    EXPECT_NEAR(blended.body_pitch, expected.body_pitch, 1e-5f);
    EXPECT_NEAR(blended.shoulder[0], expected.shoulder[0], 1e-5f);
    EXPECT_LT(blended.body_pitch, 0.0f);
    // The fall pitches the body below zero, so a half-way blend lies between 0 and the pitch late
    // in the death clip.
    EXPECT_GT(blended.body_pitch, clip_pose("infantry_death_A", 5.0f).body_pitch);

    // Without clips the animator decides: "corre" runs, "dispara" aims.
    const FigurePose standing = character_pose(nullptr, animator, 0.3f);
    animator->set_bool("corre", true);
    const FigurePose running = character_pose(nullptr, animator, 0.3f);
    // With no player, the last argument serves as the clip time, so the hips equal the run clip's
    // at 0.3.
    EXPECT_EQ(running.hip[0], clip_pose("infantry_combat_run", 0.3f).hip[0]);
    EXPECT_NE(running.hip[0], standing.hip[0]);
    animator->set_bool("dispara", true);
    const FigurePose aiming = character_pose(nullptr, animator, 0.3f);
    EXPECT_GT(aiming.shoulder[1], running.shoulder[1]) << "the arms come up to aim";
    EXPECT_EQ(aiming.hip[0], running.hip[0]) << "aiming leaves the legs running";
}

}  // namespace
}  // namespace render

#include "game/combat/timed.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::Object;

namespace {

TEST(DestorySelf, LooksOnlyOnEveryTenthFrameOfTheApplication) {
    auto e = make_engine({}, 0.25f);
    open_scene_text(*e, R"({"objects":[]})");
    for (int i = 0; i < 4; ++i) e->step_frame();
    // Opened between frames 4 and 5: its first update is in frame 5.
    open_scene_text(*e, R"({"objects":[{"name":"Smoke","components":[{"type":"DestorySelf"}]}]})");
    auto* timer = e->find_object("Smoke")->get_component<game::DestorySelf>();
    EXPECT_EQ(timer->dtime, 2.0f);
    while (e->frame_count() < 13) e->step_frame();
    EXPECT_EQ(timer->dtime, -0.25f);  // run out, but 13 to 19 are not multiples of 10
    while (e->frame_count() < 19) {
        e->step_frame();
        ASSERT_NE(e->find_object("Smoke"), nullptr) << "frame " << e->frame_count();
    }
    e->step_frame();
    EXPECT_EQ(e->frame_count(), 20u);
    EXPECT_EQ(e->find_object("Smoke"), nullptr);
}

TEST(DestorySelf, RemovalFrameForEachStartingCountdownAndClock) {
    struct Case {
        float dtime;
        float dt_first_ten;        // frame length of frames 1 to 10
        float dt_after;            // and from frame 11 on
        std::uint64_t removed_in;  // 0: still there after frame 40
    };
    const Case cases[] = {
        {-1.0f, 0.25f, 0.25f, 10},
        {0.0f, 0.25f, 0.25f, 10},   // one positive frame takes it below zero
        {0.0f, 0.0f, 0.25f, 20},    // exactly 0 in frame 10 has not run out
        {2.0f, 0.0f, 0.0f, 0},      // a paused clock never runs it down
        {0.5f, 0.25f, 0.25f, 10},   // below zero after frame 3
        {2.0f, 0.25f, 0.25f, 10},   // 2 - 9 * 0.25 < 0 by frame 9
        {2.25f, 0.25f, 0.25f, 10},  // drops below zero in frame 10 itself
        {2.5f, 0.25f, 0.25f, 20},   // exactly 0 in frame 10
    };
    for (const Case& c : cases) {
        auto e = make_engine({}, c.dt_first_ten);
        open_scene_text(
            *e, R"({"objects":[{"name":"Smoke","components":[{"type":"DestorySelf","dtime":)" +
                    std::to_string(c.dtime) + "}]}]}");
        std::uint64_t removed_in = 0;
        while (e->frame_count() < 40 && !removed_in) {
            if (e->frame_count() == 10) e->set_frame_seconds(c.dt_after);
            e->step_frame();
            if (!e->find_object("Smoke")) removed_in = e->frame_count();
        }
        EXPECT_EQ(removed_in, c.removed_in) << "dtime " << c.dtime << ", dt " << c.dt_first_ten;
    }
}

TEST(SelfDestruct, RemovesItsObjectTheGivenTimeAfterStartUp) {
    struct Case {
        float seconds;
        std::uint64_t removed_in;
    };
    // 0.25 s frames; started in frame 1 (at 0.25 s): 0 s removes it at the end of frame 1,
    // the default 4 s at the end of frame 17.
    for (const Case c : {Case{0.0f, 1}, Case{4.0f, 17}, Case{1.0f, 5}}) {
        auto e = make_engine({}, 0.25f);
        std::string component = R"({"type":"SelfDestruct"})";
        if (c.seconds != 4.0f)
            component =
                R"({"type":"SelfDestruct","selfdestruct_in":)" + std::to_string(c.seconds) + "}";
        open_scene_text(*e, R"({"objects":[{"name":"Flash","components":[)" + component + "]}]}");
        std::uint64_t removed_in = 0;
        while (e->frame_count() < 40 && !removed_in) {
            e->step_frame();
            // Read once at start: a later change does nothing.
            if (Object* o = e->find_object("Flash"))
                o->get_component<game::SelfDestruct>()->selfdestruct_in = 100.0f;
            else
                removed_in = e->frame_count();
        }
        EXPECT_EQ(removed_in, c.removed_in) << c.seconds;
    }
}

TEST(Rotator, TurnsAboutItsOwnXThenItsOwnY) {
    struct Case {
        float right_speed, up_speed;
        platform::Vec3 forward, up;  // after one frame of 1 s, placed unturned
    };
    // A quarter turn about x takes the forward +z down to -y and the up to +z; the quarter
    // turn about the new own y (world +z) then swings the forward to +x. The other order
    // would end with the forward at -y and the up at +x.
    const Case cases[] = {
        {90, 90, {1, 0, 0}, {0, 0, 1}},  {90, 0, {0, -1, 0}, {0, 0, 1}},
        {0, 90, {1, 0, 0}, {0, 1, 0}},   {-90, 0, {0, 1, 0}, {0, 0, -1}},
        {0, -90, {-1, 0, 0}, {0, 1, 0}}, {0, 0, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        auto e = make_engine({}, 1.0f);
        open_scene_text(
            *e, R"({"objects":[{"name":"Coin","components":[{"type":"Rotator","rightSpeed":)" +
                    std::to_string(c.right_speed) + R"(,"upSpeed":)" + std::to_string(c.up_speed) +
                    "}]}]}");
        e->step_frame();
        const Object* coin = e->find_object("Coin");
        EXPECT_NEAR(glm::length(coin->forward() - c.forward), 0.0f, 1e-5f)
            << c.right_speed << "," << c.up_speed;
        EXPECT_NEAR(glm::length(coin->up() - c.up), 0.0f, 1e-5f)
            << c.right_speed << "," << c.up_speed;
    }
}

TEST(Rotator, DefaultsTurnTenDegreesPerSecondAboutEachAxis) {
    auto e = make_engine({}, 0.5f);
    open_scene_text(
        *e,
        R"({"objects":[{"name":"Coin","rotation":[0,90,0],"components":[{"type":"Rotator"}]}]})");
    Object* coin = e->find_object("Coin");
    const platform::Quat placed = coin->world_rotation();
    e->step_frame();
    const platform::Quat expected = placed *
                                    platform::angle_axis_degrees(5.0f, platform::kWorldRight) *
                                    platform::angle_axis_degrees(5.0f, platform::kWorldUp);
    EXPECT_NEAR(std::fabs(glm::dot(coin->world_rotation(), expected)), 1.0f, 1e-6f);
    // With upSpeed 0 only the own x axis turns: the object's right stays where it was.
    coin->get_component<game::Rotator>()->upSpeed = 0.0f;
    const platform::Vec3 right = coin->right();
    e->step_frame();
    EXPECT_NEAR(glm::length(coin->right() - right), 0.0f, 1e-6f);
    EXPECT_GT(glm::length(coin->forward() - platform::rotate(expected, platform::kWorldForward)),
              0.05f);
}

}  // namespace

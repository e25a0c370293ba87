/*
 * Drives a turret scene frame by frame with scripted stick input and checks which way the turret
 * faces in the recorded frames. The aiming tests compare its forward and up axes with the
 * direction of the stick. The guard tests take one part out of the scene and expect no turning, or
 * no control swap. Tests that need a swap move the trigger object onto the turret, because the
 * turret itself stays where it was placed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/player/GiraArma.hpp"
#include "game/registry.hpp"
#include "tests/game/player/soldier_level.hpp"

using namespace soldier_test;
using platform::Vec3;

namespace {

// atan2 looks at both signs, so opposite directions stay distinct: (0.6, 0.8) gives 53.13, while
// (-0.6, -0.8) gives -126.87 and not 53.13 again.
double degrees_above_x(Vec3 v) {
    return std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) * 180.0 /
           std::numbers::pi;
}

TEST(GiraArmaAim, LooksAlongTheStickWithUpTowardWorldUp) {
    struct Case {
        float x, y;
        Vec3 forward;
        double angle;  // of the forward axis above +x, in the x-y plane
    };
    const std::vector<Case> cases = {
        {1.0f, 0.0f, Vec3(1, 0, 0), 0.0},
        {-1.0f, 0.0f, Vec3(-1, 0, 0), 180.0},
        {0.6f, 0.8f, Vec3(0.6f, 0.8f, 0), 53.13},
        {-0.6f, -0.8f, Vec3(-0.6f, -0.8f, 0), -126.87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Level level(turret_scene(), stick(1, c.x, c.y));
        level.run(1);
        const Vec3 forward = level.frame(1).forward("Turret");
        const Vec3 up = level.frame(1).up("Turret");
        EXPECT_NEAR(forward.x, c.forward.x, 1e-5f);
        EXPECT_NEAR(forward.y, c.forward.y, 1e-5f);
        EXPECT_NEAR(forward.z, 0.0f, 1e-6f);
        EXPECT_NEAR(degrees_above_x(forward), c.angle, 0.005);
        // Up is world up, tilted only as far as the forward axis demands.
        EXPECT_NEAR(up.z, 0.0f, 1e-6f);
        // Being perpendicular to forward is not enough: an up axis pointing at the ground would
        // pass that check as well, so its sign is tested too.
        EXPECT_GE(up.y, 0.0f);
        EXPECT_NEAR(glm::dot(up, forward), 0.0f, 1e-6f);
        // It never moves.
        EXPECT_EQ(level.frame(1).position("Turret"), Vec3(0, 2, 0));
    }
}

TEST(GiraArmaAim, StraightUpPointsTheForwardAxisUp) {
    Level level(turret_scene(), stick(1, 0.0f, 1.0f));
    level.run(1);
    const Vec3 forward = level.frame(1).forward("Turret");
    EXPECT_NEAR(forward.y, 1.0f, 1e-6f);
}

TEST(GiraArmaAim, AReleasedStickKeepsTheLastAim) {
    Level level(turret_scene(), stick(1, 0.6f, 0.8f) + release(5));
    level.run(20);
    // Frame 4 is the last one with the stick held. The frames after it must match it exactly, so
    // even a slow drift back would fail.
    const Vec3 aimed = level.frame(4).forward("Turret");
    EXPECT_NEAR(degrees_above_x(aimed), 53.13, 0.005);
    for (std::size_t n = 5; n <= 20; ++n) EXPECT_EQ(level.frame(n).forward("Turret"), aimed);
}

TEST(GiraArmaAim, TheTurnIsWholeInOneFrameWhateverTheFrameTime) {
    // A frame time of 0 must still give the full half turn, which rules out a turn scaled by
    // elapsed time.
    for (const float dt : {0.0f, 1.0f / 240.0f, 0.5f}) {
        SCOPED_TRACE(dt);
        Level level(turret_scene(), stick(1, -1.0f, 0.0f), dt);
        level.run(1);
        EXPECT_NEAR(level.frame(1).forward("Turret").x, -1.0f, 1e-6f);
    }
}

TEST(GiraArmaGuard, WithoutAControlOrTheMoverItNeverTurns) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
    };
    const std::vector<Case> cases = {
        {"no CharacterMover", [](json& s) { remove_component(s, "Turret", "CharacterMover"); }},
        {"no ButtonA", [](json& s) { remove_control(s, "ButtonA"); }},
        {"no ButtonB", [](json& s) { remove_control(s, "ButtonB"); }},
        {"no touchControls",
         [](json& s) { component(s, "Turret", "GiraArma").erase("touchControls"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = turret_scene();
        c.edit(scene);
        // This stick would turn the turret by about 53 degrees if the guard let it through, so a
        // forward axis still on +x shows that the whole step was skipped.
        Level level(scene, stick(1, 0.6f, 0.8f));
        level.run(10);
        for (const Frame& f : level.frames()) {
            const Vec3 forward = f.forward("Turret");  // as placed: facing +x
            EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
            EXPECT_NEAR(forward.y, 0.0f, 1e-6f);
            EXPECT_TRUE(f.events("log").empty());
        }
    }
}

TEST(GiraArmaGuard, AMissingRightStickOnlyStopsTheSwap) {
    json scene = turret_scene();
    remove_control(scene, "RightThumbStick");
    Level level(scene, stick(1, -1.0f, 0.0f));
    // The trigger sits on the turret from the first frame, so a swap is due while the turret also
    // has to aim.
    level.engine().find_object("SwapTrigger")->set_world_position(Vec3(0, 2, 0));
    level.run(3);
    EXPECT_NEAR(level.frame(3).forward("Turret").x, -1.0f, 1e-6f);
    EXPECT_FALSE(level.hud().find_button("ButtonA")->hidden());
    EXPECT_FALSE(level.hud().find_button("ButtonB")->hidden());
}

TEST(GiraArmaSwap, EnteringATriggerSwapsTheControlsLikeTheSoldier) {
    Level level(turret_scene());
    auto& hud = level.hud();
    platform::Object& trigger = *level.engine().find_object("SwapTrigger");
    level.run(2);
    trigger.set_world_position(Vec3(0, 2, 0));  // onto the turret
    level.run(2);
    EXPECT_TRUE(hud.find_button("ButtonA")->hidden());
    EXPECT_TRUE(hud.find_button("ButtonB")->hidden());
    EXPECT_FALSE(hud.find_thumbstick("RightThumbStick")->hidden());
    EXPECT_TRUE(hud.find_thumbstick("RightThumbStick")->user_interaction());
    // Moving the trigger away for two frames ends the overlap, so putting it back counts as a new
    // entry. The second entry undoes the first swap.
    trigger.set_world_position(Vec3(50, 2, 0));
    level.run(2);
    trigger.set_world_position(Vec3(0, 2, 0));
    level.run(2);
    EXPECT_FALSE(hud.find_button("ButtonA")->hidden());
    EXPECT_FALSE(hud.find_button("ButtonB")->hidden());
    EXPECT_TRUE(hud.find_thumbstick("RightThumbStick")->hidden());
    EXPECT_FALSE(hud.find_thumbstick("RightThumbStick")->user_interaction());
}

TEST(GiraArmaState, ItTouchesNoClassWideField) {
    Level level(turret_scene(), stick(1, 0.6f, 0.8f));
    level.run(5);
    Level untouched(turret_scene());
    untouched.run(1);
    // Compares the whole recorded state after five aimed frames with that of a level that had no
    // input, so a change to any recorded field shows up.
    EXPECT_EQ(level.frame(5).line["state"], untouched.frame(1).line["state"]);
}

}  // namespace

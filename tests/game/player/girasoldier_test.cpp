/*
 * Plays scripted touch input through a small level and checks what the soldier did in the recorded
 * frames: position, facing, clips, shots, log lines, published state and scene loads. Most tests
 * edit the scene as JSON, build a level from it with the input, set class-wide fields such as the
 * chosen weapon if needed, and only then run frames. Frames are numbered from 1, and 64 of them
 * make exactly one second, so the expected frame numbers follow from the soldier's timers. Some
 * tests also touch the live engine directly, to switch him off, remove him or press a hidden
 * button.
 */
#include "game/player/girasoldier.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "game/registry.hpp"
#include "platform/physics/physics.hpp"
#include "tests/game/player/soldier_level.hpp"

using namespace soldier_test;
using game::girasoldier;
using platform::Vec3;

namespace {

constexpr float kStep = 5.0f * kDt;  // default speed, full stick travel, one frame

// Stick fractions whose direction reads exactly (.., 0.4f) and (.., -0.4f): the driver turns
// fractions into pixels in single precision, so 0.4 itself lands a little off.
constexpr float kSteepX = 0.916469f;
constexpr float kSteepY = 0.39998f;

// Collects the names of the raised flags as a set, so one comparison catches both a missing flag
// and one raised too early. The suffix is 7 characters long, so the size check demands a name in
// front of it.
std::set<std::string> active_flags(const Frame& f) {
    std::set<std::string> out;
    for (const auto& [name, value] : f.line["state"].items())
        if (name.size() > 7 && name.ends_with(".activa") && value.get<bool>()) out.insert(name);
    return out;
}

// Compares each component on its own, so a failure shows which axis is off. The label tells the
// frames of a loop apart.
void expect_vec_near(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---------------------------------------------------------------------------------------
// Log line and guard

TEST(SoldierLog, OneLineEveryFrameWithTheFirstTwoHitMarkers) {
    struct Case {
        bool maquina1, maquina2;
        const char* line;
    };
    for (const Case c : {Case{false, false, "maquina1Falsemaquina2False"},
                         Case{true, false, "maquina1Truemaquina2False"},
                         Case{false, true, "maquina1Falsemaquina2True"},
                         Case{true, true, "maquina1Truemaquina2True"}}) {
        // Inside its own initializer the name already means the variable being declared, so the
        // function that builds the scene has to be reached through the global scope.
        Level level(::level());
        // Set after the level is built and before its first frame, so the log line of frame 1
        // already has to show these values.
        girasoldier::maquina1 = c.maquina1;
        girasoldier::maquina2 = c.maquina2;
        girasoldier::maquina3 = true;  // not part of the line
        level.run(3);
        for (const Frame& f : level.frames()) {
            const auto logs = f.events("log");
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0]["line"], c.line);
        }
        // Written before anything else of the soldier's step: frame 1 also fades to idle.
        const json& events = level.frame(1).line["events"];
        // Stops the test here if there are too few events, since the next check reads the first
        // one by index.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[0]["type"], "log");
        EXPECT_EQ(level.frame(1).clips(), std::vector<std::string>{"infantry_combat_idle"});
    }
}

TEST(SoldierGuard, WithoutAControlOrTheMoverHeOnlyLogs) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        // Whether a control named exactly ButtonB is left in the scene. Without one no press is
        // scripted, as there is nothing to press.
        bool has_b;
    };
    const std::vector<Case> cases = {
        {"no ButtonB", [](json& s) { remove_control(s, "ButtonB"); }, false},
        {"no ButtonA", [](json& s) { remove_control(s, "ButtonA"); }, true},
        {"no LeftThumbStick", [](json& s) { remove_control(s, "LeftThumbStick"); }, true},
        {"no touchControls", [](json& s) { soldier(s).erase("touchControls"); }, true},
        {"no CharacterMover", [](json& s) { remove_component(s, "Soldier", "CharacterMover"); },
         true},
        {"ButtonB named in another case",
         [](json& s) { component(s, "HUD", "TouchControls")["controls"][3]["name"] = "buttonB"; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = level();
        c.edit(scene);
        // A guard that stops only part of the step would show here: gravity would lower him from y
        // = 3, and the published x would become 60 instead of staying 0.
        place(scene, "Soldier", 60.0f, 3.0f);  // in the air, past four thresholds
        Level level(scene, c.has_b ? button(1, "ButtonB", true) : "");
        level.run(40);
        for (const Frame& f : level.frames()) {
            ASSERT_EQ(f.events("log").size(), 1u);
            EXPECT_EQ(f.events("log")[0]["line"], "maquina1Falsemaquina2False");
            EXPECT_TRUE(f.spawned().empty());
            EXPECT_TRUE(f.clips().empty());
            EXPECT_EQ(f.state("girasoldier.x"), 0.0);
            EXPECT_TRUE(active_flags(f).empty());
            EXPECT_EQ(f.position("Soldier"), Vec3(60.0f, 3.0f, 0.0f));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Publishing and waking the enemies

TEST(SoldierActivation, ThresholdsAreStrictAndAppliedInTheFirstFrame) {
    const std::set<std::string> none;
    const std::set<std::string> beyond_100 = {"enemy1.activa", "enemy2.activa", "enemy3.activa",
                                              "enemy4.activa", "enemy5.activa", "Denemy2.activa",
                                              "Denemy4.activa"};
    // Taken from the registry of class-wide fields and not typed out. enemy10 is left out because
    // even the farthest position in this test does not raise its flag.
    std::set<std::string> all_but_enemy10;
    for (const auto& e : game::class_wide_state().entries())
        if (e.name.ends_with(".activa") && e.name != "enemy10.activa")
            all_but_enemy10.insert(e.name);
    // The expected set comes from the same registry as the recorded state, so a flag added or lost
    // there would slip through the comparisons. The fixed count makes such a change visible.
    ASSERT_EQ(all_but_enemy10.size(), 17u);

    struct Case {
        float x;
        std::set<std::string> expected;
    };
    // Rows go from left to right, and each set contains the one before it. The pairs around a
    // threshold show that it is strict: -20 raises nothing but -19.99 raises enemy1, and 25.0
    // lacks Denemy4 while 25.5 has it.
    const std::vector<Case> cases = {
        {-20.0f, none},
        {-19.99f, {"enemy1.activa"}},
        {-15.0f, {"enemy1.activa"}},
        {-10.0f, {"enemy1.activa", "enemy3.activa"}},
        {25.0f, {"enemy1.activa", "enemy3.activa", "enemy4.activa"}},
        {25.5f, {"enemy1.activa", "enemy3.activa", "enemy4.activa", "Denemy4.activa"}},
        {100.5f, beyond_100},
        {205.0f,
         [&] {
             auto s = beyond_100;
             s.insert({"enemy6.activa", "enemy7.activa"});
             return s;
         }()},
        {205.5f,
         [&] {
             auto s = beyond_100;
             s.insert({"enemy6.activa", "enemy7.activa", "cañon.activa", "cañon2.activa",
                       "canon3.activa"});
             return s;
         }()},
        {300.0f,
         [&] {
             // At exactly 300 the four flags erased below are still down; at 300.5 they are up.
             // Building the set by erasing keeps the two rows in step.
             auto s = all_but_enemy10;
             for (const char* n :
                  {"Denemy5.activa", "Denemy6.activa", "Denemy7.activa", "Denemy8.activa"})
                 s.erase(n);
             return s;
         }()},
        {300.5f, all_but_enemy10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        json scene = level();
        place(scene, "Soldier", c.x, 0.0f);
        Level level(scene);
        level.run(1);
        EXPECT_EQ(level.frame(1).state("girasoldier.x").get<float>(), c.x);
        EXPECT_EQ(active_flags(level.frame(1)), c.expected);
    }
}

TEST(SoldierActivation, AFlagStaysRaisedWhenHeGoesBack) {
    json scene = level();
    place(scene, "Soldier", -19.99f, 0.0f);
    // He starts just past the first threshold and walks left at 5/64 of a unit a frame, which
    // takes him about 1.5 units back over it by frame 20.
    Level level(scene, stick(1, -1.0f, 0.0f));
    level.run(20);
    EXPECT_LT(level.frame(20).state("girasoldier.x").get<float>(), -20.5f);
    EXPECT_TRUE(level.frame(20).state("enemy1.activa").get<bool>());
}

TEST(SoldierPublish, XAndYAreHisPositionAtTheStartOfHisStep) {
    json scene = level();
    place(scene, "Soldier", 2.0f, 1.5f);  // falls, then walks
    Level level(scene, stick(1, 1.0f, 0.0f));
    level.run(60);
    EXPECT_EQ(level.frame(1).state("girasoldier.x").get<float>(), 2.0f);
    EXPECT_EQ(level.frame(1).state("girasoldier.y").get<float>(), 1.5f);
    for (std::size_t n = 2; n <= 60; ++n) {
        // The position recorded at the end of one frame is what the next frame publishes, so
        // readers of these fields see him where he was before he moved. The comparison is exact
        // because the same float is passed on without further arithmetic.
        const Vec3 before = level.frame(n - 1).position("Soldier");
        EXPECT_EQ(level.frame(n).state("girasoldier.x").get<float>(), before.x) << n;
        EXPECT_EQ(level.frame(n).state("girasoldier.y").get<float>(), before.y) << n;
    }
}

// ---------------------------------------------------------------------------------------
// Steering, facing, the steep-stick hold

TEST(SoldierSteering, GroundSpeedIsStickTimesSpeedTimesMagnitude) {
    struct Case {
        float stick_x;
        // Left empty, the scene keeps its own speed, and the expected value below falls back to 5.
        std::optional<float> speed;  // scene value; default 5
    };
    for (const Case c : {Case{-1.0f, {}}, Case{1.0f, {}}, Case{0.5f, {}}, Case{-0.8f, 8.0f}}) {
        SCOPED_TRACE(c.stick_x);
        json scene = level();
        if (c.speed) soldier(scene)["speed"] = *c.speed;
        Level level(scene, stick(1, c.stick_x, 0.0f));
        level.run(30);
        const platform::Thumbstick& s = *level.hud().find_thumbstick("LeftThumbStick");
        const float direction = s.direction().x;  // the sign of the stick: a unit vector
        ASSERT_EQ(std::fabs(direction), 1.0f);
        // Taken from what the stick really reads, since the scripted fraction passes through
        // pixels first. For -0.8 at speed 8 this is about -1 * 8 * 0.8 / 64, or -0.1 units a
        // frame.
        const float expected = direction * c.speed.value_or(5.0f) * s.magnitude() * kDt;
        // From the second frame on he stands on the ground.
        for (std::size_t n = 3; n <= 30; ++n) {
            const float dx =
                level.frame(n).position("Soldier").x - level.frame(n - 1).position("Soldier").x;
            EXPECT_NEAR(dx, expected, 1e-5f) << "frame " << n;
            EXPECT_NEAR(level.frame(n).position("Soldier").y, 0.0f, 0.05f) << "frame " << n;
        }
    }
}

TEST(SoldierFacing, TurnsOnceEachTimeTheStickChangesSide) {
    // Left in frames 1 to 30, right from 31, right with a slight upward tilt from 61, left and a
    // little down from 71. The last one reads about -0.37 vertically, still inside the 0.4 band,
    // so none of these holds him still.
    const std::string input = stick(1, -1.0f, 0.0f) + stick(31, 1.0f, 0.0f) +
                              stick(61, 1.0f, 0.2f) + stick(71, -0.5f, -0.2f);
    Level level(::level(), input);
    level.run(90);
    const Vec3 plus_x(1, 0, 0), minus_x(-1, 0, 0);
    for (std::size_t n = 1; n <= 90; ++n) {
        // Frames 61 to 70 count as facing +x: the tilt of the stick must not turn or tip him,
        // which the check of his up axis confirms as well.
        const Vec3 expected = (n <= 30 || n > 70) ? minus_x : plus_x;
        expect_vec_near(level.frame(n).forward("Soldier"), expected, 1e-6f,
                        "frame " + std::to_string(n));
        expect_vec_near(level.frame(n).up("Soldier"), Vec3(0, 1, 0), 1e-6f,
                        "frame " + std::to_string(n));
    }
    EXPECT_LT(level.frame(30).position("Soldier").x, -2.0f);
    EXPECT_GT(level.frame(60).position("Soldier").x, level.frame(31).position("Soldier").x);
}

TEST(SoldierFacing, RunClipFollowsThePreviousFramesHold) {
    // Frame 1 still sees `detenido` from creation (held), so the run clip starts in frame 2.
    // He is touching the stick, so the idle clip is not asked for.
    for (const float x : {1.0f, -1.0f}) {
        SCOPED_TRACE(x);
        Level level(::level(), stick(1, x, 0.0f));
        level.run(10);
        EXPECT_TRUE(level.frame(1).clips().empty());
        EXPECT_EQ(level.frame(2).clips(), std::vector<std::string>{"infantry_combat_run"});
    }
}

TEST(SoldierHold, ASteepStickHoldsHimStillButHeStillTurns) {
    struct Case {
        const char* what;
        float x, y;
        // Compared only in the rows where he is held. The moving rows leave it at 0.
        float expected_dy;  // what the stick reads
        bool moves;
    };
    // A reading of 0.4f in either direction already holds him. The stick (0.92, 0.39) has a length
    // of about 0.9992 and so reads about 0.390, just small enough to let him go.
    const std::vector<Case> cases = {
        {"exactly 0.4f up", kSteepX, kSteepY, 0.4f, false},
        {"exactly -0.4f down", kSteepX, -kSteepY, -0.4f, false},
        {"exactly 0.4f up, facing -x", -kSteepX, kSteepY, 0.4f, false},
        {"straight up", 0.0f, 1.0f, 1.0f, false},
        {"just inside the band", 0.92f, 0.39f, 0.0f, true},
        {"just inside the band, down", 0.92f, -0.39f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = level();
        place(scene, "Soldier", 0.0f, 2.0f);  // in the air: holding also stops his fall
        Level level(scene, stick(1, c.x, c.y));
        level.run(40);
        const platform::Thumbstick& s = *level.hud().find_thumbstick("LeftThumbStick");
        if (!c.moves) {
            // Exact on purpose: if rounding moved the reading off 0.4f, the row would still pass
            // or fail for some other value and no longer test the edge of the band.
            ASSERT_EQ(s.direction().y, c.expected_dy);
            for (const Frame& f : level.frames())
                EXPECT_EQ(f.position("Soldier"), Vec3(0.0f, 2.0f, 0.0f));
        } else {
            // Forty frames of gravity add up to about 1.96 units, so a free soldier ends far below
            // this limit while a held one would still be at 2.
            EXPECT_LT(level.frame(40).position("Soldier").y, 1.9f);  // falling
        }
        // Straight up has no sideways part, so he keeps the +x facing he was created with.
        const float facing = c.x < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(level.frame(40).forward("Soldier").x, facing, 1e-6f);
    }
}

TEST(SoldierHold, HangingInTheAirTheFallAddsUpUntilTheStickComesBack) {
    json scene = level();
    place(scene, "Soldier", 0.0f, 3.0f);
    // While he is held, each frame still adds gravity to his falling speed, but the speed moves
    // him nowhere. Frame 21 is the first to apply it.
    const int hang = 20;
    Level level(scene, stick(1, 0.0f, 1.0f) + release(hang + 1));
    level.run(hang + 1);
    EXPECT_EQ(level.frame(hang).position("Soldier"), Vec3(0.0f, 3.0f, 0.0f));
    // The released stick is inside the band: he falls with the speed of 21 frames of gravity.
    const float drop = level.frame(hang + 1).position("Soldier").y - 3.0f;
    // 21 frames of gravity, applied for one frame: 21 * 9.81 / 64 / 64, a drop of about 0.050. If
    // the hold had cleared the speed, it would be only about 0.0024.
    EXPECT_NEAR(drop, -(hang + 1) * 9.81f * kDt * kDt, 1e-5f);
    // The idle clip played while he was held (not jumping).
    EXPECT_EQ(level.clip_frames("infantry_combat_idle").front(), 1u);
}

TEST(SoldierHold, AReleasedStickLeavesOnlyGravity) {
    json scene = level();
    place(scene, "Soldier", 0.0f, 3.0f);
    Level level(scene);
    level.run(3);
    // Gravity is added before the move, so the first frame already drops him by 9.81 / 64 / 64,
    // about 0.0024, and the second by twice that.
    EXPECT_NEAR(level.frame(1).position("Soldier").y - 3.0f, -9.81f * kDt * kDt, 1e-6f);
    EXPECT_NEAR(level.frame(2).position("Soldier").y - level.frame(1).position("Soldier").y,
                -2.0f * 9.81f * kDt * kDt, 1e-6f);
    EXPECT_EQ(level.frame(3).position("Soldier").x, 0.0f);
}

TEST(SoldierStickEvents, TheIdleClipWaitsForTheTouchToEnd) {
    // Held at the centre the stick reads zero, but the touch still counts as running.
    const std::string input = stick(1, 1.0f, 0.0f) + stick(11, 0.0f, 0.0f) + release(21);
    Level level(::level(), input);
    level.run(30);
    // One entry each: a clip is asked for when his state changes, not again in every frame that he
    // keeps walking or standing.
    EXPECT_EQ(level.clip_frames("infantry_combat_run"), std::vector<std::size_t>{2});
    EXPECT_EQ(level.clip_frames("infantry_combat_idle"), std::vector<std::size_t>{21});
}

TEST(SoldierStickEvents, SubscribedFromEnableToDisable) {
    Level level(::level());
    level.run(1);
    platform::Engine& e = level.engine();
    platform::Object& soldier_object = *e.find_object("Soldier");
    const auto& soldier = *soldier_object.get_component<girasoldier>();
    const platform::Thumbstick& s = *level.hud().find_thumbstick("LeftThumbStick");
    const platform::Rect r =
        s.screen_rect(e.screen_width(), e.screen_height(), e.pixels_per_unit());
    // Queued input is handled by the next frame, so each phase is followed by a step before the
    // test looks at the soldier.
    auto touch = [&](platform::PointerPhase phase) {
        e.input().queue_pointer({7, phase, r.center_x(), r.center_y()});
        e.step_frame();
    };
    soldier_object.set_active(false);
    touch(platform::PointerPhase::down);
    EXPECT_FALSE(soldier.corriendo);
    // Lift the finger while he is still inactive, so that the next press is a new touch and not
    // the rest of the one he missed.
    touch(platform::PointerPhase::up);
    soldier_object.set_active(true);
    touch(platform::PointerPhase::down);
    EXPECT_TRUE(soldier.corriendo);
    touch(platform::PointerPhase::up);
    EXPECT_FALSE(soldier.corriendo);
}

TEST(SoldierStickEvents, ARemovedSoldierHearsNoMoreStickEvents) {
    Level level(::level());
    level.run(1);
    platform::Engine& e = level.engine();
    e.remove(*e.find_object("Soldier"));
    // Let a whole frame pass between the removal and the touch, so the touch comes to an engine
    // that no longer has him.
    e.step_frame();
    // His handlers are gone with him: a touch now must not reach the released soldier.
    const platform::Thumbstick& s = *level.hud().find_thumbstick("LeftThumbStick");
    const platform::Rect r =
        s.screen_rect(e.screen_width(), e.screen_height(), e.pixels_per_unit());
    e.input().queue_pointer({7, platform::PointerPhase::down, r.center_x(), r.center_y()});
    e.step_frame();
    // Send the release as well as the press, because he reacts to both: one sets `corriendo` and
    // the other clears it.
    e.input().queue_pointer({7, platform::PointerPhase::up, r.center_x(), r.center_y()});
    e.step_frame();
    EXPECT_EQ(e.find_object("Soldier"), nullptr);
}

// ---------------------------------------------------------------------------------------
// Jumping and the roll clip

TEST(SoldierJump, TheRollPlaysOncePerJumpPeriodNotOncePerJump) {
    Level level(::level(), button(1, "ButtonA", true));
    const auto& soldier = *level.engine().find_object("Soldier")->get_component<girasoldier>();
    std::vector<bool> rolled;  // `salt` after each frame
    // Step one frame at a time, because `salt` is read from the live component and its value after
    // each frame is needed below.
    for (int n = 0; n < 200; ++n) {
        level.run(1);
        rolled.push_back(soldier.salt);
    }
    std::vector<std::size_t> takeoffs;
    float previous_dy = 0.0f;
    for (std::size_t n = 2; n <= 200; ++n) {
        const float dy =
            level.frame(n).position("Soldier").y - level.frame(n - 1).position("Soldier").y;
        // A takeoff is the frame where he starts to rise after resting or falling. While he keeps
        // rising the previous change is positive too, so each jump is counted once.
        if (dy > 0.0f && previous_dy <= 0.0f) takeoffs.push_back(n);
        previous_dy = dy;
    }
    // Standing on the ground from his first move, he jumps in frame 2, and again every time
    // he lands while A is held.
    ASSERT_GE(takeoffs.size(), 3u);
    EXPECT_EQ(takeoffs[0], 2u);
    // The first frame of a jump moves him twice: at the jump speed, then at that speed less
    // one frame of gravity.
    EXPECT_NEAR(level.frame(2).position("Soldier").y - level.frame(1).position("Soldier").y,
                4.0f * kDt + (4.0f - 9.81f * kDt) * kDt, 1e-5f);

    // The period runs from frame 3 (roll) until more than 1 s has been added up: 64 frames
    // make exactly 1 s, so it ends in frame 67, in the air; the next landing starts another.
    const std::size_t second_jump = takeoffs[1];
    // Leaving at speed 4 against a gravity of 9.81 keeps him up for about 0.8 s, some 52 frames,
    // so he lands and jumps again well before frame 67.
    EXPECT_LT(second_jump, 67u);  // a jump within the first period: no roll of its own
    std::size_t next_period = 0;
    for (std::size_t t : takeoffs)
        if (t > 67) {
            // Only the first takeoff after the end of the period matters, since it starts the next
            // one. Later jumps fall inside that period or after it.
            next_period = t;
            break;
        }
    // Frame numbers start at 1, so 0 can only mean that no such takeoff was found.
    ASSERT_NE(next_period, 0u);
    EXPECT_EQ(level.clip_frames("akimbo_combat_roll"),
              (std::vector<std::size_t>{3, next_period + 1}));
    // A jump within a period does not make the roll due again.
    for (std::size_t n = 3; n < 67; ++n) EXPECT_TRUE(rolled[n - 1]) << "frame " << n;
    // Each period lasts 65 frames from the jump that began it, landed or not.
    ASSERT_LE(next_period + 65, 200u);
    // The first period follows the same rule: takeoff in frame 2, idle again in 2 + 65 = 67. The
    // entry for frame 1 is the idle clip he starts with.
    EXPECT_EQ(level.clip_frames("infantry_combat_idle"),
              (std::vector<std::size_t>{1, 67, next_period + 65}));
}

TEST(SoldierJump, JumpSpeedAndGravityComeFromTheScene) {
    json scene = level();
    // Both values differ from the ones the previous test relies on, 4 and 9.81. The first jump
    // frame should now lift him by 8/64 + (8 - 2/64)/64, about 0.25 units, twice as far as before.
    soldier(scene)["jumpSpeed"] = 8.0f;
    soldier(scene)["gravity"] = 2.0f;
    Level level(scene, button(1, "ButtonA", true));
    level.run(2);
    EXPECT_NEAR(level.frame(2).position("Soldier").y - level.frame(1).position("Soldier").y,
                8.0f * kDt + (8.0f - 2.0f * kDt) * kDt, 1e-5f);
}

// ---------------------------------------------------------------------------------------
// Weapons and shots

TEST(SoldierFire, CadenceWhileBIsHeld) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::size_t> shots;
    };
    // 32 frames make exactly 0.5 s; the cooldown ends in the first frame beyond it, which is
    // 33 frames after the shot.
    const std::vector<Case> cases = {
        {"held", button(1, "ButtonB", true), {1, 34, 67, 100}},
        {"pressed again within the cooldown",
         button(1, "ButtonB", true) + button(5, "ButtonB", false) + button(20, "ButtonB", true) +
             button(45, "ButtonB", false),
         {1, 34}},
        {"pressed again after the cooldown",
         button(1, "ButtonB", true) + button(5, "ButtonB", false) + button(40, "ButtonB", true) +
             button(41, "ButtonB", false),
         {1, 40}},
        {"not pressed", "", {}},
    };
    // Shots while B is held are 33 frames apart, so the fourth lands in the last frame run. A
    // press during the cooldown is not lost if B stays down: the one from frame 20 fires in frame
    // 34, as soon as the cooldown is over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level(::level(), c.input);
        level.run(100);
        EXPECT_EQ(level.spawn_frames("LightningBall(Clone)"), c.shots);
    }
}

TEST(SoldierWeapons, TheTableOfModelsAndShots) {
    struct Case {
        std::int32_t arma;
        const char* shown;  // nullptr: the models stay as created (bluebeam)
        const char* shot;   // nullptr: nothing fired
    };
    // The number picks both the model and the shot. The rows -1 and 4 lie just outside the range 0
    // to 3, where neither changes and nothing is fired.
    const std::vector<Case> cases = {
        {0, "bluebeam", "LightningBall(Clone)"},
        {1, "verde", "SlimeBallMobile(Clone)"},
        {2, "firebeam", "PurpleTrailParticlesMobile(Clone)"},
        {3, "basoca", "Rocket1Mobile(Clone)"},
        {-1, nullptr, nullptr},
        {4, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arma);
        Level level(::level(), button(1, "ButtonB", true));
        girasoldier::Arma = c.arma;
        level.run(1);
        const Frame& f = level.frame(1);
        // Creation shows bluebeam, so that is also what an unknown weapon number must leave
        // visible.
        const std::string shown = c.shown ? c.shown : "bluebeam";
        for (const char* model : {"bluebeam", "firebeam", "verde", "basoca"})
            EXPECT_EQ(f.active(model), model == shown) << model;
        EXPECT_EQ(f.spawned(),
                  c.shot ? std::vector<std::string>{c.shot} : std::vector<std::string>{});
    }
}

TEST(SoldierWeapons, AnUnknownWeaponLeavesTheModelAndStartsNoCooldown) {
    Level level(::level(), button(1, "ButtonB", true));
    girasoldier::Arma = 2;
    level.run(1);
    EXPECT_TRUE(level.frame(1).active("firebeam"));
    girasoldier::Arma = 7;
    level.run(40);
    for (std::size_t n = 2; n <= 41; ++n) {
        EXPECT_TRUE(level.frame(n).active("firebeam"));
        EXPECT_FALSE(level.frame(n).active("bluebeam"));
    }
    // Weapon 2's cooldown ran out in frame 34; weapon 7 fired nothing meanwhile.
    EXPECT_EQ(level.spawn_frames("PurpleTrailParticlesMobile(Clone)"), std::vector<std::size_t>{1});
    // B has been down since frame 1, so the new weapon fires in its very first frame. Had weapon 7
    // started a cooldown in frame 34, this shot would have had to wait until 67.
    girasoldier::Arma = 1;
    level.run(1);
    EXPECT_TRUE(level.frame(42).active("verde"));
    EXPECT_FALSE(level.frame(42).active("firebeam"));
    EXPECT_EQ(level.spawn_frames("SlimeBallMobile(Clone)"), std::vector<std::size_t>{42});
}

TEST(SoldierWeapons, ShotStartsAheadOfTheMuzzleAndFliesAlongIt) {
    // Facing +x from the start, and facing -x after turning.
    struct Case {
        const char* what;
        std::string input;
        std::size_t fire_frame;
        Vec3 facing;
    };
    const std::vector<Case> cases = {
        {"facing +x", button(1, "ButtonB", true), 1, Vec3(1, 0, 0)},
        {"facing -x", stick(1, -1.0f, 0.0f) + button(10, "ButtonB", true), 10, Vec3(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level(::level(), c.input);
        girasoldier::Arma = 2;
        platform::Engine& e = level.engine();
        const platform::Object& bala = *e.find_object("bala");
        // Stop one frame before the shot. For the +x row this runs no frame at all, and the muzzle
        // is read as the scene placed it.
        level.run(c.fire_frame - 1);
        // Read before the firing frame because the shot starts from here. In the -x row he is
        // walking, so a muzzle read after that frame would already have moved on with him.
        const Vec3 muzzle = bala.world_position();
        const Vec3 muzzle_forward = bala.forward();
        const Vec3 facing = e.find_object("Soldier")->forward();
        expect_vec_near(facing, c.facing, 1e-6f, "the soldier's facing");
        level.run(1);
        const platform::Object* shot = e.find_object("PurpleTrailParticlesMobile(Clone)");
        ASSERT_NE(shot, nullptr);
        const platform::Template& t = *e.find_template("PurpleTrailParticlesMobile");
        // The facing has length 1, so the shot appears one unit in front of the muzzle, measured
        // along his facing and not along the tilted muzzle.
        EXPECT_EQ(shot->world_position(), muzzle + facing);
        // The shot keeps the rotation of its template. Its direction of flight is passed on
        // separately, as the move vector checked below.
        EXPECT_EQ(shot->world_rotation(), t.rotation());
        const auto* effect = shot->get_component<platform::ProjectileEffect>();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->move_vector(), muzzle_forward);
        // The muzzle points a little upward: the flight is not the soldier's facing.
        EXPECT_GT(muzzle_forward.y, 0.1f);
        // An x of 0.985 in a vector of length 1 leaves about 0.17 for the upward part. The sign
        // follows his facing, so the muzzle turns with him.
        EXPECT_NEAR(muzzle_forward.x, 0.985f * c.facing.x, 1e-3f);
    }
}

// ---------------------------------------------------------------------------------------
// Winning and losing

TEST(SoldierEndOfLevel, WonLoadsScene8AfterMoreThanOneSecondAndHeKeepsPlaying) {
    Level level(::level(), stick(1, 1.0f, 0.0f) + button(1, "ButtonB", true));
    girasoldier::gano = true;
    level.run(66);
    // 64 frames make exactly 1 s, which is not more than 1 s.
    EXPECT_EQ(level.frame(65).scene(), -1);
    EXPECT_TRUE(level.frame(65).events("load").empty());
    // The load asked for in frame 65, the first beyond one second, shows up as the current scene
    // one frame later.
    EXPECT_EQ(level.frame(66).scene(), 8);
    ASSERT_EQ(level.frame(66).events("load").size(), 1u);
    EXPECT_EQ(level.frame(66).events("load")[0]["index"], 8);
    EXPECT_NE(level.frame(66).find("WonScene"), nullptr);
    // During that second he walks and fires, also in the frame that asks for the load.
    EXPECT_GT(level.frame(64).position("Soldier").x, 4.0f);
    EXPECT_GT(level.frame(65).position("Soldier").x, level.frame(64).position("Soldier").x);
    EXPECT_EQ(level.frame(65).state("girasoldier.x").get<float>(),
              level.frame(64).position("Soldier").x);
    EXPECT_EQ(level.spawn_frames("LightningBall(Clone)"), (std::vector<std::size_t>{1, 34}));
    EXPECT_TRUE(level.frame(65).state("enemy1.activa").get<bool>());
    // Loading the next scene does not clear the flag.
    EXPECT_TRUE(level.frame(66).state("girasoldier.gano").get<bool>());
}

TEST(SoldierEndOfLevel, LostFreezesHimPlaysDeathAndLoadsScene1) {
    json scene = level();
    place(scene, "Soldier", 3.0f, 0.0f);
    // Walking, firing and jumping are all asked for at once, so the checks below show that none of
    // them gets through once he has lost.
    Level level(scene,
                stick(1, 1.0f, 0.0f) + button(1, "ButtonB", true) + button(1, "ButtonA", true));
    girasoldier::perdio = true;
    level.run(66);
    // The flag stays set for all 66 frames, yet the clip is asked for only in the first.
    EXPECT_EQ(level.clip_frames("infantry_death_A"), std::vector<std::size_t>{1});
    for (std::size_t n = 1; n <= 65; ++n) {
        const Frame& f = level.frame(n);
        EXPECT_EQ(f.scene(), -1);
        EXPECT_EQ(f.position("Soldier"), Vec3(3.0f, 0.0f, 0.0f));
        // He stands at x = 3, so a 0 here means that his position was not published at all. That
        // is also why no enemy is woken.
        EXPECT_EQ(f.state("girasoldier.x"), 0.0);
        EXPECT_TRUE(active_flags(f).empty());
        EXPECT_TRUE(f.spawned().empty());
        ASSERT_EQ(f.events("log").size(), 1u);
    }
    EXPECT_EQ(level.frame(66).scene(), 1);
    EXPECT_NE(level.frame(66).find("LostScene"), nullptr);
    EXPECT_TRUE(level.frame(66).state("girasoldier.perdio").get<bool>());
}

TEST(SoldierEndOfLevel, WonAndLostTogetherCountTheTimerTwicePerFrame) {
    Level level(::level(), stick(1, 1.0f, 0.0f));
    girasoldier::gano = true;
    girasoldier::perdio = true;
    level.run(34);
    // Frame 32 ends at exactly 1 s (not more); frame 33 passes it in the won step, which
    // loads scene 8 and starts the timer again before the lost step adds its share.
    EXPECT_EQ(level.frame(33).scene(), -1);
    // Each frame adds 2/64 to the timer. After the won step restarts it in frame 33, the lost step
    // adds only 1/64, so scene 1 is not asked for as well.
    EXPECT_EQ(level.frame(34).scene(), 8);
    // Having lost still freezes him, even though the stick is held and a win alone would let him
    // walk on.
    EXPECT_EQ(level.frame(33).position("Soldier"), Vec3(0.0f, 0.0f, 0.0f));
}

// ---------------------------------------------------------------------------------------
// The control swap

TEST(SoldierControlSwap, EachTriggerSwapsTheButtonsAndTheRightStick) {
    json scene = level();
    place(scene, "Soldier", 18.0f, 0.0f);  // triggers at x = 20 and x = 24
    Level level(scene, stick(1, 1.0f, 0.0f));
    auto& hud = level.hud();
    auto& a = *hud.find_button("ButtonA");
    auto& b = *hud.find_button("ButtonB");
    auto& right = *hud.find_thumbstick("RightThumbStick");
    ASSERT_FALSE(a.hidden() || b.hidden() || right.hidden());

    // Runs until button A reaches the wanted state and returns the number of the last frame. The
    // limit of 200 frames is ample, since the 6 units to the second trigger take about 77; if no
    // swap comes, the loop ends and the checks after it fail.
    auto run_until = [&](bool a_hidden) {
        for (int n = 0; n < 200 && a.hidden() != a_hidden; ++n) level.run(1);
        return level.frames().size();
    };
    const std::size_t first = run_until(true);
    // Still short of the second trigger at 24, so this swap came from the first one.
    EXPECT_LT(level.frame(first).position("Soldier").x, 21.0f);
    EXPECT_TRUE(b.hidden());
    EXPECT_FALSE(right.hidden());
    EXPECT_TRUE(right.user_interaction());

    // A hidden B takes no new touch: no shot while it stays hidden.
    platform::Engine& e = level.engine();
    const platform::Rect br =
        b.screen_rect(e.screen_width(), e.screen_height(), e.pixels_per_unit());
    e.input().queue_pointer({9, platform::PointerPhase::down, br.center_x(), br.center_y()});
    // Five frames move him only about 0.4 units, so the second trigger cannot bring B back while
    // the test watches it.
    level.run(5);
    EXPECT_FALSE(b.held());
    EXPECT_TRUE(level.spawn_frames("LightningBall(Clone)").empty());

    const std::size_t second = run_until(false);
    EXPECT_GT(level.frame(second).position("Soldier").x, 23.0f);
    EXPECT_FALSE(b.hidden());
    EXPECT_TRUE(right.hidden());
    EXPECT_FALSE(right.user_interaction());
}

TEST(SoldierControlSwap, ButtonBFlipsOnItsOwnAndTheStickFollowsButtonA) {
    // Starting from B hidden and the stick shown: after one trigger A is hidden, B shown,
    // the stick shown and touchable.
    json scene = level();
    // The controls are picked by their place in the list, 3 for button B and 1 for the right
    // stick. Reordering them in the shared level would make this test edit the wrong ones.
    component(scene, "HUD", "TouchControls")["controls"][3]["hidden"] = true;
    component(scene, "HUD", "TouchControls")["controls"][1]["user_interaction"] = false;
    place(scene, "Soldier", 18.0f, 0.0f);
    Level level(scene, stick(1, 1.0f, 0.0f));
    auto& hud = level.hud();
    // Stop at the first swap. From the usual start both buttons would now be hidden; here B
    // started hidden and so comes back.
    for (int n = 0; n < 200 && !hud.find_button("ButtonA")->hidden(); ++n) level.run(1);
    EXPECT_TRUE(hud.find_button("ButtonA")->hidden());
    EXPECT_FALSE(hud.find_button("ButtonB")->hidden());
    EXPECT_FALSE(hud.find_thumbstick("RightThumbStick")->hidden());
    EXPECT_TRUE(hud.find_thumbstick("RightThumbStick")->user_interaction());
}

TEST(SoldierControlSwap, WithoutTheRightStickNothingIsSwapped) {
    json scene = level();
    remove_control(scene, "RightThumbStick");
    place(scene, "Soldier", 18.0f, 0.0f);
    Level level(scene, stick(1, 1.0f, 0.0f));
    // 120 frames at 5/64 of a unit take him from 18 to about 27, beyond the trigger at 24.
    level.run(120);
    EXPECT_GT(level.frame(120).position("Soldier").x, 25.0f);  // past both triggers
    EXPECT_FALSE(level.hud().find_button("ButtonA")->hidden());
    EXPECT_FALSE(level.hud().find_button("ButtonB")->hidden());
}

// ---------------------------------------------------------------------------------------
// Creation and scene errors

TEST(SoldierCreation, ShowsWeaponZerosModelWhateverTheSceneSays) {
    json scene = level();
    // The reverse of what weapon 0 needs. No frame is run, so it has to be the creation of the
    // soldier that puts the models right.
    object(scene, "bluebeam")["active"] = false;
    object(scene, "basoca")["active"] = true;
    Level level(scene);
    platform::Engine& e = level.engine();
    EXPECT_TRUE(e.find_object("bluebeam")->active_self());
    for (const char* hidden : {"firebeam", "verde", "basoca"})
        EXPECT_FALSE(e.find_object(hidden)->active_self()) << hidden;
}

TEST(SoldierScene, RequiredFieldsAndShotTemplatesAreChecked) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        std::vector<std::string> message_parts;
        // The text just before the value at fault in the scene's text: the message starts
        // with that value's line and column.
        std::string before_value = {};
    };
    const std::vector<Case> cases = {
        {"no muzzle",
         [](json& s) { soldier(s).erase("bala"); },
         {"girasoldier", "\"bala\"", "required"}},
        {"no animation player",
         [](json& s) { soldier(s).erase("anim"); },
         {"girasoldier", "\"anim\"", "required"}},
        {"no weapon 3 template",
         [](json& s) { soldier(s).erase("spoder3"); },
         {"girasoldier", "\"spoder3\"", "required"}},
        {"unknown template",
         [](json& s) { soldier(s)["spoder1"] = "Nope"; },
         {"\"spoder1\"", "unknown template \"Nope\""}},
        {"a shot that cannot fly",
         [](json& s) {
             s["templates"] = json::array({{{"name", "Dud"}}});
             // The template exists but has no ProjectileEffect, so looking up the name succeeds
             // and the error has to come from the check of the shot itself.
             soldier(s)["spoder2"] = "Dud";
         },
         {": object ",
          "\"Soldier\", component girasoldier, field \"spoder2\": shot template \"Dud\" (test "
          "scene) has no ProjectileEffect"},
         R"("spoder2":)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = level();
        c.edit(scene);
        auto engine = testing_support::make_engine(assets(), kDt);
        const std::string text = scene.dump();
        try {
            testing_support::open_scene_text(*engine, text);
            // Reached only if no error was thrown. Without it, a scene that loads despite its
            // fault would pass unnoticed.
            ADD_FAILURE() << "the scene was accepted";
        } catch (const platform::SceneError& error) {
            if (!c.before_value.empty()) {
                // The offset of the marker plus its length is where the value begins, counted from
                // 0. Columns count from 1, hence the + 1 below.
                const std::size_t at = text.find(c.before_value) + c.before_value.size();
                const std::string position = "test scene:1:" + std::to_string(at + 1) + ": ";
                // Searching backwards from position 0 can match only at the very start, so this
                // tests for a prefix.
                EXPECT_EQ(std::string(error.what()).rfind(position, 0), 0u)
                    << error.what() << " does not start with " << position;
            }
            for (const auto& part : c.message_parts)
                EXPECT_NE(std::string(error.what()).find(part), std::string::npos)
                    << error.what() << " lacks " << part;
        }
    }
}

}  // namespace

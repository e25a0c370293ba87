/*
 * Runs small scenes through CollisionWorld and checks what comes out of each step: the callbacks
 * heard by the probes, the events listed for the frame, and in_contact for a given pair. Most
 * tests build a Scene from JSON text, change objects between steps and compare with an exact list,
 * so order counts as much as content. One long test instead scatters many colliders and compares
 * the world with a plain test of every pair. Others check that bad collider fields are refused on
 * loading, and that later changes to transforms and sizes reach the next step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/physics/physics_support.hpp"

using physics_test::Frame;
using physics_test::Scene;
using platform::Quat;
using platform::SceneError;
using platform::Vec3;
using Calls = std::vector<std::string>;

namespace {

// The order matters: the first object gets the lower id, and with it the first place in the
// expected events and callbacks.
std::string two_objects(const std::string& first, const std::string& second) {
    return R"({"objects":[)" + first + "," + second + "]}";
}

// A fixed volume and a ball that the test moves by hand between frames.
struct BeginCase {
    const char* name;
    const char* volume;  // the Collider of "Volume", at the origin
    // Has to be a layer that the volume's layer touches, or no frame would report anything.
    const char* ball_layer;
    // Used both as the middle word of the expected callbacks and as the first word of the expected
    // event.
    const char* kind;  // "collision" or "trigger"
};

// Walks one ball through the same path against a solid box and against a trigger. A contact is
// reported in the frame it begins, stays silent while it lasts, whether or not the ball moves, and
// is reported anew only after a frame apart.
TEST(CollisionWorld, APairReportsWhenItBeginsAndAgainOnlyAfterSeparating) {
    const BeginCase cases[] = {
        {"solid", R"({"type":"Collider","shape":"box","size":[1,4,4],"layer":"ground"})",
         "player_shot", "collision"},
        {"trigger",
         R"({"type":"Collider","shape":"box","size":[1,4,4],"layer":"trigger","trigger":true})",
         "player", "trigger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(two_objects(std::string(R"({"name":"Volume","components":[)") + c.volume +
                                R"(,{"type":"LifecycleProbe","tag":"volume"}]})",
                            std::string(R"({"name":"Ball","position":[-3,0,0],"components":[
                {"type":"Collider","shape":"sphere","radius":0.5,"layer":")") +
                                c.ball_layer + R"("},{"type":"LifecycleProbe","tag":"ball"}]})"));
        const std::string kind = c.kind;
        // Both objects hear of the contact, the lower id first, while the event list holds a
        // single entry for the pair.
        const Calls began{"volume:" + kind + ":Ball", "ball:" + kind + ":Volume"};
        const std::vector<std::string> event{kind + " 1 2"};
        // The box reaches 0.5 from the origin and the ball's radius is 0.5, so they touch when the
        // ball's centre is less than 1 away: at -0.9 and -0.95 they overlap, at -3 they are 2
        // apart.
        const struct {
            float x;
            bool begins;
        } path[] = {
            {-3.0f, false},  // apart
            {-0.9f, true},   // overlaps by 0.1
            {-0.8f, false},  // stays in touch
            {-0.8f, false},  // stays, not moving
            {-3.0f, false},  // separated
            {-0.95f, true},  // touches again
            {-0.95f, false},
        };
        int frame = 0;
        for (const auto& p : path) {
            SCOPED_TRACE("frame " + std::to_string(++frame));
            // The move comes before the step, so the frame's report already speaks of the new
            // position.
            s.object("Ball").set_local_position(Vec3(p.x, 0, 0));
            const Frame f = s.step();
            EXPECT_EQ(f.calls, p.begins ? began : Calls{});
            EXPECT_EQ(f.events, p.begins ? event : std::vector<std::string>{});
        }
    }
}

// The two spheres overlap in every case, their centres 0.6 apart against radii that add up to 1.
// Only the layers can therefore decide whether the pair is reported.
TEST(CollisionWorld, OnlyPairsOfLayersThatTouchAreReported) {
    const struct {
        const char* a;
        const char* b;
        bool reported;
    } cases[] = {
        {"player_shot", "enemy", true},
        {"enemy_shot", "player", true},
        {"player", "pickup", true},
        {"player_shot", "enemy_shot", false},
        {"pickup", "enemy", false},
        {"ground", "ground", false},
        {"player_shot", "player_shot", false},
        {"enemy", "ground", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // The name also serves as the probe's tag, so the expected calls can be written with the
        // object names alone.
        auto sphere = [](const char* name, float x, const char* layer) {
            return std::string(R"({"name":")") + name + R"(","position":[)" + std::to_string(x) +
                   R"(,0,0],"components":[{"type":"Collider","shape":"sphere","radius":0.5,"layer":")" +
                   layer + R"("},{"type":"LifecycleProbe","tag":")" + name + R"("}]})";
        };
        Scene s(two_objects(sphere("A", 0.0f, c.a), sphere("B", 0.6f, c.b)));
        const Calls expected = c.reported ? Calls{"A:collision:B", "B:collision:A"} : Calls{};
        EXPECT_EQ(s.step().calls, expected);
    }
}

// Two pairs begin in one step: A with D (ids 1 and 4) near x = 10, and B with C (ids 2 and 3) near
// x = 0. The pair with the lower first id comes first, although it lies farther along x. Within a
// pair the lower id's components hear first, in the order the scene lists them, so a and a2 both
// come before d.
TEST(CollisionWorld, PairsBeginningTogetherArriveByObjectIdsAndEveryComponentHearsThem) {
    // Placed so that the order along x differs from the order of ids.
    Scene s(R"({"objects":[
      {"name":"A","position":[10,0,0],"components":[
        {"type":"Collider","shape":"sphere","radius":0.5,"layer":"enemy"},
        {"type":"LifecycleProbe","tag":"a"},{"type":"LifecycleProbe","tag":"a2"}]},
      {"name":"B","position":[0,0,0],"components":[
        {"type":"Collider","shape":"capsule","radius":0.5,"height":2,"layer":"enemy"},
        {"type":"LifecycleProbe","tag":"b"}]},
      {"name":"C","position":[0.8,0.9,0],"components":[
        {"type":"Collider","shape":"sphere","radius":0.5,"layer":"player_shot"},
        {"type":"LifecycleProbe","tag":"c"}]},
      {"name":"D","position":[10,0,0.9],"components":[
        {"type":"Collider","shape":"box","size":[1,1,1],"layer":"player_shot"},
        {"type":"LifecycleProbe","tag":"d"}]}
    ]})");
    const Frame f = s.step();
    EXPECT_EQ(f.events, (std::vector<std::string>{"collision 1 4", "collision 2 3"}));
    EXPECT_EQ(f.calls, (Calls{"a:collision:D", "a2:collision:D", "d:collision:A", "b:collision:C",
                              "c:collision:B"}));
    auto* world = s.engine().system<platform::CollisionWorld>();
    // Asked with C first although the event names B first: the order of the arguments does not
    // matter.
    EXPECT_TRUE(world->in_contact(s.object("C"), s.object("B")));
    EXPECT_FALSE(world->in_contact(s.object("A"), s.object("B")));
}

// The shot goes from x = 0 to x = 1.2 in one frame and ends clear of both boxes, so only a sweep
// along the move can find them. With its radius of 0.05 it meets Near's face at 0.25 when its
// centre is at 0.2, and Far's face at 0.75 when it is at 0.7. That order along the path wins over
// the order of ids.
TEST(CollisionWorld, WhatAShotReachesFirstInAFrameIsReportedFirst) {
    // Far has the lower id; the shot crosses Near first.
    Scene s(R"({"objects":[
      {"name":"Far","position":[0.8,0,0],"components":[
        {"type":"Collider","shape":"box","size":[0.1,2,2],"layer":"enemy"}]},
      {"name":"Near","position":[0.3,0,0],"components":[
        {"type":"Collider","shape":"box","size":[0.1,2,2],"layer":"enemy"}]},
      {"name":"Shot","components":[
        {"type":"Collider","shape":"sphere","radius":0.05,"layer":"player_shot"}]}
    ]})");
    // Gives the world the shot's starting place; the sweep in the next step runs from there.
    s.step();
    s.object("Shot").set_local_position(Vec3(1.2f, 0, 0));
    EXPECT_EQ(s.step().events, (std::vector<std::string>{"collision 2 3", "collision 1 3"}));
}

// The target's half width and the shot's radius are both 0.3, so they touch within 0.6 along x.
// The walk ends at x = 2.5, and the last move starts from there. Going on to 5.5 passes a shot at
// 4. A shot at 1.5 is already 1.0 behind, and would be hit only if the sweep began at some older
// position. A shot at 3.2 is 0.2 from where the target stops.
TEST(CollisionWorld, AColliderThatWalkedWhileNothingCouldMeetItSweepsOnlyItsLatestMove) {
    // The target walks for a few frames with no shot anywhere (nothing its layer touches),
    // then, in the frame the shot appears, moves once more: what counts is that last move
    // alone, swept, as for any collider.
    const struct {
        const char* name;
        float shot_x;
        float last_x;  // where the target ends the frame the shot appears in
        bool begins;
    } cases[] = {
        {"crosses the shot in its last move", 4.0f, 5.5f, true},
        {"passed where the shot lies before", 1.5f, 3.0f, false},
        {"ends on the shot", 3.2f, 3.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(R"({"templates":[{"name":"Shot","components":[
                       {"type":"Collider","shape":"sphere","radius":0.3,"layer":"player_shot"}]}],
                   "objects":[{"name":"Target","components":[
                       {"type":"Collider","shape":"box","size":[0.6,2,2],"layer":"enemy"}]}]})");
        platform::Object& target = s.object("Target");
        for (int frame = 1; frame <= 5; ++frame) {
            target.set_local_position(Vec3(0.5f * static_cast<float>(frame), 0, 0));
            // Nothing on a layer that meets the target exists yet, so these steps have no pair to
            // report.
            EXPECT_TRUE(s.step().events.empty());
        }
        platform::Engine& e = s.engine();
        // The shot appears and the target moves before the same step, so that step is the first to
        // see both.
        const platform::Object& shot = e.spawn(*e.find_template("Shot"), Vec3(c.shot_x, 0, 0));
        target.set_local_position(Vec3(c.last_x, 0, 0));
        // The target was there before the shot was spawned, so its lower id stands first in the
        // event.
        const std::vector<std::string> begun{"collision " + std::to_string(target.id()) + " " +
                                             std::to_string(shot.id())};
        EXPECT_EQ(s.step().events, c.begins ? begun : std::vector<std::string>{});
    }
}

// B and C each lie 0.8 from A, with radii adding up to 1, so both pairs would begin in this one
// step. A-B has the lower ids and is told first, and the removal it sets off has to take effect
// before A-C gets its turn.
TEST(CollisionWorld, AnObjectRemovedInACallbackHearsNothingMoreInThatStep) {
    Scene s(R"({"objects":[
      {"name":"A","components":[
        {"type":"Collider","shape":"sphere","radius":0.5,"layer":"enemy"},
        {"type":"PhysicsTestRemoveOnContact"},
        {"type":"LifecycleProbe","tag":"a"}]},
      {"name":"B","position":[0.8,0,0],"components":[
        {"type":"Collider","shape":"sphere","radius":0.5,"layer":"player_shot"},
        {"type":"LifecycleProbe","tag":"b"}]},
      {"name":"C","position":[-0.8,0,0],"components":[
        {"type":"Collider","shape":"sphere","radius":0.5,"layer":"player_shot"},
        {"type":"LifecycleProbe","tag":"c"}]}
    ]})");
    const Frame f = s.step();
    // A removes itself on its first contact, with B: its own probe after the remover hears
    // nothing, B still hears of A, and the pair A-C is gone from the step.
    EXPECT_EQ(f.calls, Calls{"b:collision:A"});
    EXPECT_EQ(f.events, std::vector<std::string>{"collision 1 2"});
    // The removal is complete once the step returns, and the next step neither repeats the contact
    // nor tells B or C anything about A's leaving.
    EXPECT_FALSE(s.has("A"));
    EXPECT_EQ(s.step().calls, Calls{});
}

// The pouch sits at the soldier's own centre on a layer the player touches, so only being its
// child keeps it quiet. The object arma1 has the same layer and also overlaps the soldier, which
// shows that the pair of layers does report. It carries no probe, hence a single call.
TEST(CollisionWorld, AnObjectNeverTouchesItsOwnChildren) {
    Scene s(R"({"objects":[
      {"name":"Soldier","components":[
        {"type":"Collider","shape":"capsule","radius":0.4,"height":1.8,"layer":"player"},
        {"type":"LifecycleProbe","tag":"soldier"}],
       "children":[{"name":"Pouch","components":[
        {"type":"Collider","shape":"sphere","radius":0.5,"layer":"pickup"}]}]},
      {"name":"arma1","position":[0.5,0,0],"components":[
        {"type":"Collider","shape":"sphere","radius":0.3,"layer":"pickup"}]}]})");
    EXPECT_EQ(s.step().calls, Calls{"soldier:collision:arma1"});
}

// Being switched off ends the contact without any callback. Switching B on again in the same place
// is enough for a new beginning, with no move needed. Only A has a probe, so each contact shows as
// one call.
TEST(CollisionWorld, ADeactivatedObjectLeavesItsContactsAndBeginsAgainWhenBack) {
    Scene s(two_objects(
        R"({"name":"A","components":[{"type":"Collider","shape":"sphere","radius":0.5,"layer":"enemy"},
             {"type":"LifecycleProbe","tag":"a"}]})",
        R"({"name":"B","position":[0.5,0,0],"components":[
             {"type":"Collider","shape":"sphere","radius":0.5,"layer":"player_shot"}]})"));
    EXPECT_EQ(s.step().calls, Calls{"a:collision:B"});
    s.object("B").set_active(false);
    EXPECT_EQ(s.step().calls, Calls{});
    s.object("B").set_active(true);
    EXPECT_EQ(s.step().calls, Calls{"a:collision:B"});
}

TEST(CollisionWorld, ColliderFieldsAreCheckedWhenTheSceneLoads) {
    // Each message is only the part of the error text that must appear, so what comes before or
    // after it may change freely.
    const struct {
        const char* component;
        const char* message;
    } cases[] = {
        {R"({"type":"Collider","layer":"grond"})",
         "component Collider, field \"layer\": unknown layer \"grond\" (layers: default, ground, "
         "player, enemy, player_shot, enemy_shot, pickup, trigger, barrier)"},
        {R"({"type":"CharacterMover","layer":"players"})",
         "component CharacterMover, field \"layer\": unknown layer \"players\""},
        {R"({"type":"CharacterMover","blocking_layers":["ground","walls"]})",
         "component CharacterMover, field \"blocking_layers\": unknown layer \"walls\""},
        {R"({"type":"CharacterMover","blocking_layers":"ground"})",
         "field \"blocking_layers\": expected a list of layer names"},
        {R"({"type":"CharacterMover","blocking_layers":["ground","ground"]})",
         "field \"blocking_layers\": layer \"ground\" is listed twice"},
        {R"({"type":"ProjectileEffect","stopped_by":["enemies"]})",
         "component ProjectileEffect, field \"stopped_by\": unknown layer \"enemies\""},
        {R"({"type":"Collider","shape":"cube"})",
         "field \"shape\": expected one of box, sphere, capsule, got \"cube\""},
        {R"({"type":"Collider","shape":"sphere","radius":0})",
         "component Collider, field \"radius\": the radius must be more than 0"},
        {R"({"type":"Collider","size":[1,-1,1]})",
         "component Collider, field \"size\": a box size cannot be negative"},
        {R"({"type":"CharacterMover","skin_width":0})",
         "component CharacterMover, field \"skin_width\""},
        {R"({"type":"ProjectileEffect","lifetime":0})",
         "component ProjectileEffect, field \"lifetime\": the lifetime must be more than 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        // Stays in place when the load succeeds. It contains neither the expected text nor the
        // object's name, so both checks below then fail and print it.
        std::string message = "(no error)";
        try {
            Scene s(std::string(
                        R"({"objects":[{"name":"Probe","components":[{"type":"LifecycleProbe"}]},
                    {"name":"Thing","components":[)") +
                    c.component + "]}]}");
        } catch (const SceneError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The error must also name the object at fault, so that its place in a large scene can be
        // found.
        EXPECT_NE(message.find("Thing"), std::string::npos) << message;
    }
}

// The probe object is listed before the faulty one. If objects were made one by one as the list is
// read, its create call would already be on record when the bad layer is met.
TEST(CollisionWorld, AnUnknownLayerStopsTheLoadBeforeAnythingIsCreated) {
    EXPECT_THROW(Scene(R"({"objects":[{"name":"Probe","components":[{"type":"LifecycleProbe"}]},
                   {"name":"Thing","components":[{"type":"Collider","layer":"grond"}]}]})"),
                 SceneError);
    for (const auto& call : testing_support::probe_calls())
        EXPECT_EQ(call.find(":create"), std::string::npos) << call;
}

TEST(CollisionWorld, ATemplateWithAnUnknownLayerStopsTheLoadOfItsScene) {
    // Found when the scene loads, not when the first one is spawned in the middle of play.
    try {
        // The object list is empty, so nothing uses the template: the error can only come from
        // checking the template itself.
        Scene s(R"({"templates":[{"name":"Bad","components":[{"type":"Collider","layer":"grond"}]}],
                   "objects":[]})");
        // Without this line a load that throws nothing would let the test pass.
        FAIL() << "loaded a template with a collider of an unknown layer";
    } catch (const SceneError& e) {
        EXPECT_NE(
            std::string(e.what()).find(
                R"(: template 0 "Bad", component Collider, field "layer": unknown layer "grond")"),
            std::string::npos)
            << e.what();
    }
}

}  // namespace

namespace {

// A small fixed generator, so that the scattered positions below are the same every run.
struct Scatter {
    // The state is unsigned and 32 bits wide, so the multiplication wraps round in a defined way
    // and gives the same sequence everywhere. Dropping the low 8 bits leaves 24, which a float
    // holds exactly; dividing by 2^24 then gives a fraction from 0 up to, but not including, 1,
    // which is stretched over lo to hi.
    std::uint32_t state = 12345u;
    float next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// Lines of targets and shots: as many of each, a few targets among many shots (a soldier
// among the enemies' fire), wide targets, some far longer than the rest, among them, and
// shots that come in bursts, between which the targets' layer has nothing to meet while the
// targets walk, come and go.
struct LineCase {
    const char* name;
    int targets;
    // Pasted into the template's JSON as it stands, so it must be a valid list of three numbers.
    const char* target_size;
    int shots_per_frame;
    // Compared with a sum over all 60 frames, in which a pair that stays in touch counts once for
    // every frame.
    int touching_at_least;  // the scatter packs the line enough to matter
    bool targets_stay;      // only shots go
    int burst = 0;          // frames of shots, then as many with none; 0: shots all along
    float drift = 0.05f;    // how far a collider may walk in a frame
};

// After each step the world's in_contact is compared with a direct test of all pairs, for lines of
// colliders that are spawned, moved, switched off and on, and removed between steps. The changes
// come from a fixed sequence, so a failure comes back in the same case and frame. The spread of
// cases changes which side is the more numerous, how wide the targets are, and whether there are
// times without shots.
TEST(CollisionWorld, EveryTouchingPairIsFoundWhileCollidersComeGoAndMoveAlongTheLine) {
    // Shots keep arriving anywhere along a line of targets while others drift, jump (off,
    // moved, on again) or go; at every step the world must know exactly the pairs that touch
    // where they stand, as a test of every pair against every other says.
    const LineCase cases[] = {
        {"as many targets as shots", 60, "[0.6,2,2]", 6, 100, false},
        {"one target among many shots", 1, "[0.6,2,2]", 12, 5, true},
        {"three wide targets among many shots", 3, "[9,2,2]", 12, 40, true},
        {"targets walking between bursts of shots", 60, "[0.6,2,2]", 6, 60, false, 7, 0.6f},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(R"({"templates":[
      {"name":"Target","components":[{"type":"Collider","shape":"box","size":)" +
                std::string(c.target_size) + R"(,"layer":"enemy"}]},
      {"name":"Shot","components":[{"type":"Collider","shape":"sphere","radius":0.3,"layer":"player_shot"}]}],
      "objects":[]})");
        platform::Engine& e = s.engine();
        const auto& world = *e.system<platform::CollisionWorld>();
        // Made anew for each case, so that adding or changing one case does not alter the
        // positions in the others.
        Scatter r;
        std::vector<platform::Object*> live;
        // The targets go in before any shot and so take the first places in `live`; the check
        // further down that spares them from removal relies on this.
        for (int i = 0; i < c.targets; ++i)
            live.push_back(&e.spawn(*e.find_template("Target"), Vec3(r.next(0.0f, 80.0f), 0, 0)));
        // One target far longer than the others, in the third case.
        if (c.targets == 3) live.front()->set_local_scale(Vec3(4.0f, 1.0f, 1.0f));
        int touching_seen = 0;
        for (int frame = 1; frame <= 60; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            // With a burst of 7, shots fly in frames 1 to 7, stop in 8 to 14 and start again at
            // 15. A burst of 0 is tested first, which keeps the division from ever seeing a zero.
            const bool shots_fly = c.burst == 0 || (frame - 1) / c.burst % 2 == 0;
            // True only in the first quiet frame, frame 8 for a burst of 7; by the later quiet
            // frames the shots are already gone.
            if (!shots_fly && (frame - 1) % c.burst == 0) {
                // The burst is over: every shot goes.
                for (std::size_t i = 0; i < live.size(); ++i)
                    if (live[i]->name() == "Shot") {
                        // Removed from the engine while the pointer is still in the list, then
                        // dropped from the list, so that nothing later in the test uses it.
                        e.remove(*live[i]);
                        live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
                        // The next element has moved into this place, so the index steps back. At
                        // 0 the unsigned index wraps round, and the loop's ++i brings it back to
                        // 0.
                        --i;
                    }
            }
            for (int i = 0; shots_fly && i < c.shots_per_frame; ++i)
                live.push_back(&e.spawn(*e.find_template("Shot"), Vec3(r.next(0.0f, 80.0f), 0, 0)));
            for (std::size_t i = 0; i < live.size(); ++i) {
                platform::Object& o = *live[i];
                // One roll picks what happens to a collider: below 0.5 it drifts, up to 0.53 it
                // jumps, up to 0.55 it may be removed, and otherwise it stays as it is.
                const float roll = r.next(0.0f, 1.0f);
                const bool stays = c.targets_stay && i < static_cast<std::size_t>(c.targets);
                if (roll < 0.5f) {
                    o.set_local_position(o.local_position() +
                                         Vec3(r.next(-c.drift, c.drift), 0, 0));
                } else if (roll < 0.53f) {
                    // Off, moved and on again all happen between two steps, so no step sees the
                    // collider missing. Contacts from the old place must still not linger.
                    o.set_active(false);
                    o.set_local_position(Vec3(r.next(0.0f, 80.0f), 0, 0));
                    o.set_active(true);
                } else if (roll < 0.55f && live.size() > 40 && !stays) {
                    // Removal waits until more than 40 colliders are alive, which keeps the line
                    // from emptying, and passes over the targets in cases where only shots may go.
                    e.remove(o);
                    live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
                    --i;
                }
            }
            s.step();
            // Each live object has exactly one collider, so the count shows at once if a removed
            // one was kept or a new one missed.
            ASSERT_EQ(world.collider_count(), live.size());
            for (std::size_t i = 0; i < live.size(); ++i)
                for (std::size_t j = i + 1; j < live.size(); ++j) {
                    const auto* a = live[i]->get_component<platform::Collider>();
                    const auto* b = live[j]->get_component<platform::Collider>();
                    // The expected answer uses the shapes where they stand after the step, so
                    // in_contact must not count a pair that merely crossed during it.
                    const bool touch =
                        world.layers().touch(a->layer_index(), b->layer_index()) &&
                        platform::collision::touching(a->world_shape(), b->world_shape());
                    touching_seen += touch;
                    ASSERT_EQ(world.in_contact(*live[i], *live[j]), touch)
                        << live[i]->local_position().x << " and " << live[j]->local_position().x;
                }
        }
        // Guards against a run in which hardly anything touches, where the comparison above would
        // pass without testing much.
        EXPECT_GE(touching_seen, c.touching_at_least);
    }
}

}  // namespace

namespace {

// The cart has no collider and the ball's own local position never changes, so the ball's move
// must be read through its parent. The balloon never moves either: its radius alone brings it to
// the pin.
TEST(CollisionWorld, ShapesFollowTheirParentsAndTheirOwnFieldsAtEveryStep) {
    // A ball carried by a cart that only the cart's position moves; a sphere that only grows.
    Scene s(R"({"objects":[
      {"name":"Cart","components":[],"children":[{"name":"Ball","position":[0,1,0],"components":[
        {"type":"Collider","shape":"sphere","radius":0.25,"layer":"player_shot"},
        {"type":"LifecycleProbe","tag":"ball"}]}]},
      {"name":"Target","position":[3,1,0],"components":[
        {"type":"Collider","shape":"box","size":[0.5,0.5,0.5],"layer":"enemy"},
        {"type":"LifecycleProbe","tag":"target"}]},
      {"name":"Balloon","position":[0,-3,0],"components":[
        {"type":"Collider","shape":"sphere","radius":0.5,"layer":"enemy"},
        {"type":"LifecycleProbe","tag":"balloon"}]},
      {"name":"Pin","position":[0,-1.5,0],"components":[
        {"type":"Collider","shape":"sphere","radius":0.1,"layer":"player_shot"}]}
    ]})");
    EXPECT_EQ(s.step().calls, Calls{});
    platform::Object& cart = s.object("Cart");
    for (int frame = 1; frame <= 5; ++frame) {
        // The cart advances 0.6 a frame: in frame 4 it is at 2.4 and the ball's side at 2.65,
        // still short of the target; in frame 5 it is at 3 and the side at 3.25.
        cart.set_local_position(Vec3(0.6f * static_cast<float>(frame), 0, 0));
        const Calls calls = s.step().calls;
        SCOPED_TRACE("frame " + std::to_string(frame));
        // The ball's right side (cart x + 0.25) reaches the target's left side (2.75) past 2.5.
        const Calls expected =
            frame == 5 ? Calls{"ball:collision:Target", "target:collision:Ball"} : Calls{};
        EXPECT_EQ(calls, expected);
    }
    auto& balloon = s.component<platform::Collider>("Balloon");
    // The centres are 1.5 apart and the pin's radius is 0.1, so the balloon has to grow past 1.4.
    // At 1 it falls short; at 1.45 it touches. The pin has no probe, so only the balloon's call is
    // expected.
    balloon.set_radius(1.0f);
    EXPECT_EQ(s.step().calls, Calls{});
    balloon.set_radius(1.45f);
    EXPECT_EQ(s.step().calls, Calls{"balloon:collision:Pin"});
}

}  // namespace

namespace {

// In most cases the target is at x = 3 with its near side at 2.75, out of reach until the change
// is made. A size of 6 then reaches x = 3, a radius of 2.9 passes 2.75, and a box 6 long in z
// reaches x = 3 once turned a quarter. In the shape case the radius of 2.9 is there from the
// start, but has no effect while the collider is a box.
TEST(CollisionWorld, EveryChangeOfAnObjectsTransformOrAColliderSizeCountsAtTheNextStep) {
    // The world keeps each collider's bounds as its object and its sizes change: each change
    // alone, made between two steps, must bring "Thing" into touch with the target.
    using platform::Collider;
    using platform::Object;
    // The lambdas below hold this by reference, so it has to live as long as the table of cases.
    const Quat quarter_turn = platform::angle_axis_degrees(90.0f, platform::kWorldUp);
    const struct {
        const char* name;
        const char* colliders;  // of "Thing", at the origin
        Vec3 target;            // where the target (a box of 0.5) stands
        std::function<void(Object&, Collider&)> change;
    } cases[] = {
        {"local position", R"({"type":"Collider","layer":"player_shot","shape":"box"})",
         Vec3(3, 0, 0), [](Object& o, Collider&) { o.set_local_position(Vec3(2.5f, 0, 0)); }},
        {"world position", R"({"type":"Collider","layer":"player_shot","shape":"box"})",
         Vec3(3, 0, 0), [](Object& o, Collider&) { o.set_world_position(Vec3(2.5f, 0, 0)); }},
        {"local rotation",
         R"({"type":"Collider","layer":"player_shot","shape":"box","size":[0.2,0.2,6]})",
         Vec3(3, 0, 0), [&](Object& o, Collider&) { o.set_local_rotation(quarter_turn); }},
        {"world rotation",
         R"({"type":"Collider","layer":"player_shot","shape":"box","size":[0.2,0.2,6]})",
         Vec3(3, 0, 0), [&](Object& o, Collider&) { o.set_world_rotation(quarter_turn); }},
        {"turn", R"({"type":"Collider","layer":"player_shot","shape":"box","size":[0.2,0.2,6]})",
         Vec3(3, 0, 0), [](Object& o, Collider&) { o.rotate_local(platform::kWorldUp, 90.0f); }},
        {"scale", R"({"type":"Collider","layer":"player_shot","shape":"box"})", Vec3(3, 0, 0),
         [](Object& o, Collider&) { o.set_local_scale(Vec3(6, 1, 1)); }},
        {"size", R"({"type":"Collider","layer":"player_shot","shape":"box"})", Vec3(3, 0, 0),
         [](Object&, Collider& c) { c.set_size(Vec3(6, 1, 1)); }},
        {"centre", R"({"type":"Collider","layer":"player_shot","shape":"box"})", Vec3(3, 0, 0),
         [](Object&, Collider& c) { c.set_center(Vec3(2.5f, 0, 0)); }},
        {"radius", R"({"type":"Collider","layer":"player_shot","shape":"sphere"})", Vec3(3, 0, 0),
         [](Object&, Collider& c) { c.set_radius(2.9f); }},
        {"height", R"({"type":"Collider","layer":"player_shot","shape":"capsule","height":1})",
         Vec3(0, 3, 0), [](Object&, Collider& c) { c.set_height(6.0f); }},
        {"shape",
         R"({"type":"Collider","layer":"player_shot","shape":"box","size":[0.2,0.2,0.2],"radius":2.9})",
         Vec3(3, 0, 0), [](Object&, Collider& c) { c.set_shape(Collider::Shape::sphere); }},
        // Only an object's first collider is kept by its moves; the second is read at the step.
        {"second collider",
         R"({"type":"Collider","layer":"player_shot","shape":"sphere","radius":0.1,"center":[-5,0,0]},
            {"type":"Collider","layer":"player_shot","shape":"box"})",
         Vec3(3, 0, 0), [](Object& o, Collider&) { o.set_local_position(Vec3(2.5f, 0, 0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 t = c.target;
        Scene s(two_objects(std::string(R"({"name":"Thing","components":[)") + c.colliders +
                                R"(,{"type":"LifecycleProbe","tag":"thing"}]})",
                            R"({"name":"Target","position":[)" + std::to_string(t.x) + "," +
                                std::to_string(t.y) + "," + std::to_string(t.z) +
                                R"(],"components":[
              {"type":"Collider","shape":"box","size":[0.5,0.5,0.5],"layer":"enemy"},
              {"type":"LifecycleProbe","tag":"target"}]})"));
        // Two quiet steps show that the pair starts apart and that nothing is left over from
        // loading, so the contact that follows can come only from the one change.
        EXPECT_EQ(s.step().calls, Calls{});
        EXPECT_EQ(s.step().calls, Calls{});
        c.change(s.object("Thing"), s.component<Collider>("Thing"));
        EXPECT_EQ(s.step().calls, (Calls{"thing:collision:Target", "target:collision:Thing"}));
    }
}

// A collider with no layer field gets "default". The index it holds must be the one the world's
// own layer table gives for that name, and the name has to outlast being switched off and on
// again.
TEST(CollisionWorld, AColliderKeepsTheLayerItWasGivenOrDefault) {
    const struct {
        const char* field;
        const char* name;
    } cases[] = {
        {"", "default"}, {R"(,"layer":"enemy")", "enemy"}, {R"(,"layer":"barrier")", "barrier"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(std::string(R"({"objects":[{"name":"Thing","components":[{"type":"Collider")") +
                c.field + "}]}]}");
        auto& collider = s.component<platform::Collider>("Thing");
        const auto& layers = s.engine().system<platform::CollisionWorld>()->layers();
        EXPECT_EQ(collider.layer_name(), c.name);
        EXPECT_EQ(collider.layer_index(), layers.index(c.name));
        s.object("Thing").set_active(false);
        s.object("Thing").set_active(true);
        EXPECT_EQ(collider.layer_name(), c.name);
    }
}

}  // namespace

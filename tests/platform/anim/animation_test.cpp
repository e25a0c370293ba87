/*
 * Drives an AnimationPlayer and an Animator through small scenes written as JSON text, and checks
 * their state and the events they record. A cross-fade changes the current clip and records its
 * event at the call, while the weights move in step_frame(), so tests act first, step fixed frames
 * next and compare last. Both components write to the engine's one event list, which take_events()
 * empties; tests that count events therefore drop those left from opening the scene. The tests of
 * bad lists use a bare engine, because there the loading itself has to throw.
 */
#include "platform/anim/animation.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::AnimationPlayer;
using platform::Animator;
using platform::SceneError;

namespace {

// Frames of 1/16 s and a fade of 1/4 s keep every weight exact.
const char* kSoldier = R"({"objects":[{"name":"Soldier","components":[
  {"type":"AnimationPlayer","initial":"idle","clips":["idle","run","roll"],"fade":0.25},
  {"type":"Animator","parameters":["corre","dispara"]}]}]})";

// An engine with one scene open, and direct pointers to the soldier's two components. The engine
// owns what they point to, so they hold no longer than this scene stays open. A test uses just the
// components that its scene text declares.
struct Scene {
    TestEngine e;
    AnimationPlayer* player = nullptr;
    Animator* animator = nullptr;
    unsigned id = 0;

    // The text must contain an object named "Soldier", since the pointer found below is used
    // without a null check. Recording is switched on before the scene opens, so that events from
    // loading are caught as well.
    explicit Scene(const char* json = kSoldier, float dt = 0.0625f) : e(make_engine({}, dt)) {
        e->events().set_enabled(true);
        open_scene_text(*e, json);
        platform::Object* o = e->find_object("Soldier");
        player = o->get_component<AnimationPlayer>();
        animator = o->get_component<Animator>();
        id = o->id();
    }
    // The events recorded since the previous call.
    std::vector<std::string> take_events() {
        // A copy, because clear() empties the engine's own list before the events are returned.
        auto out = e->events().frame_events();
        e->events().clear();
        return out;
    }
    // The exact text of the event, so the order of its members and the missing spaces matter. The
    // clip name goes in unescaped and has to be a plain one.
    std::string clip_event(const std::string& clip) const {
        return R"({"type":"clip","id":)" + std::to_string(id) + R"(,"clip":")" + clip + R"("})";
    }
    // Drops each clip's time and keeps the player's order, which the comparisons rely on: during a
    // fade the outgoing clip stands before the incoming one.
    std::vector<std::pair<std::string, float>> weights() const {
        std::vector<std::pair<std::string, float>> out;
        for (const auto& w : player->weights()) out.emplace_back(w.clip, w.weight);
        return out;
    }
};

using Weights = std::vector<std::pair<std::string, float>>;

}  // namespace

// The event marks a change of the clip being faded to. Asking again for that clip is silent at
// each stage: while it plays alone, while it fades in and after it has arrived.
TEST(AnimationPlayer, ClipEventOnlyWhenTheFadeGoesToAClipNotAlreadyPlayingOrFadingIn) {
    Scene s;
    EXPECT_EQ(s.player->current_clip(), "idle");
    s.take_events();

    // The soldier asks for his idle clip every frame while it plays: nothing happens.
    for (int i = 0; i < 3; ++i) {
        s.player->cross_fade("idle");
        s.e->step_frame();
    }
    EXPECT_TRUE(s.take_events().empty());

    s.player->cross_fade("run");
    EXPECT_EQ(s.take_events(), (std::vector<std::string>{s.clip_event("run")}));
    // One frame is 0.0625 s of a 0.25 s fade, so a quarter of the weight has moved when the second
    // request comes. A restarted fade would show run at 0 again.
    s.e->step_frame();
    s.player->cross_fade("run");  // fading in: not restarted
    EXPECT_TRUE(s.take_events().empty());
    EXPECT_EQ(s.weights(), (Weights{{"idle", 0.75f}, {"run", 0.25f}}));
    // Three more frames complete the four that the fade needs, which leaves run playing alone.
    for (int i = 0; i < 3; ++i) s.e->step_frame();
    s.player->cross_fade("run");  // playing alone
    EXPECT_TRUE(s.take_events().empty());

    // Back to idle, and before that fade ends, to run again (which is fading out).
    s.player->cross_fade("idle");
    // After this frame idle is at 0.25 and run still at 0.75. Run weighs more, yet it is the clip
    // going out, so asking for it turns the fade round and counts as a change.
    s.e->step_frame();
    s.player->cross_fade("run");
    // Both events come out of one call: stepping a frame in between does not empty the list.
    EXPECT_EQ(s.take_events(),
              (std::vector<std::string>{s.clip_event("idle"), s.clip_event("run")}));
    // The clip being faded to is the current one from the moment it is asked for, not from the end
    // of the fade.
    EXPECT_EQ(s.player->current_clip(), "run");
}

// Exact comparison of the weights works because each value here is a sum of powers of two.
TEST(AnimationPlayer, WeightsMoveOverTheFadeAndAlwaysAddUpToOne) {
    Scene s;
    EXPECT_EQ(s.weights(), (Weights{{"idle", 1.0f}}));
    s.e->step_frame();
    s.e->step_frame();
    // A clip's own time runs with the frames: 2 x 0.0625 s.
    EXPECT_FLOAT_EQ(s.player->weights().front().time, 0.125f);

    s.player->cross_fade("run");
    EXPECT_TRUE(s.player->fading());
    // The request itself moves no weight; the incoming clip is listed at 0 until the next frame.
    EXPECT_EQ(s.weights(), (Weights{{"idle", 1.0f}, {"run", 0.0f}}));
    const Weights expected[] = {
        {{"idle", 0.75f}, {"run", 0.25f}},
        {{"idle", 0.5f}, {"run", 0.5f}},
        {{"idle", 0.25f}, {"run", 0.75f}},
        {{"run", 1.0f}},
    };
    // The last entry has no idle: a clip whose weight reaches 0 leaves the list, and fading()
    // turns false with it.
    for (const Weights& w : expected) {
        s.e->step_frame();
        EXPECT_EQ(s.weights(), w);
    }
    EXPECT_FALSE(s.player->fading());
    // The incoming clip starts from its beginning.
    EXPECT_FLOAT_EQ(s.player->weights().front().time, 0.25f);

    // A fade back to a clip that is still fading out starts from its current weight.
    s.player->cross_fade("roll");
    s.e->step_frame();
    s.e->step_frame();  // run 0.5, roll 0.5
    // Run becomes the incoming clip again and so moves behind roll, with both weights unchanged.
    s.player->cross_fade("run");
    EXPECT_EQ(s.weights(), (Weights{{"roll", 0.5f}, {"run", 0.5f}}));
    // The turned fade takes the full 0.25 s for the half that is left: a frame moves a quarter of
    // 0.5, which is 0.125, and run goes from 0.5 to 0.625.
    s.e->step_frame();
    EXPECT_EQ(s.weights(), (Weights{{"roll", 0.375f}, {"run", 0.625f}}));
    // Run was not rewound. It had played 0.25 s when roll was asked for, ran on for two frames
    // while fading out and for one more since: 0.25 + 3 x 0.0625 = 0.4375.
    EXPECT_FLOAT_EQ(s.player->weights().back().time, 0.4375f);

    // Its own fade time overrides the default; 0 switches at once.
    s.player->cross_fade("idle", 0.0f);
    // No frame is stepped here; with a fade of 0 both older clips are dropped within the call.
    EXPECT_EQ(s.weights(), (Weights{{"idle", 1.0f}}));
}

// The scene gives no "fade", so the component's default applies. With frames of 0.1 s the fade is
// half done after one frame and over after two.
TEST(AnimationPlayer, DefaultFadeIsAFifthOfASecond) {
    Scene s(
        R"({"objects":[{"name":"Soldier","components":[{"type":"AnimationPlayer","initial":"idle"}]}]})",
        0.1f);
    EXPECT_FLOAT_EQ(s.player->fade, 0.2f);
    s.player->cross_fade("run");
    s.e->step_frame();
    EXPECT_EQ(s.weights(), (Weights{{"idle", 0.5f}, {"run", 0.5f}}));
    s.e->step_frame();
    EXPECT_EQ(s.weights(), (Weights{{"run", 1.0f}}));
}

TEST(AnimationPlayer, UnlistedClipIsDiagnosedOnceAndIgnoredWhileAnUnlistedPlayerPlaysAnyName) {
    Scene s;
    std::ostringstream log, diagnostics;
    // Separate streams for the game log and the diagnostics show which of the two a message went
    // to.
    s.e->log().set_sink(&log);
    s.e->diagnostics().set_sink(&diagnostics);
    s.take_events();
    // The repeated request must add no second line, whereas the empty name is a different unlisted
    // name and gets a line of its own.
    s.player->cross_fade("dance");
    s.player->cross_fade("dance");
    s.player->cross_fade("");
    // Told once each, naming the scene and the object, and never in the game log.
    const std::string owner = "trinchera: test scene: \"Soldier\": AnimationPlayer";
    EXPECT_EQ(
        diagnostics.str(),
        owner + ": no clip \"dance\" (its clips: idle, run, roll); the cross-fade is ignored\n" +
            owner + ": no clip \"\" (its clips: idle, run, roll); the cross-fade is ignored\n");
    EXPECT_EQ(log.str(), "");
    // Other kinds of event may be recorded for a refused request, so the check rules out clip
    // events alone.
    for (const std::string& event : s.take_events())
        EXPECT_EQ(event.find(R"("type":"clip")"), std::string::npos) << event;
    EXPECT_EQ(s.player->current_clip(), "idle");
    EXPECT_EQ(s.weights(), (Weights{{"idle", 1.0f}}));

    // Without a list: any name plays, and the first clip asked for starts at full weight.
    Scene free(R"({"objects":[{"name":"Soldier","components":[{"type":"AnimationPlayer"}]}]})");
    // Without "initial" nothing plays yet. That is why the first clip has nothing to fade from and
    // needs no frame to reach 1.
    EXPECT_EQ(free.player->current_clip(), "");
    EXPECT_TRUE(free.player->weights().empty());
    free.take_events();
    free.player->cross_fade("dance");
    EXPECT_EQ(free.take_events(), (std::vector<std::string>{free.clip_event("dance")}));
    EXPECT_EQ(free.weights(), (Weights{{"dance", 1.0f}}));
}

TEST(AnimationPlayer, BadClipListsAreSceneErrorsNamingObjectAndField) {
    struct Case {
        const char* fields;
        const char* expected;
    };
    // The first case spells out the whole message with its position; the others check the part
    // from the field's name on.
    const Case cases[] = {
        {R"("initial":"walk","clips":["idle","run"])",
         R"(test scene:2:49: object 0 "Soldier", component AnimationPlayer, field "initial": clip "walk" is not one of its clips (idle, run))"},
        {R"("clips":[])", R"(field "clips": expected a non-empty list of clip names)"},
        {R"("clips":"idle")", R"(field "clips": expected a non-empty list of clip names)"},
        {R"("clips":["idle","idle"])", R"(field "clips": clip "idle" is listed twice)"},
        {R"("clips":["idle",3])", R"(field "clips": entry 1 must be a non-empty text)"},
        {R"("fade":-0.1)", R"(field "fade": expected a fade time in seconds, 0 or more)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        auto e = make_engine();
        // The position 2:49 depends on this text's layout. The component stands on the second line
        // after 12 spaces, its opening takes 26 characters, and "initial": takes 10 more, so the
        // value begins at column 12 + 26 + 10 + 1 = 49. Indenting the raw text differently breaks
        // that case.
        const std::string scene = std::string(R"({"objects":[{"name":"Soldier","components":[
            {"type":"AnimationPlayer",)") +
                                  c.fields + "}]}]}";
        try {
            open_scene_text(*e, scene);
            // Reached when loading did not throw. An exception of another type is not caught below
            // and fails the test too.
            ADD_FAILURE() << "the scene loaded";
        } catch (const SceneError& err) {
            const std::string what = err.what();
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            EXPECT_NE(what.find("Soldier"), std::string::npos) << what;
        }
    }
}

// ["p0","p1",...] with `count` names.
std::string numbered_names(std::size_t count) {
    // A count of 0 gives "[]". The names run from p0 to p(count - 1), so they are all different
    // and cannot set off the error for duplicates.
    nlohmann::json names = nlohmann::json::array();
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = std::to_string(i);
        names.push_back(name.insert(0, 1, 'p'));
    }
    return names.dump();
}

TEST(Animator, BadParameterListsAreSceneErrorsNamingObjectAndField) {
    // One name more than allowed, p0 to p64, to hit the bound exactly.
    const std::string many = numbered_names(Animator::kMaxParameters + 1);
    struct Case {
        std::string list;
        std::string expected;
    };
    const Case cases[] = {
        {"[]", R"(field "parameters": expected a non-empty list of parameter names)"},
        {R"(["corre","corre"])", R"(field "parameters": parameter "corre" is listed twice)"},
        {many, R"(field "parameters": at most 64 parameters, got 65)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        auto e = make_engine();
        try {
            open_scene_text(*e, R"({"objects":[{"name":"Soldier","components":[
                {"type":"Animator","parameters":)" +
                                    c.list + "}]}]}");
            ADD_FAILURE() << "the scene loaded";
        } catch (const SceneError& err) {
            EXPECT_NE(std::string(err.what()).find(c.expected), std::string::npos) << err.what();
        }
    }
}

// Fills the list to its bound and works on both ends of it: setting and clearing p0 must leave p63
// true, and p1, which is never set, must still read false.
TEST(Animator, EveryParameterOfAFullListKeepsItsOwnValue) {
    const std::string list = numbered_names(Animator::kMaxParameters);
    const std::string scene =
        R"({"objects":[{"name":"Soldier","components":[{"type":"Animator","parameters":)" + list +
        "}]}]}";
    Scene s(scene.c_str());
    const std::string last = "p63";
    s.animator->set_bool(last, true);
    s.animator->set_bool("p0", true);
    s.animator->set_bool("p0", false);
    EXPECT_TRUE(s.animator->get_bool(last));
    EXPECT_FALSE(s.animator->get_bool("p0"));
    EXPECT_FALSE(s.animator->get_bool("p1"));
    EXPECT_EQ(s.animator->parameters().size(), Animator::kMaxParameters);
}

TEST(Animator, TraceEventWheneverASetChangesTheValue) {
    Scene s;
    s.take_events();
    // Builds the expected text, with the value as a bare JSON true or false.
    auto event = [&](const char* param, bool value) {
        return R"({"type":"animator","id":)" + std::to_string(s.id) + R"(,"param":")" + param +
               R"(","value":)" + (value ? "true" : "false") + "}";
    };
    // Parameters start as false, so this set changes nothing. Of the six sets here three change a
    // value, and those give the three events, in call order.
    s.animator->set_bool("dispara", false);  // already false
    s.animator->set_bool("corre", true);     // first set to true: a change from false
    s.animator->set_bool("corre", true);
    s.animator->set_bool("dispara", true);
    s.animator->set_bool("corre", false);
    s.animator->set_bool("corre", false);
    EXPECT_EQ(s.take_events(),
              (std::vector<std::string>{event("corre", true), event("dispara", true),
                                        event("corre", false)}));
    EXPECT_FALSE(s.animator->get_bool("corre"));
    EXPECT_TRUE(s.animator->get_bool("dispara"));

    // A parameter the animator does not list is diagnosed once, not logged, and never set.
    std::ostringstream log;
    s.e->log().set_sink(&log);
    s.animator->set_bool("salta", true);
    s.animator->set_bool("salta", true);
    const auto events = s.take_events();
    // Two refused sets leave one event, the diagnostic. The assert stops the test before events[0]
    // is read from an empty list.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(
        events[0],
        R"({"type":"diagnostic","text":"test scene: \"Soldier\": Animator: no parameter \"salta\" (its parameters: corre, dispara); the value is ignored"})");
    EXPECT_EQ(log.str(), "");
    EXPECT_FALSE(s.animator->get_bool("salta"));

    // Without a list any name is a parameter.
    Scene free(R"({"objects":[{"name":"Soldier","components":[{"type":"Animator"}]}]})");
    free.take_events();
    free.animator->set_bool("salta", true);
    EXPECT_EQ(free.take_events().size(), 1u);
    EXPECT_TRUE(free.animator->get_bool("salta"));
}

// A caller may look a name up once with parameter() and then set by the number it got. Both ways
// have to skip sets that change nothing: the first set and the repeated "corre" give no event on
// either side.
TEST(Animator, SettingByPlaceGivesTheSameValuesAndEventsAsByName) {
    // The same sets, by name on one animator and by the place parameter() gives on another.
    Scene by_name;
    Scene by_place;
    by_name.take_events();
    by_place.take_events();
    // The event texts contain the object's id, so they can be compared across the two engines only
    // when the ids match.
    ASSERT_EQ(by_name.id, by_place.id);
    const std::vector<std::pair<const char*, bool>> sets{{"dispara", false}, {"corre", true},
                                                         {"corre", true},    {"dispara", true},
                                                         {"corre", false},   {"dispara", false}};
    for (const auto& [name, value] : sets) {
        by_name.animator->set_bool(name, value);
        const int place = by_place.animator->parameter(name);
        // -1 means that there is no such parameter and must not reach set_listed().
        ASSERT_GE(place, 0) << name;
        by_place.animator->set_listed(place, value);
        EXPECT_EQ(by_place.take_events(), by_name.take_events()) << name << " " << value;
        for (const char* p : {"corre", "dispara"})
            EXPECT_EQ(by_place.animator->get_bool(p), by_name.animator->get_bool(p)) << p;
    }
    EXPECT_NE(by_place.animator->parameter("corre"), by_place.animator->parameter("dispara"));
    // No place for a name the list lacks, nor on an animator without a list.
    EXPECT_EQ(by_place.animator->parameter("salta"), -1);
    EXPECT_EQ(by_place.animator->parameter(""), -1);
    Scene free(R"({"objects":[{"name":"Soldier","components":[{"type":"Animator"}]}]})");
    // Such an animator accepts any name in set_bool() but has no places to give, so there a
    // parameter is set by name.
    EXPECT_EQ(free.animator->parameter("corre"), -1);
}

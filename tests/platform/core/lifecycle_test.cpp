#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/fixture.hpp"
#include "tests/support/probes.hpp"

using namespace testing_support;
using platform::Object;

namespace {

std::vector<std::string> calls_since(std::size_t from) {
    const auto& all = probe_calls();
    return {all.begin() + static_cast<long>(from), all.end()};
}

// A test's own component type, put into the registry the first time a test asks for it.
template <class T>
void register_once(const char* type) {
    static const bool registered = (registry().add<T>(type), true);
    (void)registered;
}

const char* kTwoProbes = R"({"objects":[
  {"name":"A","components":[{"type":"LifecycleProbe","tag":"a"}]},
  {"name":"B","components":[{"type":"LifecycleProbe","tag":"b"}]}
]})";

}  // namespace

TEST(Lifecycle, SceneObjectsAreCreatedEnabledStartedThenUpdatedInObjectOrder) {
    auto e = make_engine();
    open_scene_text(*e, kTwoProbes);
    EXPECT_EQ(probe_calls(),
              (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
    e->step_frame();
    EXPECT_EQ(calls_since(4), (std::vector<std::string>{"a:start", "b:start", "a:update",
                                                        "b:update", "a:gui", "b:gui"}));
    e->step_frame();
    EXPECT_EQ(calls_since(10),
              (std::vector<std::string>{"a:update", "b:update", "a:gui", "b:gui"}));
}

TEST(Lifecycle, FollowersUpdateAfterEveryOtherComponentWhateverTheirPlace) {
    // A follower first in the scene, and one before an ordinary component on the same object;
    // the ordinary ones spawn a follower and an ordinary clone.
    auto e = make_engine();
    open_scene_text(*e, R"({"templates":[
        {"name":"Cam","components":[{"type":"FollowProbe","tag":"cam"}]},
        {"name":"Shot","components":[{"type":"LifecycleProbe","tag":"shot"}]}],
      "objects":[
        {"name":"F","components":[{"type":"FollowProbe","tag":"f"}]},
        {"name":"A","components":[{"type":"LifecycleProbe","tag":"a","spawn":"Cam"}]},
        {"name":"B","components":[{"type":"FollowProbe","tag":"g"},
                                  {"type":"LifecycleProbe","tag":"b","spawn":"Shot"}]}]})");
    e->step_frame();
    const std::size_t mark = probe_calls().size();
    e->step_frame();
    // Start and the GUI pass keep object order; only the updates are phased.
    EXPECT_EQ(calls_since(mark), (std::vector<std::string>{
                                     "cam:start", "shot:start", "a:update", "b:update",
                                     "shot:update", "f:update", "g:update", "cam:update", "f:gui",
                                     "a:gui", "g:gui", "b:gui", "cam:gui", "shot:gui"}));
    // A removed follower is gone from the pass; the others keep their order.
    e->remove(*e->find_object("F"));
    e->step_frame();
    const std::size_t later = probe_calls().size();
    e->step_frame();
    EXPECT_EQ(
        calls_since(later),
        (std::vector<std::string>{"a:update", "b:update", "shot:update", "g:update", "cam:update",
                                  "a:gui", "g:gui", "b:gui", "cam:gui", "shot:gui"}));
}

TEST(Lifecycle, DeactivationDisablesAndReactivationEnablesWithoutSecondStart) {
    auto e = make_engine();
    open_scene_text(*e, kTwoProbes);
    e->step_frame();
    Object* a = e->find_object("A");
    const std::size_t mark = probe_calls().size();
    a->set_active(false);
    a->set_active(false);  // no second disable
    e->step_frame();
    a->set_active(true);
    e->step_frame();
    EXPECT_EQ(calls_since(mark),
              (std::vector<std::string>{"a:disable", "b:update", "b:gui", "a:enable", "a:update",
                                        "b:update", "a:gui", "b:gui"}));
}

TEST(Lifecycle, InactiveParentKeepsChildDormant) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[{"name":"P","active":false,"children":[
        {"name":"C","components":[{"type":"LifecycleProbe","tag":"c"}]}]}]})");
    e->step_frame();
    EXPECT_EQ(probe_calls(), (std::vector<std::string>{"c:create"}));
    e->find_object("P")->set_active(true);
    e->step_frame();
    EXPECT_EQ(probe_calls(),
              (std::vector<std::string>{"c:create", "c:enable", "c:start", "c:update", "c:gui"}));
}

TEST(Lifecycle, SpawnedCloneIsNamedAndCreatedAtOnceButUpdatedNextFrame) {
    auto e = make_engine();
    open_scene_text(*e, R"({"templates":[{"name":"Shot","rotation":[0,90,0],
        "components":[{"type":"LifecycleProbe","tag":"shot"}]}],
      "objects":[{"name":"Gun","position":[2,0,0],"components":[{"type":"LifecycleProbe","tag":"gun","spawn":"Shot"}]}]})");
    e->events().set_enabled(true);
    e->step_frame();
    EXPECT_EQ(probe_calls(),
              (std::vector<std::string>{"gun:create", "gun:enable", "gun:start", "gun:update",
                                        "shot:create", "shot:enable", "gun:gui", "shot:gui"}));
    Object* shot = e->find_object("Shot(Clone)");
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(shot->id(), e->find_object("Gun")->id());
    EXPECT_FLOAT_EQ(shot->world_position().x, 3.0f);
    // The template's own rotation: yaw 90 faces +x.
    EXPECT_NEAR(shot->forward().x, 1.0f, 1e-6f);
    ASSERT_EQ(e->events().frame_events().size(), 1u);
    EXPECT_EQ(e->events().frame_events()[0], R"j({"type":"spawn","id":2,"name":"Shot(Clone)"})j");
    const std::size_t mark = probe_calls().size();
    e->step_frame();
    EXPECT_EQ(calls_since(mark), (std::vector<std::string>{"shot:start", "gun:update",
                                                           "shot:update", "gun:gui", "shot:gui"}));
}

TEST(Lifecycle, NamesAreForgottenOnlyOnceNoObjectCarriesOne) {
    auto e = make_engine();
    open_scene_text(
        *e, R"({"templates":[{"name":"Shot","components":[{"type":"LifecycleProbe","tag":"shot"}]}],
      "objects":[{"name":"Gun","components":[{"type":"LifecycleProbe","tag":"gun","spawn":"Shot"}]},
                 {"name":"B"}]})");
    e->step_frame();  // a clone's name too
    EXPECT_FALSE(e->forget_names());
    ASSERT_NE(e->find_object("Shot(Clone)"), nullptr);
    EXPECT_EQ(e->find_object("Gun")->name(), "Gun");
    EXPECT_EQ(e->find_object("Shot(Clone)")->name(), "Shot(Clone)");
    open_scene_text(*e, R"({"objects":[]})");
    EXPECT_TRUE(e->forget_names());
    // Names kept before and new ones, numbered afresh: each object keeps its own.
    open_scene_text(
        *e, R"({"templates":[{"name":"Shot","components":[{"type":"LifecycleProbe","tag":"shot"}]}],
      "objects":[{"name":"C"},{"name":"Gun","components":[{"type":"LifecycleProbe","tag":"gun","spawn":"Shot"}]}]})");
    e->step_frame();
    std::vector<std::string> names;
    for (const Object* o : e->objects()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"C", "Gun", "Shot(Clone)"}));
    EXPECT_NE(e->find_object("Gun"), nullptr);
    EXPECT_EQ(e->find_object("B"), nullptr);
}

TEST(Lifecycle, ASpawnPastTheObjectBoundIsRefusedNamingTheTemplate) {
    // Two guns each spawn one shot in the first frame: four objects unless a bound refuses
    // the second spawn (a bound counts what the scene holds when the spawn is asked).
    const char* scene = R"({"templates":[{"name":"Shot","components":[]}],
      "objects":[{"name":"A","components":[{"type":"LifecycleProbe","tag":"a","spawn":"Shot"}]},
                 {"name":"B","components":[{"type":"LifecycleProbe","tag":"b","spawn":"Shot"}]}]})";
    const struct {
        std::size_t bound;
        const char* error;  // nullptr: both spawns happen
    } cases[] = {
        {0, nullptr},
        {4, nullptr},
        {3, "spawning \"Shot\": the scene already holds 3 objects, and at most 3 are allowed here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        auto e = make_engine();
        e->set_max_objects(c.bound);
        open_scene_text(*e, scene);
        if (!c.error) {
            e->step_frame();
            EXPECT_EQ(e->objects().size(), 4u);
            continue;
        }
        try {
            e->step_frame();
            ADD_FAILURE() << "the second spawn was not refused";
        } catch (const platform::SceneError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.error), std::string::npos) << message;
        }
    }
}

TEST(Lifecycle, RemovalAtOnceStopsCallbacksAndQueriesInTheSameFrame) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"A","components":[{"type":"LifecycleProbe","tag":"a","remove_self_on_update":true}]},
      {"name":"B","components":[{"type":"LifecycleProbe","tag":"b"}]}]})");
    e->events().set_enabled(true);
    e->step_frame();
    EXPECT_EQ(calls_since(4), (std::vector<std::string>{"a:start", "b:start", "a:update",
                                                        "a:disable", "b:update", "b:gui"}));
    EXPECT_EQ(e->find_object("A"), nullptr);
    EXPECT_EQ(e->objects().size(), 1u);
    EXPECT_EQ(e->events().frame_events().back(), R"({"type":"remove","id":1})");
}

TEST(Lifecycle, AnObjectAFieldRefersToOutlivesItsRemovalUntilTheSceneIsLeft) {
    // A script may still hold its reference after the object went (and reach it when it goes
    // itself): the removed tree stays in memory, inert, until the scene is left. The sanitizer
    // build of the tests catches a read of freed memory here.
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"T","components":[{"type":"LifecycleProbe","tag":"t","remove_self_on_update":true}],
       "children":[{"name":"C"}]},
      {"name":"A","components":[{"type":"LifecycleProbe","tag":"a","target":"T"}]}]})");
    Object* target = e->find_object("A")->get_component<LifecycleProbe>()->target;
    ASSERT_NE(target, nullptr);
    Object* child = target->children().at(0);
    for (int i = 0; i < 3; ++i) e->step_frame();
    EXPECT_EQ(e->find_object("T"), nullptr);
    EXPECT_EQ(e->find_object("C"), nullptr);
    EXPECT_EQ(e->objects().size(), 1u);
    EXPECT_TRUE(target->removed());
    EXPECT_TRUE(child->removed());
    EXPECT_EQ(child->parent(), target);
}

TEST(Lifecycle, AKeptObjectRemovedBeforeItsParentInOneFrameOutlivesIt) {
    // The child a field refers to goes first, on its own, and is kept; its parent, which
    // nothing refers to, goes later in the same frame and is freed. Both are released at the
    // frame's end, the parent first (it was made first): the kept child must forget its parent
    // without reading it. The sanitizer build of the tests catches a read of freed memory here.
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"P","children":[{"name":"C"}]},
      {"name":"A","components":[{"type":"LifecycleProbe","tag":"a","target":"C"}]}]})");
    Object* parent = e->find_object("P");
    ASSERT_NE(parent, nullptr);
    Object* child = e->find_object("A")->get_component<LifecycleProbe>()->target;
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->parent(), parent);
    e->remove(*child);
    e->remove(*parent);
    e->step_frame();
    e->step_frame();
    EXPECT_EQ(e->find_object("P"), nullptr);
    EXPECT_EQ(e->objects().size(), 1u);
    EXPECT_TRUE(child->removed());
    EXPECT_EQ(child->parent(), nullptr);
}

TEST(Lifecycle, RemovalAfterADelayFollowsTheEngineClock) {
    // 0.25 s frames: a removal after 1 s happens at the end of the fourth frame after start.
    auto e = make_engine({}, 0.25f);
    open_scene_text(
        *e,
        R"({"objects":[{"name":"A","components":[{"type":"LifecycleProbe","tag":"a","remove_after":1.0}]}]})");
    for (int frame = 1; frame <= 4; ++frame) {
        ASSERT_NE(e->find_object("A"), nullptr) << "frame " << frame;
        e->step_frame();
    }
    // Started in frame 1 at time 0.25: due at 1.25, the end of frame 5.
    ASSERT_NE(e->find_object("A"), nullptr);
    e->step_frame();
    EXPECT_EQ(e->find_object("A"), nullptr);
    EXPECT_EQ(probe_calls().back(), "a:disable");
}

TEST(Lifecycle, DelayedRemovalsComeDueInTimeOrderAndTheOthersWaitInTheOrderAsked) {
    // 0.25 s frames; the delays asked in an order unlike their due times, two of them equal.
    auto e = make_engine({}, 0.25f);
    std::string objects;
    for (const char* tag : {"a", "b", "c", "d", "f"})
        objects += std::string(objects.empty() ? "" : ",") + R"({"name":")" + tag +
                   R"(","components":[{"type":"LifecycleProbe","tag":")" + tag + R"("}]})";
    open_scene_text(*e, R"({"objects":[)" + objects + "]}");
    const std::vector<std::pair<const char*, float>> asked{
        {"a", 1.0f}, {"b", 0.25f}, {"c", 0.75f}, {"d", 0.25f}, {"f", 0.6f}};
    for (const auto& [name, delay] : asked) e->remove_after(*e->find_object(name), delay);
    const auto waiting = [&] {
        std::vector<platform::ObjectId> ids;
        for (const auto& d : e->delayed_removals()) ids.push_back(d.id);
        return ids;
    };
    const auto id = [&](const char* name) { return e->find_object(name)->id(); };
    const std::vector<platform::ObjectId> a_c_f{id("a"), id("c"), id("f")};
    const platform::ObjectId a = id("a");
    // Each frame: the objects disabled at its end, in order, and the removals still waiting.
    const std::vector<std::pair<std::vector<std::string>, std::vector<platform::ObjectId>>> frames{
        {{"b:disable", "d:disable"}, a_c_f},  // t = 0.25: equal times in the order asked
        {{}, a_c_f},                          // t = 0.5
        {{"f:disable", "c:disable"}, {a}},    // t = 0.75: the earlier time first
        {{"a:disable"}, {}}};                 // t = 1
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        const std::size_t mark = probe_calls().size();
        e->step_frame();
        std::vector<std::string> disabled;
        for (const auto& call : calls_since(mark))
            if (call.find(":disable") != std::string::npos) disabled.push_back(call);
        EXPECT_EQ(disabled, frames[frame].first) << "frame " << frame + 1;
        EXPECT_EQ(waiting(), frames[frame].second) << "frame " << frame + 1;
    }
    EXPECT_TRUE(e->objects().empty());
}

TEST(Lifecycle, ZeroDelayRemovalHappensAtTheEndOfTheSameFrame) {
    auto e = make_engine();
    open_scene_text(
        *e,
        R"({"objects":[{"name":"A","components":[{"type":"LifecycleProbe","tag":"a","remove_after":0}]}]})");
    e->step_frame();
    EXPECT_EQ(e->find_object("A"), nullptr);
    EXPECT_EQ(calls_since(2),
              (std::vector<std::string>{"a:start", "a:update", "a:gui", "a:disable"}));
}

TEST(Lifecycle, SceneLoadTakesEffectNextFrameAndDisablesTheOldScene) {
    auto e = make_engine(fixtures_dir() / "core");
    e->open_scene(0);
    e->step_frame();
    e->load_scene(1);
    EXPECT_EQ(e->scene_index(), 0);
    const std::size_t mark = probe_calls().size();
    e->events().set_enabled(true);
    e->step_frame();
    EXPECT_EQ(e->scene_index(), 1);
    EXPECT_EQ(calls_since(mark),
              (std::vector<std::string>{"menu:disable", "level:create", "level:enable",
                                        "level:start", "level:update", "level:gui"}));
    EXPECT_EQ(e->events().frame_events().front(), R"({"type":"load","index":1})");
}

namespace {

// Turns its target object off in its update, and records that it did.
class Switcher : public platform::Component {
  public:
    static void describe(platform::FieldList<Switcher>& f) { f.add("target", &Switcher::target); }
    void on_update() override {
        probe_calls().push_back("switcher:update");
        if (target) target->set_active(false);
    }
    Object* target = nullptr;
};

}  // namespace

TEST(Lifecycle, UpdatesFollowObjectAndComponentOrderAndSkipWhatAnEarlierUpdateTurnedOff) {
    register_once<Switcher>("LifecycleTestSwitcher");
    auto e = make_engine();
    // Components without an update of their own (FieldProbe) stand between those with one;
    // B turns C off before C's turn; E's first component removes its object, so its second
    // one gets no update.
    open_scene_text(*e, R"({"objects":[
      {"name":"A","components":[{"type":"LifecycleProbe","tag":"a1"},{"type":"FieldProbe","needed":1},
                                {"type":"LifecycleProbe","tag":"a2"}]},
      {"name":"B","components":[{"type":"FieldProbe","needed":1},{"type":"LifecycleTestSwitcher","target":"c"}]},
      {"id":"c","name":"C","components":[{"type":"LifecycleProbe","tag":"c1"},{"type":"LifecycleProbe","tag":"c2"}]},
      {"name":"E","components":[{"type":"LifecycleProbe","tag":"e1","remove_self_on_update":true},
                                {"type":"LifecycleProbe","tag":"e2"}]},
      {"name":"D","children":[{"name":"D1","components":[{"type":"LifecycleProbe","tag":"d1"}]}],
       "components":[{"type":"LifecycleProbe","tag":"d"}]}
    ]})");
    const std::size_t mark = probe_calls().size();
    e->step_frame();
    const std::vector<std::string> updates = [&] {
        std::vector<std::string> out;
        for (const auto& call : calls_since(mark))
            if (call.find(":update") != std::string::npos ||
                call.find(":disable") != std::string::npos)
                out.push_back(call);
        return out;
    }();
    EXPECT_EQ(updates, (std::vector<std::string>{
                           "a1:update", "a2:update", "switcher:update", "c1:disable", "c2:disable",
                           "e1:update", "e1:disable", "e2:disable", "d:update", "d1:update"}));
    // The next frame: C stays off, E is gone.
    const std::size_t second = probe_calls().size();
    e->step_frame();
    std::vector<std::string> next;
    for (const auto& call : calls_since(second))
        if (call.find(":update") != std::string::npos) next.push_back(call);
    EXPECT_EQ(next, (std::vector<std::string>{"a1:update", "a2:update", "switcher:update",
                                              "d:update", "d1:update"}));
}

TEST(Lifecycle, ReleasingRemovedObjectsKeepsTheOthersInOrderAndFindable) {
    auto e = make_engine();
    open_scene_text(*e, R"({"templates":[
        {"name":"Box","components":[{"type":"LifecycleProbe","tag":"box"}],
         "children":[{"name":"Lid","components":[{"type":"LifecycleProbe","tag":"lid"}]}]}],
      "objects":[]})");
    std::vector<Object*> boxes;
    for (int i = 0; i < 12; ++i)
        boxes.push_back(&e->spawn(*e->find_template("Box"), platform::Vec3(float(i), 0, 0)));
    e->step_frame();
    // Removed at once, after a delay and with their parent, in an order unlike the ids'.
    std::vector<platform::ObjectId> gone, kept;
    const platform::ObjectId first_lid = boxes[0]->children()[0]->id();
    e->remove(*boxes[7]);
    e->remove_after(*boxes[2], 0.0f);
    e->remove(*boxes[0]->children()[0]);
    e->remove(*boxes[11]);
    e->remove(*boxes[4]);
    for (int i : {7, 2, 11, 4}) {
        gone.push_back(boxes[i]->id());
        gone.push_back(boxes[i]->children()[0]->id());
    }
    gone.push_back(first_lid);
    std::vector<platform::ObjectId> all;
    for (Object* o : e->objects()) all.push_back(o->id());
    e->step_frame();
    std::vector<platform::ObjectId> now;
    for (Object* o : e->objects()) now.push_back(o->id());
    for (platform::ObjectId id : all)
        if (std::find(gone.begin(), gone.end(), id) == gone.end()) kept.push_back(id);
    EXPECT_EQ(now, kept);
    for (platform::ObjectId id : kept) EXPECT_NE(e->find_object(id), nullptr) << id;
    for (platform::ObjectId id : gone) EXPECT_EQ(e->find_object(id), nullptr) << id;
    // Those left still update, in order; the removed ones never again.
    const std::size_t mark = probe_calls().size();
    e->step_frame();
    std::size_t updates = 0;
    for (const auto& call : calls_since(mark)) updates += call.find(":update") != std::string::npos;
    EXPECT_EQ(updates, kept.size());
}

TEST(Lifecycle, ObjectsRemovedAFewAtATimeLeaveTheOthersUpdatingInOrder) {
    // One or two removals a frame among many objects, spawns in between: the lists the engine
    // keeps for its passes are tidied only now and then, and must answer the same throughout.
    auto e = make_engine();
    open_scene_text(*e, R"({"templates":[
        {"name":"Box","components":[{"type":"LifecycleProbe"}]}], "objects":[]})");
    std::vector<platform::ObjectId> live, gone;
    const auto add = [&] {
        Object& o = e->spawn(*e->find_template("Box"), platform::Vec3(0.0f));
        o.get_component<LifecycleProbe>()->tag = std::to_string(o.id());
        live.push_back(o.id());
    };
    const auto remove = [&](std::size_t at) {
        e->remove(*e->find_object(live[at]));
        gone.push_back(live[at]);
        live.erase(live.begin() + static_cast<long>(at));
    };
    for (int i = 0; i < 80; ++i) add();
    e->step_frame();
    for (std::size_t round = 0; round < 60; ++round) {
        remove(round * 7 % live.size());
        if (round % 5 == 0) remove(live.size() / 2);
        if (round % 2 == 0) add();
        const std::size_t mark = probe_calls().size();
        e->step_frame();
        std::vector<platform::ObjectId> updated, listed;
        for (const auto& call : calls_since(mark))
            if (const auto at = call.find(":update"); at != std::string::npos)
                updated.push_back(static_cast<platform::ObjectId>(std::stoul(call.substr(0, at))));
        for (Object* o : e->objects()) listed.push_back(o->id());
        ASSERT_EQ(updated, live) << "round " << round;
        ASSERT_EQ(listed, live) << "round " << round;
        ASSERT_EQ(e->find_object("Box(Clone)"), e->find_object(live.front()));
        for (platform::ObjectId id : gone) ASSERT_EQ(e->find_object(id), nullptr) << id;
        for (platform::ObjectId id : live) ASSERT_NE(e->find_object(id), nullptr) << id;
    }
}

TEST(Clock, FrameLengthCanChangeIncludingZero) {
    auto e = make_engine({}, 0.25f);
    open_scene_text(*e, R"({"objects":[]})");
    e->step_frame();
    EXPECT_EQ(e->delta_time(), 0.25f);
    EXPECT_EQ(e->frame_count(), 1u);
    e->set_frame_seconds(0.0f);
    e->step_frame();
    e->step_frame();
    EXPECT_EQ(e->delta_time(), 0.0f);
    EXPECT_EQ(e->frame_count(), 3u);
    EXPECT_DOUBLE_EQ(e->time(), 0.25);
}

TEST(AppServices, OnlyWebAddressesAreOpened) {
    auto e = make_engine();
    std::vector<std::string> opened;
    e->set_url_opener([&](const std::string& url) { opened.push_back(url); });
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\";rm -rf ~", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(e->open_url(c.url), c.opens) << c.url;
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.org/privacy", "HTTP://example.org"}));
}

namespace {

// Turns objects on and off, removes and spawns them from its hooks, chosen by a fixed
// sequence of numbers. In its update, where the pass goes on from, it asks the engine before
// and after whether what it keeps for the pass still agrees with the flags of every listed
// component and its objects. (Within the other hooks the engine is amid a change.)
class Meddler : public platform::Component {
  public:
    static void describe(platform::FieldList<Meddler>&) {}
    void on_update() override { meddle(true); }
    void on_enable() override { meddle(false); }
    void on_disable() override { meddle(false); }
    void on_start() override { meddle(false); }

    static inline unsigned state = 1;
    static inline int depth = 0;
    static inline std::size_t checks = 0, disagreements = 0;
    static inline const platform::Template* tree = nullptr;

  private:
    static unsigned next() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fffu;
    }
    void check() const {
        ++checks;
        if (!engine().updaters_agree()) ++disagreements;
    }
    void meddle(bool updating) {
        if (updating) check();
        // Hooks called from hooks meddle a little further, not without end.
        if (depth >= 3 || (!updating && next() % 3 != 0)) return;
        ++depth;
        const std::vector<Object*> live = engine().objects();
        const unsigned what = next() % 8;
        if (!live.empty()) {
            Object& target = *live[next() % live.size()];
            if (what < 5)
                target.set_active(!target.active_self());
            else if (what == 5)
                engine().remove(target);
        }
        if (what >= 6 && updating && live.size() < 60 && tree)
            engine().spawn(*tree, platform::Vec3(0.0f));
        --depth;
        if (updating) check();
    }
};

}  // namespace

TEST(Lifecycle, WhatTheUpdatePassKeepsAgreesWithTheFlagsThroughEveryChange) {
    register_once<Meddler>("LifecycleTestMeddler");
    // Parents with updating children, a child off from the start, followers among them: turned
    // off and on, removed and spawned during the pass and from the hooks that it sets off.
    auto e = make_engine();
    open_scene_text(*e, R"({"templates":[
        {"name":"Tree","components":[{"type":"LifecycleTestMeddler"},{"type":"LifecycleProbe","tag":"t"}],
         "children":[
           {"name":"Branch","components":[{"type":"LifecycleTestMeddler"}],
            "children":[{"name":"Leaf","components":[{"type":"FollowProbe","tag":"l"},
                                                     {"type":"LifecycleTestMeddler"}]}]},
           {"name":"Bud","active":false,"components":[{"type":"LifecycleTestMeddler"}]}]}],
      "objects":[]})");
    Meddler::tree = e->find_template("Tree");
    Meddler::state = 7;
    for (int i = 0; i < 8; ++i) e->spawn(*Meddler::tree, platform::Vec3(float(i), 0, 0));
    Meddler::checks = Meddler::disagreements = 0;
    std::size_t updates = 0, disables = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const std::size_t mark = probe_calls().size();
        e->step_frame();
        ASSERT_TRUE(e->updaters_agree()) << "after frame " << frame;
        ASSERT_EQ(Meddler::disagreements, 0u) << "in frame " << frame;
        for (const auto& call : calls_since(mark)) {
            updates += call.find(":update") != std::string::npos;
            disables += call.find(":disable") != std::string::npos;
        }
        if (e->object_count() == 0)
            for (int i = 0; i < 4; ++i) e->spawn(*Meddler::tree, platform::Vec3(0.0f));
    }
    // The run went through many changes and many updates, so the checks above meant something.
    EXPECT_GT(Meddler::checks, 500u);
    EXPECT_GT(updates, 100u);
    EXPECT_GT(disables, 100u);
    Meddler::tree = nullptr;
}

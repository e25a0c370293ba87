/*
 * Probe components turn engine callbacks into text that a test can compare with an expected
 * sequence. Each hook defined here goes through record(), which appends to the one list behind
 * probe_calls(), so entries of different probes interleave in call order and only the tag tells
 * them apart. The static describe() functions bind field names to members, through which a test's
 * data can configure a probe. FieldProbe logs nothing and just holds values of different kinds.
 */
#pragma once
// Components that only tests use: they record what the engine calls on them.
#include <string>
#include <vector>

#include "platform/core/engine.hpp"

namespace testing_support {

// Every lifecycle call of every probe, as "<tag>:<hook>", in call order.
std::vector<std::string>& probe_calls();

class LifecycleProbe : public platform::Component {
  public:
    static void describe(platform::FieldList<LifecycleProbe>& f) {
        f.add("tag", &LifecycleProbe::tag)
            .add("spawn", &LifecycleProbe::spawn)
            .add("remove_self_on_update", &LifecycleProbe::remove_self_on_update)
            .add("remove_after", &LifecycleProbe::remove_after)
            .add("target", &LifecycleProbe::target);
    }
    void on_create() override { record("create"); }
    void on_enable() override { record("enable"); }
    void on_start() override {
        record("start");
        // Negative means no removal is requested, hence the default of -1. Zero passes the test
        // and requests removal with no delay, after "start" is already logged.
        if (remove_after >= 0.0f) engine().remove_after(object(), remove_after);
    }
    void on_update() override;
    void on_gui() override { record("gui"); }
    void on_disable() override { record("disable"); }
    void on_collision_begin(platform::Object& other) override {
        // With tag "a" and an object named "wall" this logs "a:collision:wall".
        record("collision:" + other.name());
    }
    void on_trigger_enter(platform::Object& other) override { record("trigger:" + other.name()); }

    std::string tag = "probe";
    const platform::Template* spawn = nullptr;  // spawned on the first update
    bool remove_self_on_update = false;
    float remove_after = -1.0f;
    platform::Object* target = nullptr;

  private:
    void record(const std::string& hook) { probe_calls().push_back(tag + ":" + hook); }
    bool spawned_ = false;
};

// A probe of the follow phase: it updates after every other component.
class FollowProbe : public LifecycleProbe {
  public:
    static constexpr platform::UpdatePhase update_phase = platform::UpdatePhase::follow;
    // Hides the inherited describe(), so of the base's fields only the tag is listed for this
    // type.
    static void describe(platform::FieldList<FollowProbe>& f) { f.add("tag", &FollowProbe::tag); }
};

// Every field kind, for loader tests.
class FieldProbe : public platform::Component {
  public:
    static void describe(platform::FieldList<FieldProbe>& f) {
        // Keys need not match member names: "object" fills object_ref, and only "needed" is marked
        // required.
        f.add("number", &FieldProbe::number)
            .add("integer", &FieldProbe::integer)
            .add("flag", &FieldProbe::flag)
            .add("text", &FieldProbe::text)
            .add("vector", &FieldProbe::vector)
            .add("object", &FieldProbe::object_ref)
            .add("probe", &FieldProbe::probe)
            .add("shot", &FieldProbe::shot)
            .add_asset_path("file", &FieldProbe::file)
            .add("needed", &FieldProbe::needed, platform::Need::required);
    }
    float number = 0.0f;
    std::int32_t integer = 0;
    bool flag = false;
    std::string text;
    platform::Vec3 vector{0.0f};
    platform::Object* object_ref = nullptr;
    LifecycleProbe* probe = nullptr;
    const platform::Template* shot = nullptr;
    std::string file;
    float needed = 0.0f;
};

void register_probes(platform::ComponentRegistry& registry);

}  // namespace testing_support

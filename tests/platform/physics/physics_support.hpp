#pragma once
// Helpers for the physics tests: test-only components and a scene runner that collects the
// contact callbacks and trace events of each frame.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/physics/physics.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/probes.hpp"

namespace physics_test {

// Moves its object with the character mover the way the soldier does: while the latest move
// touched ground it takes `velocity`, in the air it keeps its speed; gravity pulls it down
// every frame. Records touched_ground() as read at the start of each update.
class Walker : public platform::Component {
  public:
    static void describe(platform::FieldList<Walker>& f) {
        f.add("velocity", &Walker::velocity).add("gravity", &Walker::gravity);
    }
    void on_create() override { mover = object().get_component<platform::CharacterMover>(); }
    void on_update() override {
        const float dt = engine().delta_time();
        grounded.push_back(mover->touched_ground());
        if (grounded.back()) force = velocity;
        force.y -= gravity * dt;
        mover->move(force * dt);
        heights.push_back(object().world_position().y);
    }

    platform::Vec3 velocity{0.0f};
    float gravity = 0.0f;
    platform::CharacterMover* mover = nullptr;
    platform::Vec3 force{0.0f};
    std::vector<bool> grounded;
    std::vector<float> heights;
};

// Removes its own object when a contact begins.
class RemoveOnContact : public platform::Component {
  public:
    void on_collision_begin(platform::Object&) override { engine().remove(object()); }
    void on_trigger_enter(platform::Object&) override { engine().remove(object()); }
};

inline void register_components() {
    static const bool done = [] {
        testing_support::registry().add<Walker>("PhysicsTestWalker");
        testing_support::registry().add<RemoveOnContact>("PhysicsTestRemoveOnContact");
        return true;
    }();
    (void)done;
}

struct Frame {
    std::vector<std::string> calls;   // "<tag>:collision:<other>" / "<tag>:trigger:<other>"
    std::vector<std::string> events;  // "collision A B" / "trigger A B"
};

// A scene over tests/fixtures/physics (the game's layer table), trace recording on.
class Scene {
  public:
    explicit Scene(const std::string& json, float dt = 1.0f / 60.0f)
        : e_((register_components(),
              testing_support::make_engine(testing_support::fixtures_dir() / "physics", dt))) {
        e_->events().set_enabled(true);
        testing_support::open_scene_text(*e_, json);
    }

    platform::Engine& engine() { return *e_; }
    platform::Object& object(const std::string& name) {
        platform::Object* o = e_->find_object(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    bool has(const std::string& name) { return e_->find_object(name) != nullptr; }
    template <class T>
    T& component(const std::string& name) {
        return *object(name).get_component<T>();
    }

    Frame step() {
        testing_support::probe_calls().clear();
        e_->events().clear();
        e_->step_frame();
        Frame f;
        for (const auto& c : testing_support::probe_calls())
            if (c.find(":collision:") != std::string::npos ||
                c.find(":trigger:") != std::string::npos)
                f.calls.push_back(c);
        for (const auto& line : e_->events().frame_events()) {
            const auto j = nlohmann::json::parse(line);
            const std::string type = j.value("type", "");
            if (type == "collision" || type == "trigger")
                f.events.push_back(type + " " + std::to_string(j["a"].get<unsigned>()) + " " +
                                   std::to_string(j["b"].get<unsigned>()));
        }
        return f;
    }
    // Every contact callback over `frames` frames.
    std::vector<std::string> run(int frames) {
        std::vector<std::string> all;
        for (int i = 0; i < frames; ++i)
            for (auto& c : step().calls) all.push_back(c);
        return all;
    }

  private:
    testing_support::TestEngine e_;
};

}  // namespace physics_test

/*
 * The editing helpers load a scene as JSON and change it in place; a Level then dumps that JSON
 * into a new engine and steps it through a headless runner. The runner writes its trace to a
 * string stream, and after each run the new lines become Frame values that tests query by object,
 * event or state field. Edits must come before the Level is built, because it works from the
 * dumped text. Editing helpers throw on an unknown name, so a renamed object fails the test
 * loudly.
 */
#pragma once
// The soldier's test level (tests/fixtures/player), edited per test and played through the
// headless runner with a scripted input; every frame's trace line is kept, parsed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/input_script.hpp"
#include "backends/headless/runner.hpp"
#include "platform/core/scene_file.hpp"
#include "platform/touch/touch_controls.hpp"
#include "tests/support/fixture.hpp"

namespace soldier_test {
using nlohmann::json;

// A sixty-fourth of a second: sums of it are exact, so the strict "more than 0.5 s" and
// "more than 1 s" tests land on known frames.
inline constexpr float kDt = 1.0f / 64.0f;

inline std::filesystem::path assets() { return testing_support::fixtures_dir() / "player"; }

inline json scene_file(const std::string& file) {
    return json::parse(platform::read_text_file(assets() / "scenes" / file));
}
inline json level() { return scene_file("2-level.json"); }
inline json turret_scene() { return scene_file("3-turret.json"); }

// The object of that name, at the top level or among the children.
inline json* find_in(json& objects, const std::string& name) {
    // Depth first: an object is tested before its children, and its whole subtree before the next
    // sibling, so the first match in file order wins when names repeat. The pointer leads into
    // `objects` itself, which is what makes in-place edits possible.
    for (json& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (json* found = find_in(o["children"], name)) return found;
    }
    return nullptr;
}
// Writes through the returned reference change `scene`. Don't hold it across an insert or erase in
// the same array, which can move the elements.
inline json& object(json& scene, const std::string& name) {
    json* o = find_in(scene["objects"], name);
    if (!o) throw std::runtime_error("no object " + name + " in the test scene");
    return *o;
}
inline json& component(json& scene, const std::string& name, const std::string& type) {
    for (json& c : object(scene, name)["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no " + type + " on " + name);
}
inline void remove_component(json& scene, const std::string& name, const std::string& type) {
    json& list = object(scene, name)["components"];
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]["type"] == type) {
            // Erasing shifts the later elements down, so the loop ends here rather than going on
            // with a stale index. A second component of the same type would stay.
            list.erase(i);
            return;
        }
    throw std::runtime_error("no " + type + " on " + name);
}
// Takes the entry out of the HUD's control list only; other components in the scene are left as
// they are.
inline void remove_control(json& scene, const std::string& control) {
    json& list = component(scene, "HUD", "TouchControls")["controls"];
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]["name"] == control) {
            list.erase(i);
            return;
        }
    throw std::runtime_error("no control " + control);
}
inline json& soldier(json& scene) { return component(scene, "Soldier", "girasoldier"); }
// The whole position is replaced, so a z other than 0 in the scene file is lost.
inline void place(json& scene, const std::string& name, float x, float y) {
    object(scene, name)["position"] = {x, y, 0};
}

// One trace line.
struct Frame {
    json line;

    int scene() const { return line["scene"].get<int>(); }
    // `field` is the full traced name, such as "enemy1.activa"; `at` throws if the trace has no
    // such field.
    const json& state(const std::string& field) const { return line["state"].at(field); }
    // Null means the object is absent from this frame's trace, which lets a test check for
    // absence; object() below turns the same case into an exception.
    const json* find(const std::string& name) const {
        for (const json& o : line["objects"])
            if (o["name"] == name) return &o;
        return nullptr;
    }
    const json& object(const std::string& name) const {
        const json* o = find(name);
        if (!o) throw std::runtime_error("no object " + name + " in frame " + line["frame"].dump());
        return *o;
    }
    platform::Vec3 position(const std::string& name) const { return vec(object(name)["position"]); }
    platform::Vec3 forward(const std::string& name) const { return vec(object(name)["forward"]); }
    platform::Vec3 up(const std::string& name) const { return vec(object(name)["up"]); }
    bool active(const std::string& name) const { return object(name)["active"].get<bool>(); }
    // Copies the matching events in trace order. With no match the result is empty, so check that
    // before indexing it.
    std::vector<json> events(const std::string& type) const {
        std::vector<json> out;
        for (const json& e : line["events"])
            if (e["type"] == type) out.push_back(e);
        return out;
    }
    std::vector<std::string> clips() const {
        std::vector<std::string> out;
        for (const json& e : events("clip")) out.push_back(e["clip"]);
        return out;
    }
    std::vector<std::string> spawned() const {
        std::vector<std::string> out;
        for (const json& e : events("spawn")) out.push_back(e["name"]);
        return out;
    }
    static platform::Vec3 vec(const json& v) {
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }
};

// A fresh engine (class-wide state restored) with `scene` open, and the runner that plays it.
class Level {
  public:
    explicit Level(const json& scene, const std::string& input = "", float dt = kDt)
        : engine_(testing_support::make_engine(assets(), dt)) {
        // The scene has to be open before the runner is created and steps the engine.
        testing_support::open_scene_text(*engine_, scene.dump());
        runner_ = std::make_unique<headless::HeadlessRunner>(
            *engine_, headless::InputScript::parse(input, "test input"), &trace_);
    }

    // Plays `frames` more frames; their trace lines are appended to frames().
    void run(std::uint64_t frames) {
        runner_->run(frames);
        std::string text;
        while (std::getline(trace_, text)) frames_.push_back(Frame{json::parse(text)});
        // getline stops by hitting the end of the stream, which sets its eof and fail flags; left
        // set, they would make the runner's next writes fail. clear() resets only the flags, and
        // the read position stays put, so the next run() parses just the new lines.
        trace_.clear();
    }
    // Frames counted from 1, as in the input script.
    const Frame& frame(std::size_t n) const { return frames_.at(n - 1); }
    // run() appends to this vector and may reallocate it, so copy a Frame that has to outlive a
    // later run().
    const std::vector<Frame>& frames() const { return frames_; }
    platform::Engine& engine() { return *engine_; }

    // Requires an object called HUD with a TouchControls component in the open scene; neither
    // lookup is checked.
    platform::TouchControls& hud() {
        return *engine_->find_object("HUD")->get_component<platform::TouchControls>();
    }
    // Frames (from 1) in which something named `name` was spawned.
    std::vector<std::size_t> spawn_frames(const std::string& name) const {
        // A frame is listed once per matching event: two spawns at index 4 give 5, 5. The added 1
        // makes the numbers fit frame().
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < frames_.size(); ++i)
            for (const auto& s : frames_[i].spawned())
                if (s == name) out.push_back(i + 1);
        return out;
    }
    std::vector<std::size_t> clip_frames(const std::string& clip) const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < frames_.size(); ++i)
            for (const auto& c : frames_[i].clips())
                if (c == clip) out.push_back(i + 1);
        return out;
    }

  private:
    // Members are destroyed in reverse order, so the runner goes before the stream and the engine
    // it was handed.
    testing_support::TestEngine engine_;
    std::stringstream trace_;
    std::unique_ptr<headless::HeadlessRunner> runner_;
    std::vector<Frame> frames_;
};

// Input script lines.
inline std::string stick(int frame, float x, float y, const std::string& name = "LeftThumbStick") {
    // One JSON object per line; the trailing newline lets tests join several of these strings with
    // + into one script.
    json j{{"frame", frame}, {"stick", name}, {"x", x}, {"y", y}};
    return j.dump() + "\n";
}
inline std::string release(int frame, const std::string& name = "LeftThumbStick") {
    json j{{"frame", frame}, {"stick", name}, {"release", true}};
    return j.dump() + "\n";
}
inline std::string button(int frame, const std::string& name, bool held) {
    json j{{"frame", frame}, {"button", name}, {"held", held}};
    return j.dump() + "\n";
}

}  // namespace soldier_test

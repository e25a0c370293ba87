#pragma once
// What each fuzz target does with one input. The libFuzzer programs and the test that replays
// the inputs they found share this, so a regression input runs exactly as it did when found.
// An input may end in a clear error or in success; anything else (a crash, a hang, a leak, an
// exception of another kind escaping) is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "backends/headless/input_script.hpp"
#include "backends/headless/runner.hpp"
#include "game/registry.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/json_text.hpp"
#include "platform/setup/game.hpp"
#include "platform/touch/touch_controls.hpp"

namespace fuzz_targets {

struct Outcome {
    bool accepted = false;
    std::string error;  // the loader's or parser's message when refused
};

// Frames a scene that loaded plays, with the level's stick pushed and its buttons pressed on
// and off, so that collisions, spawns of shots and removals run as well as creation. The
// frames are long (a fifth of a second, inside the one-second bound): two seconds of play,
// more than a shot's flight, take ten frames, and each input stays cheap.
inline constexpr int kFramesAfterLoad = 10;
inline constexpr float kFuzzFrameSeconds = 0.2f;
// A scene whose objects spawn more of themselves on contact multiplies them every frame, and
// its contacts grow as their square. Bounds relative to what the scene loaded with keep such
// an input cheap (a few milliseconds, not a fifth of a second) while a large scene still plays:
// play stops after a frame that leaves more than this many objects beyond the loaded ones (the
// corpus' scenes that play grow by two at most in their ten frames),
inline constexpr std::size_t kGrowthPlayed = 64;
// and within a frame a spawn past this many objects beyond the loaded ones is refused (the
// input ends in that error, which the multiplying copies reach within one frame).
inline constexpr std::size_t kGrowthHeld = 128;
// While a scene loads (objects spawned as it is created) a spawn past this many is refused.
inline constexpr std::size_t kMaxObjectsHeld = 1000;
// Frames an input script plays on the small level: until a third of a second after its last action,
// and at most kScriptFrames (actions for later frames are never reached).
inline constexpr std::uint64_t kScriptFrames = 120;
inline constexpr std::uint64_t kFramesAfterScript = 20;
// The engine is reused between inputs (making one reads the shared templates); a fresh one
// every so many inputs keeps bounded what an engine keeps for its lifetime.
inline constexpr int kInputsPerEngine = 2000;

// One engine over an assets folder, kept between inputs. libFuzzer runs its leak check again
// on every input that allocates more than it frees, so each input leaves the engine holding
// what it held before: its scene is closed at the end, what it brought that the engine keeps
// for its lifetime forgotten (names, messages told), and an engine that must go is replaced at
// once (not by the next input).
class EngineHolder {
  public:
    explicit EngineHolder(std::filesystem::path assets) : assets_(std::move(assets)) {}
    platform::Engine& engine() {
        if (!engine_ || ++uses_ > kInputsPerEngine) renew();
        game::trinchera().restore_class_wide_state();
        return *engine_;
    }
    // After an error the engine may hold a half-built scene: the next input gets a new one.
    void discard() { engine_.reset(); }
    // The same, the new engine made now.
    void renew() {
        engine_.reset();
        platform::EngineConfig config;
        config.assets_dir = assets_;
        engine_ = platform::start_game(game::trinchera(), game::every_component_type(), config);
        engine_->set_max_objects(kMaxObjectsHeld);
        // Every input stays within these bounds, so no input grows the engine's lists: an input
        // that did would allocate more than it frees, and libFuzzer would run it again and scan
        // the whole heap for leaks.
        engine_->reserve_objects(kMaxObjectsHeld + kGrowthHeld);
        uses_ = 1;
    }
    // The played scene closed (an empty one opened in its place), its memory given back.
    void close_scene() {
        engine_->open_scene_blueprint(std::make_unique<platform::SceneBlueprint>(), -1);
    }
    // What the input brought that the engine keeps for its lifetime given back: the messages
    // it told (each input tells its own again), and the object names if its scene is closed.
    void forget_input() {
        if (!engine_) return;
        engine_->forget_names();
        engine_->diagnostics().forget_told();
    }

  private:
    std::filesystem::path assets_;
    std::unique_ptr<platform::Engine> engine_;
    int uses_ = 0;
};

// The level's controls, as a player might work them over the frames: run right then left,
// jump once, fire on and off.
inline void press_controls(platform::Engine& engine, headless::ControlDriver& controls, int frame) {
    const float x = frame < kFramesAfterLoad / 2 ? 1.0f : -0.6f;
    controls.drive_level_controls(engine, platform::Vec2(x, frame == 6 ? 0.8f : 0.0f), frame == 2,
                                  frame % 4 < 2);
}

// Told after each frame a loaded scene plays (a test watches the play through it).
using FrameWatcher = std::function<void(const platform::Engine&)>;

// A template file: {"templates": [...]} without "objects". Its templates are read into a
// library of their own beside the engine's, then checked as a scene load checks them.
inline bool is_template_file(const nlohmann::json& root) {
    return root.is_object() && root.contains("templates") && !root.contains("objects");
}

// Whether the text passes the checks that come before parsing.
inline bool within_parse_limits(std::string_view text) {
    return text.size() <= platform::SceneLimits::max_file_bytes &&
           !platform::json_text::too_deep(text, platform::SceneLimits::max_nesting);
}

// Told when an input within the parse limits is not JSON (its parse refused it).
using NotJsonWatcher = std::function<void(std::string_view)>;

// `parsed` (the tree the text parses to, when the caller has it already) if the text passes
// the checks that come before parsing; else the text parsed as the loader parses it, into `own`.
inline nlohmann::json& parsed_scene(std::string_view text, nlohmann::json* parsed,
                                    nlohmann::json& own, const NotJsonWatcher& not_json = {}) {
    if (parsed && within_parse_limits(text)) return *parsed;
    try {
        own = platform::parse_json_text(text, "fuzz scene");
    } catch (const platform::SceneError&) {
        if (not_json && within_parse_limits(text)) not_json(text);
        throw;
    }
    return own;
}

// At the end of an input, however it ends: the engine (the one it ran in, or the one that
// replaced it) forgets what the input brought.
struct ForgetInput {
    EngineHolder& holder;
    ~ForgetInput() { holder.forget_input(); }
};

// Moves a tree back where it was lent from, however the scope is left.
struct GiveBack {
    nlohmann::json& lent;
    nlohmann::json& owner;
    ~GiveBack() { owner = std::move(lent); }
};

// The scene loader with every platform and game component, over the shipped assets (their
// templates resolve, asset paths are checked against them). A scene that loads is played.
// `parsed`: the tree `text` parses to, if the caller has it (the mutator's own); it is read,
// and left as it was. `not_json` is told when the text, parsed here, is not JSON.
inline Outcome load_scene(std::string_view text, EngineHolder& holder,
                          const FrameWatcher& watch = {}, nlohmann::json* parsed = nullptr,
                          const NotJsonWatcher& not_json = {}) {
    const ForgetInput forget{holder};
    platform::Engine& engine = holder.engine();
    engine.set_max_objects(kMaxObjectsHeld);
    bool playing = false;
    try {
        // Parsed once: what the file holds decides how it is read.
        auto shared_text = std::make_shared<const std::string>(text);
        nlohmann::json own;
        nlohmann::json& root = parsed_scene(*shared_text, parsed, own, not_json);
        if (is_template_file(root)) {
            platform::TemplateLibrary library;
            std::vector<platform::TemplateLibrary::ParsedFile> files;
            files.push_back({"fuzz templates", std::move(shared_text), std::move(root)});
            const GiveBack give_back{files.front().root, root};
            library.load_parsed(files, engine.registry(), engine.config().assets_dir);
            library.for_each([&](const platform::Template& t) { engine.check_template(t); });
            return Outcome{true, {}};
        }
        auto blueprint = platform::parse_scene_json(root, std::move(shared_text), "fuzz scene",
                                                    engine.load_context());
        engine.open_scene_blueprint(std::move(blueprint), -1);
        playing = true;
        const std::size_t loaded = engine.object_count();
        engine.set_max_objects(loaded + kGrowthHeld);
        engine.set_frame_seconds(kFuzzFrameSeconds);
        headless::ControlDriver controls;
        const bool has_controls = !engine.find_components<platform::TouchControls>().empty();
        for (int i = 0; i < kFramesAfterLoad; ++i) {
            if (has_controls) press_controls(engine, controls, i);
            const bool going = platform::run_logic_frame(engine);
            if (watch) watch(engine);
            if (!going || engine.object_count() > loaded + kGrowthPlayed) break;
        }
    } catch (const platform::SceneError& e) {
        // A refused load leaves the engine as it was; a fault in play may leave half a frame.
        if (playing) holder.renew();
        return Outcome{false, e.what()};
    }
    if (engine.quit_requested())
        holder.renew();  // a quit engine plays no more frames
    else
        holder.close_scene();
    return Outcome{true, {}};
}

inline Outcome load_scene(std::string_view text, const std::filesystem::path& assets) {
    EngineHolder holder(assets);
    return load_scene(text, holder);
}

inline Outcome parse_input_script(std::string_view text) {
    try {
        headless::InputScript::parse(text, "fuzz input");
    } catch (const headless::InputScriptError& e) {
        return Outcome{false, e.what()};
    }
    return Outcome{true, {}};
}

// The input-script parser, then the script played on a small level (the soldier's test level:
// his controls, shots, the ground).
// A runner stays in its engine for good (as its input system), so each script gets a new one.
inline Outcome play_input_script(std::string_view text, EngineHolder& level) {
    Outcome outcome{true, {}};
    try {
        auto script = headless::InputScript::parse(text, "fuzz input");
        const std::uint64_t frames =
            std::min(kScriptFrames, script.last_frame() + kFramesAfterScript);
        platform::Engine& engine = level.engine();
        engine.open_scene(2);
        headless::HeadlessRunner runner(engine, std::move(script), nullptr);
        runner.run(frames);
    } catch (const headless::InputScriptError& e) {
        outcome = Outcome{false, e.what()};
    }
    level.discard();
    return outcome;
}

}  // namespace fuzz_targets

#pragma once
// What each fuzz target does with one input. The libFuzzer programs and the test that replays
// the inputs they found share this, so a regression input runs exactly as it did when found.
// An input may end in a clear error or in success; anything else (a crash, a hang, a leak, an
// exception of another kind escaping) is a finding.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "backends/headless/input_script.hpp"
#include "game/registry.hpp"
#include "platform/core/engine.hpp"
#include "platform/setup/game.hpp"

namespace fuzz_targets {

struct Outcome {
    bool accepted = false;
    std::string error;  // the loader's or parser's message when refused
};

// Frames a scene that loaded runs, so that what its components make of their fields on
// creation, start and the first updates is fuzzed as well.
inline constexpr int kFramesAfterLoad = 3;

// The scene loader with every platform and game component, over the shipped assets (their
// templates resolve, asset paths are checked against them). A scene that loads is opened in a
// fresh engine and run for a few frames.
inline Outcome load_scene(std::string_view text, const std::filesystem::path& assets) {
    platform::EngineConfig config;
    config.assets_dir = assets;
    auto engine = platform::start_game(game::trinchera(), game::every_component_type(), config);
    try {
        auto blueprint = platform::parse_scene_text(text, "fuzz scene", engine->load_context());
        engine->open_scene_blueprint(std::move(blueprint), -1);
        for (int i = 0; i < kFramesAfterLoad; ++i)
            if (!platform::run_logic_frame(*engine)) break;
    } catch (const platform::SceneError& e) {
        return Outcome{false, e.what()};
    }
    return Outcome{true, {}};
}

inline Outcome parse_input_script(std::string_view text) {
    try {
        headless::InputScript::parse(text, "fuzz input");
    } catch (const headless::InputScriptError& e) {
        return Outcome{false, e.what()};
    }
    return Outcome{true, {}};
}

}  // namespace fuzz_targets

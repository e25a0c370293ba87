/*
 * Lets the autoplay play level 1 once while its input is recorded, then replays that input in
 * fresh engines and times every frame. Both halves start from level1_engine, because a script of
 * inputs only reproduces the run from the same starting state. The replay yields times, the peak
 * object count and a final state hash.
 */
#include "bench/level1.hpp"

#include <chrono>
#include <sstream>

#include "app/autoplay.hpp"
#include "app/input_recorder.hpp"
#include "backends/headless/runner.hpp"
#include "bench/scale_level.hpp"
#include "game/registry.hpp"
#include "platform/core/state_hash.hpp"
#include "platform/setup/game.hpp"

namespace bench {

namespace {

std::unique_ptr<platform::Engine> level1_engine(const std::filesystem::path& assets) {
    platform::EngineConfig config;
    config.assets_dir = assets;
    auto engine = platform::start_game(game::trinchera(), game::every_component_type(), config);
    engine->open_scene(kLevel1Scene);
    return engine;
}

}  // namespace

const Level1Recording& level1_recording(const std::filesystem::path& assets) {
    // Made on the first call and kept; a later call gets the same recording whatever assets path
    // it passes.
    static const Level1Recording made = [&] {
        auto engine = level1_engine(assets);
        std::ostringstream recording, said;
        std::uint64_t frames = 0;
        {
            // The inner block ends the recorder, autoplay and runner before the recorded text is
            // read, and while the engine they use still exists.
            app::InputRecorder recorder(*engine, recording);
            app::Autoplay autoplay(said);
            autoplay.attach(*engine);
            headless::HeadlessRunner runner(*engine, headless::InputScript{}, nullptr);
            runner.set_player(&autoplay);
            frames = runner.run(kLevel1MaxFrames).frames;
        }
        return Level1Recording{recording.str(), frames};
    }();
    return made;
}

Level1Run replay_level1(const std::filesystem::path& assets, const Level1Recording& recording) {
    auto engine = level1_engine(assets);
    headless::HeadlessRunner runner(
        *engine, headless::InputScript::parse(recording.script, "level 1 recording"), nullptr);
    Level1Run run;
    using clock = std::chrono::steady_clock;
    for (std::uint64_t f = 0; f < recording.frames && !engine->quit_requested(); ++f) {
        const auto start = clock::now();
        // One runner steps through the whole script a frame at a time, so each frame can be timed
        // and then sorted by the scene it ended in.
        runner.run(1);
        const double seconds = std::chrono::duration<double>(clock::now() - start).count();
        ++run.frames;
        if (engine->scene_index() == kLevel1Scene) {
            ++run.level_frames;
            run.level_seconds += seconds;
        }
        run.peak_objects = std::max(run.peak_objects, engine->objects().size());
    }
    run.final_hash = platform::to_hex(platform::state_hash(*engine));
    return run;
}

}  // namespace bench

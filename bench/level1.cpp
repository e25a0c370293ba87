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

namespace {

// Replays the recording in a fresh engine. Timed, it reads the clock once a frame (the end of
// one frame is the start of the next: under WebAssembly a clock read costs a call out to
// JavaScript, a tenth of a level-1 frame's native cost) and does nothing else between frames
// that it could count; untimed, it counts the objects of every frame instead.
Level1Run replay(const std::filesystem::path& assets, const Level1Recording& recording,
                 bool timed) {
    auto engine = level1_engine(assets);
    headless::HeadlessRunner runner(
        *engine, headless::InputScript::parse(recording.script, "level 1 recording"), nullptr);
    Level1Run run;
    run.peak_objects = recording.peak_objects;
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    for (std::uint64_t f = 0; f < recording.frames && !engine->quit_requested(); ++f) {
        runner.run(1);
        ++run.frames;
        const bool in_level = engine->scene_index() == kLevel1Scene;
        if (timed) {
            const auto now = clock::now();
            if (in_level) run.level_seconds += std::chrono::duration<double>(now - last).count();
            last = now;
        } else {
            run.peak_objects = std::max(run.peak_objects, engine->objects().size());
        }
        if (in_level) ++run.level_frames;
    }
    run.final_hash = platform::to_hex(platform::state_hash(*engine));
    return run;
}

}  // namespace

const Level1Recording& level1_recording(const std::filesystem::path& assets) {
    static const Level1Recording made = [&] {
        auto engine = level1_engine(assets);
        std::ostringstream recording, said;
        std::uint64_t frames = 0;
        {
            app::InputRecorder recorder(*engine, recording);
            app::Autoplay autoplay(said);
            autoplay.attach(*engine);
            headless::HeadlessRunner runner(*engine, headless::InputScript{}, nullptr);
            runner.set_player(&autoplay);
            frames = runner.run(kLevel1MaxFrames).frames;
        }
        Level1Recording made{recording.str(), frames, 0};
        made.peak_objects = replay(assets, made, false).peak_objects;
        return made;
    }();
    return made;
}

Level1Run replay_level1(const std::filesystem::path& assets, const Level1Recording& recording) {
    return replay(assets, recording, true);
}

}  // namespace bench

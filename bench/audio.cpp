// The sound's cost: synthesising every sound and piece of music at start-up, and mixing one
// 60 Hz frame with every voice busy and the music on (a level's busiest frame for the mixer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>

#include "audio/director.hpp"
#include "audio/mixer.hpp"
#include "audio/sound_bank.hpp"
#include "audio/sound_data.hpp"
#include "backends/headless/runner.hpp"
#include "bench/level1.hpp"
#include "bench/scale_level.hpp"
#include "game/registry.hpp"
#include "platform/setup/setup.hpp"

namespace {

const audio::AudioData& sound_data() {
    static const audio::AudioData data =
        audio::load_audio_data(std::string(TRINCHERA_ASSETS) + "/audio/sounds.json");
    return data;
}

void audio_synthesis(benchmark::State& state) {
    std::size_t samples = 0;
    for (auto _ : state) {
        audio::SoundBank bank(sound_data());
        samples = bank.total_samples();
        benchmark::DoNotOptimize(samples);
    }
    state.counters["samples"] = static_cast<double>(samples);
}

void audio_mix_frame(benchmark::State& state) {
    const audio::SoundBank bank(sound_data());
    const audio::MixParams& mix = sound_data().mix;
    audio::Mixer mixer(mix.voices, mix.limit);
    // The longest effect in every voice, restarted whenever voices end, over the level's loop.
    const audio::Clip* longest = nullptr;
    for (const auto& [name, params] : sound_data().sounds)
        if (const audio::Clip* c = bank.sound(name);
            !longest || c->samples.size() > longest->samples.size())
            longest = c;
    mixer.set_music(bank.music(sound_data().default_music), mix.music_gain, true);
    std::vector<std::int16_t> out;
    constexpr int kFrame = 735;  // one 60 Hz frame at 44.1 kHz
    for (auto _ : state) {
        while (mixer.playing() < mix.voices) mixer.play(longest, 1.0f, 0.3f);
        out.clear();
        mixer.mix(kFrame, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = mix.voices;
    // Time per mixed frame over a 16.67 ms frame, in per cent.
    state.counters["share_of_16.67ms_%"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 6000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The director's whole frame (the frame's events and fields read, sounds started, the frame
// mixed) through the recorded level-1 game: its mean over the level's frames and its dearest.
class TimedDirector : public platform::FrameObserver {
  public:
    explicit TimedDirector(audio::AudioDirector& d) : director_(d) {}
    void after_frame(platform::Engine& engine) override {
        const auto start = std::chrono::steady_clock::now();
        director_.after_frame(engine);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (engine.scene_index() != bench::kLevel1Scene) return;
        total += s;
        seconds.push_back(s);
        ++frames;
    }
    double total = 0.0;
    std::vector<double> seconds;
    std::uint64_t frames = 0;

  private:
    audio::AudioDirector& director_;
};

void audio_level1_frame(benchmark::State& state) {
    const bench::Level1Recording& recording = bench::level1_recording(bench::assets_dir());
    audio::AudioDirector director(sound_data());
    std::vector<double> seconds;
    for (auto _ : state) {
        game::restore_class_wide_state();
        platform::EngineConfig config;
        config.assets_dir = bench::assets_dir();
        config.class_fields = &game::class_wide_state();
        auto engine = platform::create_engine(game::every_component_type(), config);
        engine->open_scene(bench::kLevel1Scene);
        director.attach(*engine);
        TimedDirector timed(director);
        headless::HeadlessRunner runner(
            *engine, headless::InputScript::parse(recording.script, "level 1"), nullptr);
        runner.set_frame_observer(&timed);
        runner.run(recording.frames);
        state.SetIterationTime(timed.frames ? timed.total / static_cast<double>(timed.frames)
                                            : 0.0);
        seconds.insert(seconds.end(), timed.seconds.begin(), timed.seconds.end());
    }
    // The dearest frames: the 99.9th percentile (the very dearest is the machine's noise).
    std::sort(seconds.begin(), seconds.end());
    const double p999 = seconds.empty() ? 0.0 : seconds[seconds.size() * 999 / 1000];
    state.counters["p99.9_us"] = p999 * 1e6;
    state.counters["max_us"] = seconds.empty() ? 0.0 : seconds.back() * 1e6;
    state.counters["mean_share_of_16.67ms_%"] =
        seconds.empty()
            ? 0.0
            : 100.0 * std::accumulate(seconds.begin(), seconds.end(), 0.0) / seconds.size() * 60.0;
}

}  // namespace

// Registered at start-up, beside the logic's benchmarks.
[[maybe_unused]] static const bool registered = [] {
    benchmark::RegisterBenchmark("AudioSynthesis", audio_synthesis)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AudioMixFrame", audio_mix_frame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("AudioLevel1Frame", audio_level1_frame)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(3);
    return true;
}();

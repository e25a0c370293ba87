// The sound's cost: synthesising every sound and piece of music at start-up, and mixing one
// 60 Hz frame with every voice busy and the music on (a level's busiest frame for the mixer).
#include <benchmark/benchmark.h>

#include "audio/mixer.hpp"
#include "audio/sound_bank.hpp"
#include "audio/sound_data.hpp"

namespace {

const audio::AudioData& sound_data() {
    static const audio::AudioData data = audio::load_audio_data(std::string(TRINCHERA_ASSETS) + "/audio/sounds.json");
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
        if (const audio::Clip* c = bank.sound(name); !longest || c->samples.size() > longest->samples.size())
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
    state.counters["share_of_16.67ms_%"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 6000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// Registered at start-up, beside the logic's benchmarks.
[[maybe_unused]] static const bool registered = [] {
    benchmark::RegisterBenchmark("AudioSynthesis", audio_synthesis)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AudioMixFrame", audio_mix_frame)->Unit(benchmark::kMicrosecond);
    return true;
}();

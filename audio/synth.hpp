#pragma once
// The sound generator: every sound of the game is made here at start-up from a small set of
// numbers (oscillators, noise, envelopes, filters), so nothing recorded is shipped.
#include <cstdint>
#include <vector>

namespace audio {

inline constexpr int kSampleRate = 44100;

enum class Wave { sine, square, saw, triangle, noise };
enum class Filter { none, lowpass, highpass, bandpass };

// One voice of a sound: an oscillator (or noise) under an envelope, through a filter.
struct Layer {
    Wave wave = Wave::sine;
    float freq = 440.0f;      // Hz at the start
    float freq_end = 440.0f;  // Hz at the end of the envelope (an exponential sweep)
    float duty = 0.5f;        // square waves: the share of the period that is high
    float noise = 0.0f;       // 0..1: white noise mixed into the oscillator
    float delay = 0.0f;       // seconds of silence before the layer starts
    float attack = 0.005f;    // seconds rising to full level
    float hold = 0.0f;        // seconds at full level
    float decay = 0.2f;       // seconds falling to silence (a curve that ends exactly at 0)
    float gain = 1.0f;
    float vibrato_rate = 0.0f;   // Hz
    float vibrato_depth = 0.0f;  // share of the frequency
    Filter filter = Filter::none;
    float cutoff = 2000.0f;  // Hz at the start
    float cutoff_end = 2000.0f;
    float resonance = 0.7f;  // the filter's Q
    std::uint32_t seed = 1;  // of the noise: the same sound every run

    float seconds() const { return delay + attack + hold + decay; }
};

struct SoundParams {
    std::vector<Layer> layers;
    float gain = 1.0f;
};

// The sound as mono samples at kSampleRate, its frequencies scaled by `pitch`.
std::vector<float> synthesize(const SoundParams& sound, float pitch = 1.0f);
// Adds one layer into `out` from sample `at` on (growing it as needed).
void render_layer(const Layer& layer, float pitch, float gain, std::size_t at,
                  std::vector<float>& out);

}  // namespace audio

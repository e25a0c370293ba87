#include "audio/synth.hpp"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

constexpr double kPi = 3.14159265358979323846;

// xorshift32: the same noise on every machine.
struct Noise {
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

float oscillator(Wave wave, double phase, float duty) {
    switch (wave) {
        case Wave::sine: return static_cast<float>(std::sin(2.0 * kPi * phase));
        // Less the pulse's mean, so that a narrow pulse carries no offset.
        case Wave::square: return (phase < duty ? 1.0f : -1.0f) - (2.0f * duty - 1.0f);
        case Wave::saw: return static_cast<float>(2.0 * phase - 1.0);
        case Wave::triangle: return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        case Wave::noise: return 0.0f;
    }
    return 0.0f;
}

// A state-variable filter in its trapezoidal form: stable while its cutoff sweeps.
struct StateVariable {
    float ic1 = 0.0f, ic2 = 0.0f;
    float run(Filter kind, float x, float cutoff, float q) {
        const float fc = std::clamp(cutoff, 20.0f, kSampleRate * 0.45f);
        const float g = static_cast<float>(std::tan(kPi * fc / kSampleRate));
        const float k = 1.0f / std::max(q, 0.1f);
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + g * a1 * v3;
        const float v2 = ic2 + g * v1;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        switch (kind) {
            case Filter::lowpass: return v2;
            case Filter::highpass: return x - k * v1 - v2;
            case Filter::bandpass: return v1;
            case Filter::none: return x;
        }
        return x;
    }
};

float sweep(float from, float to, float t) {
    if (from <= 0.0f || to <= 0.0f) return from + (to - from) * t;
    return from * static_cast<float>(std::pow(to / from, t));
}

}  // namespace

void render_layer(const Layer& l, float pitch, float gain, std::size_t at, std::vector<float>& out) {
    const std::size_t delay = static_cast<std::size_t>(l.delay * kSampleRate);
    const std::size_t attack = static_cast<std::size_t>(l.attack * kSampleRate);
    const std::size_t hold = static_cast<std::size_t>(l.hold * kSampleRate);
    const std::size_t decay = std::max<std::size_t>(1, static_cast<std::size_t>(l.decay * kSampleRate));
    const std::size_t body = attack + hold + decay;
    const std::size_t start = at + delay;
    if (out.size() < start + body) out.resize(start + body, 0.0f);

    Noise noise(l.seed);
    StateVariable filter;
    double phase = 0.0;
    for (std::size_t i = 0; i < body; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(body);
        float envelope;
        if (i < attack) envelope = static_cast<float>(i) / static_cast<float>(attack);
        else if (i < attack + hold) envelope = 1.0f;
        else {
            const float d = 1.0f - static_cast<float>(i - attack - hold) / static_cast<float>(decay);
            envelope = d * d;
        }
        float freq = sweep(l.freq, l.freq_end, t) * pitch;
        if (l.vibrato_depth > 0.0f)
            freq *= 1.0f + l.vibrato_depth * static_cast<float>(std::sin(2.0 * kPi * l.vibrato_rate * i / kSampleRate));
        phase += freq / kSampleRate;
        phase -= std::floor(phase);
        float x = l.wave == Wave::noise ? noise.next() : oscillator(l.wave, phase, l.duty);
        if (l.noise > 0.0f && l.wave != Wave::noise) x = x * (1.0f - l.noise) + noise.next() * l.noise;
        if (l.filter != Filter::none)
            x = filter.run(l.filter, x, sweep(l.cutoff, l.cutoff_end, t) * (l.wave == Wave::noise ? 1.0f : pitch),
                           l.resonance);
        out[start + i] += x * envelope * l.gain * gain;
    }
}

std::vector<float> synthesize(const SoundParams& sound, float pitch) {
    std::vector<float> out;
    for (const Layer& layer : sound.layers) render_layer(layer, pitch, sound.gain, 0, out);
    return out;
}

}  // namespace audio

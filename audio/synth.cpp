/*
 * Turns a sound's parameters into mono float samples by summing its layers into one buffer.
 * synthesize starts from an empty buffer and has render_layer add each layer from sample 0, so
 * layers sound together unless their delays set them apart. For each sample render_layer works out
 * the envelope, then the oscillator or noise, then the filter, and adds the result to what the
 * buffer holds. Phase, noise and filter memory are local to one call, so layers share only the
 * buffer.
 */
#include "audio/synth.hpp"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

constexpr double kPi = 3.14159265358979323846;

// xorshift32: the same noise on every machine.
struct Noise {
    std::uint32_t state;
    // Zero is swapped for another seed because xorshift maps zero to zero and would give a
    // constant instead of noise.
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state onto -1 to 1: a state of 2147483648 gives 0.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// `phase` counts periods and must lie from 0 to below 1. Noise gives 0 here because render_layer
// draws it from its own generator.
float oscillator(Wave wave, double phase, float duty) {
    switch (wave) {
        case Wave::sine:
            return std::sin(static_cast<float>(2.0 * kPi) * static_cast<float>(phase));
        // Less the pulse's mean, so that a narrow pulse carries no offset.
        case Wave::square:
            // With duty 0.25 the raw mean is -0.5, so the output is 1.5 for a quarter of the
            // period and -0.5 for the rest, which averages 0. Peaks can therefore pass 1.
            return (phase < duty ? 1.0f : -1.0f) - (2.0f * duty - 1.0f);
        case Wave::saw:
            return static_cast<float>(2.0 * phase - 1.0);
        case Wave::triangle:
            return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        case Wave::noise:
            return 0.0f;
    }
    return 0.0f;
}

// A state-variable filter in its trapezoidal form: stable while its cutoff sweeps.
struct StateVariable {
    float ic1 = 0.0f, ic2 = 0.0f;
    float g = 0.0f, k = 1.0f, a1 = 1.0f;
    void tune(float cutoff, float q) {
        // The upper bound, 19845 Hz, stays below half the sample rate, where the tangent would run
        // to infinity.
        const float fc = std::clamp(cutoff, 20.0f, kSampleRate * 0.45f);
        g = static_cast<float>(std::tan(kPi * fc / kSampleRate));
        k = 1.0f / std::max(q, 0.1f);
        a1 = 1.0f / (1.0f + g * (g + k));
    }
    float run(Filter kind, float x) {
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + g * a1 * v3;
        const float v2 = ic2 + g * v1;
        // The two memories carry over to the next sample, so samples must be run in order and each
        // layer needs its own filter.
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        switch (kind) {
            case Filter::lowpass:
                return v2;
            case Filter::highpass:
                return x - k * v1 - v2;
            case Filter::bandpass:
                return v1;
            case Filter::none:
                return x;
        }
        return x;
    }
};

// The per-sample factor of an exponential sweep from `from` to `to` over `samples`.
double sweep_step(float from, float to, std::size_t samples) {
    // Multiplying by this factor `samples` times turns `from` into `to`. Both must be above zero,
    // and `samples` at least 1.
    return std::pow(static_cast<double>(to) / from, 1.0 / static_cast<double>(samples));
}

// The filter's coefficients follow its sweeping cutoff every so many samples (the tangent
// is the dear part of the filter).
constexpr std::size_t kRetune = 16;

}  // namespace

void render_layer(const Layer& l, float pitch, float gain, std::size_t at,
                  std::vector<float>& out) {
    const std::size_t delay = static_cast<std::size_t>(l.delay * kSampleRate);
    const std::size_t attack = static_cast<std::size_t>(l.attack * kSampleRate);
    const std::size_t hold = static_cast<std::size_t>(l.hold * kSampleRate);
    // At least one sample, so neither the envelope's division nor the root in sweep_step divides
    // by zero.
    const std::size_t decay =
        std::max<std::size_t>(1, static_cast<std::size_t>(l.decay * kSampleRate));
    const std::size_t body = attack + hold + decay;
    const std::size_t start = at + delay;
    if (out.size() < start + body) out.resize(start + body, 0.0f);

    Noise noise(l.seed);
    StateVariable filter;
    // Noise has no pitch, so its filter stays put; for the other waves the cutoff moves with the
    // note, which keeps the tone colour alike.
    const float cutoff_pitch = l.wave == Wave::noise ? 1.0f : pitch;
    const double freq_step = sweep_step(l.freq, l.freq_end, body);
    const double cutoff_step = sweep_step(l.cutoff, l.cutoff_end, body);
    double freq = static_cast<double>(l.freq) * pitch;
    double cutoff = static_cast<double>(l.cutoff) * cutoff_pitch;
    const double vibrato_step = 2.0 * kPi * l.vibrato_rate / kSampleRate;
    double phase = 0.0;
    // Taken only after the resize above, which may move the buffer.
    float* target = out.data() + start;
    const float level = l.gain * gain;
    for (std::size_t i = 0; i < body; ++i) {
        float envelope;
        if (i < attack)
            envelope = static_cast<float>(i) / static_cast<float>(attack);
        else if (i < attack + hold)
            envelope = 1.0f;
        else {
            // Squaring makes the fall steep at first and gentle at the end: halfway through the
            // decay `d` is 0.5 and the level 0.25.
            const float d =
                1.0f - static_cast<float>(i - attack - hold) / static_cast<float>(decay);
            envelope = d * d;
        }
        // Vibrato bends a copy, so it does not build up in the sweeping `freq`.
        double f = freq;
        if (l.vibrato_depth > 0.0f)
            f *= 1.0 + l.vibrato_depth * std::sin(vibrato_step * static_cast<double>(i));
        freq *= freq_step;
        phase += f / kSampleRate;
        if (phase >= 1.0) phase -= std::floor(phase);
        float x = l.wave == Wave::noise ? noise.next() : oscillator(l.wave, phase, l.duty);
        if (l.noise > 0.0f && l.wave != Wave::noise)
            x = x * (1.0f - l.noise) + noise.next() * l.noise;
        if (l.filter != Filter::none) {
            // Sample 0 tunes too, so the filter does not run on its default coefficients.
            if (i % kRetune == 0) filter.tune(static_cast<float>(cutoff), l.resonance);
            x = filter.run(l.filter, x);
        }
        cutoff *= cutoff_step;
        target[i] += x * envelope * level;
    }
}

std::vector<float> synthesize(const SoundParams& sound, float pitch) {
    std::vector<float> out;
    for (const Layer& layer : sound.layers) render_layer(layer, pitch, sound.gain, 0, out);
    return out;
}

}  // namespace audio

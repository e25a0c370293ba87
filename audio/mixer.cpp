/*
 * Sums mono clips into a floating-point stereo bus and converts it to 16-bit samples. play and
 * set_music only change which voices exist; mix then adds the effects, the fading voices and the
 * music, and runs the limiter over the sum. A displaced voice moves to fading_, where it no longer
 * counts towards the voice limit. Clips are held by pointer, so they must outlive the voices that
 * play them.
 */
#include "audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {
constexpr int kFadeSamples = 256;

// Equal-power pan.
void pan_gains(float gain, float pan, float& left, float& right) {
    // Maps pan -1..1 to an angle from 0 to a quarter turn: the centre gives both sides about 0.707
    // of the gain, and -1 gives it all to the left.
    const float p = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    left = gain * std::cos(p);
    right = gain * std::sin(p);
}

}  // namespace

Mixer::Mixer(int voices, float limit) : max_voices_(std::max(1, voices)), limit_(limit) {}

void Mixer::play(const Clip* clip, float gain, float pan) {
    if (!clip || clip->samples.empty() || gain <= 0.0f) return;
    if (static_cast<int>(voices_.size()) >= max_voices_) {
        // The quietest voice gives way (the oldest among equals), unless the new one is quieter
        // still.
        auto weakest =
            std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) {
                return a.gain != b.gain ? a.gain < b.gain : a.started < b.started;
            });
        // At equal gain the new sound takes the place.
        if (weakest->gain > gain) return;
        fade_out(*weakest);
        voices_.erase(weakest);
    }
    Voice v;
    v.clip = clip;
    v.gain = gain;
    v.started = ++starts_;
    pan_gains(gain, pan, v.left, v.right);
    voices_.push_back(v);
}

void Mixer::fade_out(Voice v) {
    v.fading = kFadeSamples;
    v.loop = true;  // the fade, not the clip's end, stops it
    fading_.push_back(v);
}

// The old music fades while the new starts at full gain. A null or empty clip leaves music() null.
void Mixer::set_music(const Clip* clip, float gain, bool loop) {
    if (music_.clip) fade_out(music_);
    music_ = Voice{};
    if (!clip || clip->samples.empty()) return;
    music_.clip = clip;
    music_.loop = loop;
    music_.gain = gain;
    pan_gains(gain, 0.0f, music_.left, music_.right);
}

void Mixer::stop_all() {
    voices_.clear();
    fading_.clear();
    music_ = Voice{};
}

// Copies in stretches up to the clip's end: at position 90 of 100, a looping voice asked for 30
// frames adds 10, wraps and adds 20. A looping clip must not be empty, or `done` would never
// advance; set_music refuses those.
void Mixer::add(Voice& v, int frames) {
    const std::vector<float>& s = v.clip->samples;
    float* bus = bus_.data();
    int done = 0;
    while (done < frames) {
        if (v.position >= s.size()) {
            if (!v.loop) return;
            v.position = 0;
        }
        const int n = static_cast<int>(std::min<std::size_t>(frames - done, s.size() - v.position));
        const float* x = s.data() + v.position;
        float* out = bus + 2 * done;
        for (int i = 0; i < n; ++i) {
            out[2 * i] += x[i] * v.left;
            out[2 * i + 1] += x[i] * v.right;
        }
        v.position += n;
        done += n;
    }
}

void Mixer::mix(int frames, std::vector<std::int16_t>& out) {
    bus_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (Voice& v : voices_) add(v, frames);
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(),
                       [](const Voice& v) { return v.position >= v.clip->samples.size(); }),
        voices_.end());
    for (Voice& v : fading_) {
        const std::vector<float>& s = v.clip->samples;
        // The ramp lives in the voice, so a fade longer than this mix carries on in the next.
        for (int i = 0; i < frames && v.fading > 0; ++i, --v.fading) {
            if (v.position >= s.size()) v.position = 0;
            const float x = s[v.position++] * static_cast<float>(v.fading) / kFadeSamples;
            bus_[2 * i] += x * v.left;
            bus_[2 * i + 1] += x * v.right;
        }
    }
    fading_.erase(std::remove_if(fading_.begin(), fading_.end(),
                                 [](const Voice& v) { return v.fading <= 0; }),
                  fading_.end());
    if (music_.clip) {
        add(music_, frames);
        if (!music_.loop && music_.position >= music_.clip->samples.size()) music_ = Voice{};
    }

    // The limiter: the gain drops at once to hold a peak under the ceiling and comes back
    // over about a fifth of a second; the last clamp only catches rounding.
    const float release = 1.0f - 1.0f / (0.2f * 44100.0f);
    for (int i = 0; i < frames; ++i) {
        const float peak = std::max(std::abs(bus_[2 * i]), std::abs(bus_[2 * i + 1]));
        // The gap to full gain shrinks a little with each sample. With a limit of 0.89, a peak of
        // 1.78 sets the gain to 0.5; after 0.2 seconds without peaks it is back to about 0.82.
        envelope_ = 1.0f - (1.0f - envelope_) * release;
        if (peak * envelope_ > limit_) envelope_ = limit_ / peak;
        for (int c = 0; c < 2; ++c) {
            const float y = std::clamp(bus_[2 * i + c] * envelope_, -limit_, limit_);
            out.push_back(static_cast<std::int16_t>(std::lround(y * 32767.0f)));
        }
    }
}

}  // namespace audio

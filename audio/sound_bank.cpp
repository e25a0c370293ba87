/*
 * Renders the sounds and music into mono clips in the constructor; lookups then return pointers
 * into the maps. The maps do not change afterwards, so the mixer's voices and the director's
 * requests can hold those pointers for as long as the bank lives.
 */
#include "audio/sound_bank.hpp"

#include <algorithm>
#include <cmath>

namespace audio {

std::vector<float> render_music(const Music& music,
                                const std::map<std::string, SoundParams>& sounds) {
    // Tempo 120 with 4 steps a beat gives 0.125 seconds a step. The longest track sets the length;
    // shorter ones fall silent at their end.
    const double step_seconds = 60.0 / music.tempo / music.steps_per_beat;
    std::size_t steps = 0;
    for (const Track& t : music.tracks) steps = std::max(steps, t.notes.size());
    const std::size_t length =
        static_cast<std::size_t>(std::lround(steps * step_seconds * kSampleRate));
    std::vector<float> out(length, 0.0f);
    for (const Track& track : music.tracks) {
        const SoundParams& instrument = sounds.at(track.instrument);
        const float base = instrument.layers.front().freq;
        for (std::size_t i = 0; i < track.notes.size(); ++i) {
            if (track.notes[i] == 0.0f) continue;
            // A note is played as a ratio to the first layer's frequency: 880 on a base of 440
            // gives pitch 2. A negative mark means the sound's own pitch.
            const float pitch = track.notes[i] < 0.0f ? 1.0f : track.notes[i] / base;
            // Counted from the start each time, so rounding does not add up over the steps.
            const std::size_t at =
                static_cast<std::size_t>(std::lround(i * step_seconds * kSampleRate));
            for (const Layer& layer : instrument.layers)
                render_layer(layer, pitch, instrument.gain * track.gain, at, out);
        }
    }
    if (music.loop && out.size() > length) {
        // The modulo lets a tail longer than the whole loop wrap more than once.
        for (std::size_t i = length; i < out.size(); ++i) out[i % length] += out[i];
        out.resize(length);
    }
    return out;
}

SoundBank::SoundBank(const AudioData& data) {
    for (const auto& [name, params] : data.sounds) sounds_[name].samples = synthesize(params);
    for (const auto& [name, m] : data.music) music_[name].samples = render_music(m, data.sounds);
}

const Clip* SoundBank::sound(std::string_view name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : &it->second;
}

const Clip* SoundBank::music(std::string_view name) const {
    auto it = music_.find(name);
    return it == music_.end() ? nullptr : &it->second;
}

std::size_t SoundBank::total_samples() const {
    std::size_t n = 0;
    for (const auto& [name, c] : sounds_) n += c.samples.size();
    for (const auto& [name, c] : music_) n += c.samples.size();
    return n;
}

}  // namespace audio

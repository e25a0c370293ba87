#pragma once
// Mixes the playing sounds into 16-bit stereo: a fixed number of effect voices (the quietest,
// then the oldest, gives way), one music voice, and a limiter so that the mix never clips.
#include <cstdint>
#include <vector>

namespace audio {

// Sounds ready to play: mono samples at kSampleRate, by index.
struct Clip {
    std::vector<float> samples;
};

class Mixer {
  public:
    Mixer(int voices, float limit);
    // Starts `clip` at `gain`, panned from -1 (left) to 1 (right).
    void play(const Clip* clip, float gain, float pan);
    // Replaces the music (nullptr: none); a looping one starts over at its end.
    void set_music(const Clip* clip, float gain, bool loop);
    const Clip* music() const { return music_.clip; }
    // Adds `frames` stereo frames (interleaved left, right) to `out`.
    void mix(int frames, std::vector<std::int16_t>& out);
    int playing() const { return static_cast<int>(voices_.size()); }
    void stop_all();

  private:
    struct Voice {
        const Clip* clip = nullptr;
        std::size_t position = 0;
        float left = 0.0f, right = 0.0f;
        float gain = 0.0f;
        std::uint64_t started = 0;
        bool loop = false;
        int fading = 0;  // samples left of a fade to silence (0: not fading)
    };
    // A voice that gives way fades out over a few milliseconds instead of stopping dead (a click).
    void fade_out(Voice v);
    void add(Voice& v, int frames);
    int max_voices_;
    float limit_;
    float envelope_ = 1.0f;  // the limiter's gain
    std::uint64_t starts_ = 0;
    std::vector<Voice> voices_;
    Voice music_;
    std::vector<Voice> fading_;
    std::vector<float> bus_;  // stereo float, one frame's worth
};

}  // namespace audio

#pragma once
// Where the mix goes: a WAV file, a sound device.
#include <cstdint>
#include <vector>

namespace audio {

class AudioSink {
  public:
    virtual ~AudioSink() = default;
    // Interleaved 16-bit stereo at kSampleRate: one logic frame's mix.
    virtual void write(const std::vector<std::int16_t>& stereo) = 0;
    // The page or window is hidden (true) or shown again.
    virtual void set_paused(bool) {}
};

}  // namespace audio

#pragma once
// The mix streamed to the sound device through OpenAL (OpenAL Soft on the desktop, the
// browser's Web Audio through emscripten's OpenAL): a short queue of buffers on one source.
#include <memory>
#include <ostream>

#include "audio/sink.hpp"

namespace audio {

class OpenAlOutput : public AudioSink {
  public:
    // nullptr, and one line on `warnings`, when there is no sound device.
    static std::unique_ptr<OpenAlOutput> open(std::ostream& warnings);
    ~OpenAlOutput() override;
    void write(const std::vector<std::int16_t>& stereo) override;
    void set_paused(bool paused) override;

  private:
    struct Device;
    explicit OpenAlOutput(std::unique_ptr<Device> device);
    std::unique_ptr<Device> device_;
};

}  // namespace audio

#pragma once
// The mix as a 16-bit stereo PCM WAV file, written as it is made; the sizes in the header are
// filled in when the writer closes.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "audio/sink.hpp"

namespace audio {

class WavWriter : public AudioSink {
  public:
    // Throws std::runtime_error naming the file when it cannot be written.
    explicit WavWriter(const std::filesystem::path& file);
    ~WavWriter() override;
    void write(const std::vector<std::int16_t>& stereo) override;
    // Completes the header; throws when the file could not be written in full.
    void close();

  private:
    std::filesystem::path file_;
    std::ofstream out_;
    std::uint64_t data_bytes_ = 0;
};

}  // namespace audio

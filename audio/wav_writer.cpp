#include "audio/wav_writer.hpp"

#include "audio/synth.hpp"

namespace audio {
namespace {

void put32(std::ostream& o, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    o.write(b, 4);
}
void put16(std::ostream& o, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    o.write(b, 2);
}

void header(std::ostream& o, std::uint32_t data_bytes) {
    o.write("RIFF", 4);
    put32(o, 36 + data_bytes);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);  // PCM
    put16(o, 2);
    put32(o, kSampleRate);
    put32(o, kSampleRate * 4);
    put16(o, 4);
    put16(o, 16);
    o.write("data", 4);
    put32(o, data_bytes);
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& file)
    : file_(file), out_(file, std::ios::binary | std::ios::trunc) {
    if (!out_) throw std::runtime_error("cannot write the audio file " + file.string());
    header(out_, 0);
}

WavWriter::~WavWriter() {
    try {
        close();
    } catch (const std::exception&) {
        // Reported by an explicit close(); a destructor must not throw.
    }
}

void WavWriter::write(const std::vector<std::int16_t>& stereo) {
    if (!out_.is_open()) return;
    // The format is little-endian, as every machine we build for.
    out_.write(reinterpret_cast<const char*>(stereo.data()),
               static_cast<std::streamsize>(stereo.size() * sizeof(std::int16_t)));
    data_bytes_ += stereo.size() * sizeof(std::int16_t);
}

void WavWriter::close() {
    if (!out_.is_open()) return;
    // A WAV file holds at most 4 GiB; a longer mix keeps its first part playable.
    const std::uint32_t bytes =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(data_bytes_, 0xFFFFFFF0u));
    out_.seekp(0);
    header(out_, bytes);
    out_.flush();
    const bool ok = static_cast<bool>(out_);
    out_.close();
    if (!ok) throw std::runtime_error("cannot write the audio file " + file_.string());
}

}  // namespace audio

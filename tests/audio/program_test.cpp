// The game's mix as --audio-out writes it, read back: an event is heard in its own frame, the
// file is the same for the same input, muted is silent, the mix never reaches full scale and
// the logic is the same with or without sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/support/fixture.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// This counts samples of one channel, so a stereo frame takes 735 * 2 = 1470 values; that is where
// the extra factor of 2 comes from in the index sums below.
constexpr int kFrameSamples = 735;  // 44100 Hz at 60 logic frames a second

// The process id in the name keeps test programs running side by side out of each other's files.
// Within one process every call gives the same directory, so two runs whose files are compared
// need different names.
fs::path scratch() {
    const fs::path dir =
        fs::temp_directory_path() / ("trinchera-audio-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stereo samples of a WAV file that --audio-out wrote.
std::vector<std::int16_t> samples(const fs::path& file) {
    const std::string bytes = read_all(file);
    EXPECT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // The data size sits in the last four bytes of the 44-byte header, and must match what really
    // follows it; a header left unfinished when the program ends would fail here.
    std::uint32_t data_size = 0;
    std::memcpy(&data_size, bytes.data() + 40, 4);
    EXPECT_EQ(data_size, bytes.size() - 44);
    std::vector<std::int16_t> out((bytes.size() - 44) / 2);
    std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
}

// RMS of frame `frame` (from 1) of the difference a - b, as a share of full scale.
double frame_rms(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>* b,
                 int frame) {
    double sum = 0.0;
    // Frame 1 starts at value 0 and frame 40 at 39 * 1470 = 57330. The at() calls below throw if a
    // file is too short for the frame asked for.
    const std::size_t from = std::size_t(frame - 1) * kFrameSamples * 2;
    for (std::size_t i = from; i < from + kFrameSamples * 2; ++i) {
        // With no b this measures a itself, otherwise only what a has beyond b.
        const double d = a.at(i) - (b ? b->at(i) : 0);
        sum += d * d;
    }
    return std::sqrt(sum / (kFrameSamples * 2)) / 32768.0;
}

fs::path run_level(const std::string& name, const std::string& script, int frames,
                   const std::vector<std::string>& extra = {}) {
    const fs::path dir = scratch();
    const fs::path input = dir / (name + ".jsonl"), wav = dir / (name + ".wav");
    // The temporary stream is closed at the end of this statement, so the script is wholly on disk
    // before the program starts reading it.
    std::ofstream(input) << script;
    std::vector<std::string> args = {
        "--headless", "--scene",      "2",           "--frames",  std::to_string(frames),
        "--input",    input.string(), "--audio-out", wav.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessResult r = run_program(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return wav;
}

}  // namespace

TEST(AudioOut, AShotIsHeardInTheFrameOfItsSpawnAndNotBefore) {
    // The same level without input is the baseline: its music cancels out in the difference, and
    // what is left comes from the button alone.
    const auto quiet = samples(run_level("still", "", 80));
    const auto shot =
        samples(run_level("shot", "{\"frame\":40,\"button\":\"ButtonB\",\"held\":true}\n", 80));
    ASSERT_EQ(quiet.size(), std::size_t(80 * kFrameSamples * 2));
    ASSERT_EQ(shot.size(), quiet.size());
    // Exact zero is meant: until the input arrives both runs must produce identical samples, with
    // no tolerance.
    for (int f = 1; f < 40; ++f) ASSERT_EQ(frame_rms(shot, &quiet, f), 0.0) << "frame " << f;
    EXPECT_GT(frame_rms(shot, &quiet, 40), 0.01);
}

TEST(AudioOut, TheSameInputGivesTheSameFileAndTheSameTrace) {
    const std::string script =
        "{\"frame\":5,\"button\":\"ButtonB\",\"held\":true}\n"
        "{\"frame\":9,\"button\":\"ButtonA\",\"held\":true}\n";
    const fs::path dir = scratch();
    const fs::path a = run_level("a", script, 120, {"--trace", (dir / "a.trace").string()});
    const fs::path b = run_level("b", script, 120);
    EXPECT_EQ(read_all(a), read_all(b));

    // Without sound the logic is the same, frame by frame.
    std::ofstream(dir / "c.jsonl") << script;
    const ProcessResult silent =
        run_program({"--headless", "--scene", "2", "--frames", "120", "--input",
                     (dir / "c.jsonl").string(), "--trace", (dir / "c.trace").string()});
    ASSERT_EQ(silent.exit_code, 0) << silent.err;
    EXPECT_EQ(read_all(dir / "a.trace"), read_all(dir / "c.trace"));
}

TEST(AudioOut, TheMuteKeySilencesTheMixFromItsFrame) {
    // The release in frame 11 must not bring the sound back, and the shot in frame 20 must stay as
    // silent as the music.
    const auto mix = samples(run_level("muted",
                                       "{\"frame\":10,\"key\":109,\"down\":true}\n"
                                       "{\"frame\":11,\"key\":109,\"down\":false}\n"
                                       "{\"frame\":20,\"button\":\"ButtonB\",\"held\":true}\n",
                                       60));
    EXPECT_GT(frame_rms(mix, nullptr, 5), 0.001);  // the level's music
    for (int f = 10; f <= 60; ++f) ASSERT_EQ(frame_rms(mix, nullptr, f), 0.0) << "frame " << f;
}

TEST(AudioOut, AWholeGameNeverReachesFullScale) {
    const fs::path wav = scratch() / "game.wav";
    const ProcessResult r = run_program({"--headless", "--autoplay", "--audio-out", wav.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto mix = samples(wav);
    // That is 2,646,000 values, or 30 seconds of stereo, so a game that stops early can't pass on
    // a short mix.
    ASSERT_GT(mix.size(), std::size_t(60 * 44100));
    int peak = 0;
    // The lowest sample, -32768, counts as 32768 here, so reaching either end of the range fails
    // the limit below.
    for (std::int16_t s : mix) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 32767);
    // The lower bound keeps a nearly silent mix from passing.
    EXPECT_GT(peak, 3000);
}

TEST(AudioOut, AnUnwritableFileIsNamed) {
    const ProcessResult r =
        run_program({"--headless", "--frames", "2", "--audio-out", "/nonexistent/dir/out.wav"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("cannot write the audio file /nonexistent/dir/out.wav"), std::string::npos)
        << r.err;
}

// The game in a window plays its mix through the sound device: here OpenAL Soft's file-writing
// device, read back. The player's mute choice is kept on the device and holds on the next run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/backends/sdl/xvfb_display.hpp"
#include "tests/support/fixture.hpp"

namespace {
namespace fs = std::filesystem;
using testing_support::run_program;

struct SoundScratch {
    fs::path dir;
    SoundScratch() {
        dir = fs::path(testing::TempDir()) /
              ("trinchera_sound_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "alsoft.conf")
            << "[general]\ndrivers = wave\ndither = false\nsample-type = int16\n[wave]\nfile = "
            << (dir / "device.wav").string() << "\n";
        setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    }
    ~SoundScratch() {
        for (const char* v : {"ALSOFT_CONF", "ALSOFT_DRIVERS", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            unsetenv(v);
        fs::remove_all(dir);
    }
};

// RMS of the file's 16-bit samples (after its data chunk's header), as a share of full scale.
double wav_rms(const fs::path& file, std::size_t* count = nullptr) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::size_t data = bytes.find("data");
    if (data == std::string::npos || bytes.size() <= data + 8) return -1.0;
    EXPECT_EQ(bytes[34], 16) << "16-bit samples";
    double sum = 0.0;
    const std::size_t n = (bytes.size() - data - 8) / 2;
    for (std::size_t i = 0; i < n; ++i) {
        std::int16_t s;
        std::memcpy(&s, bytes.data() + data + 8 + 2 * i, 2);
        sum += double(s) * s;
    }
    if (count) *count = n;
    return std::sqrt(sum / n) / 32768.0;
}

}  // namespace

TEST(DesktopSound, TheDevicePlaysTheMixAndTheMuteChoiceIsKept) {
    if (desktop_testing::shared_display().empty()) GTEST_SKIP() << "Xvfb did not start";
    SoundScratch s;
    const auto played = run_program({"--scene", "2", "--frames", "120", "--autoplay"});
    ASSERT_EQ(played.exit_code, 0) << played.err;
    std::size_t samples = 0;
    EXPECT_GT(wav_rms(s.dir / "device.wav", &samples), 0.005);
    EXPECT_GT(samples, std::size_t(44100));  // two seconds of stereo at least

    // The choice a player made on this device before.
    fs::create_directories(s.dir / "config" / "trinchera");
    std::ofstream(s.dir / "config" / "trinchera" / "prefs.json") << "{\"audio.muted\": true}\n";
    fs::remove(s.dir / "device.wav");
    const auto muted = run_program({"--scene", "2", "--frames", "120", "--autoplay"});
    ASSERT_EQ(muted.exit_code, 0) << muted.err;
    EXPECT_EQ(wav_rms(s.dir / "device.wav"), 0.0);
}

TEST(DesktopSound, WithoutASoundDeviceOrSoundDataTheGamePlaysSilentlyAndSaysSo) {
    if (desktop_testing::shared_display().empty()) GTEST_SKIP() << "Xvfb did not start";
    SoundScratch s;
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    const auto r = run_program({"--scene", "0", "--frames", "30"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string line = "no sound device; playing without sound";
    // Assets without sound data play on too, and say so.
    const auto no_data = run_program(
        {"--assets", (testing_support::fixtures_dir() / "render").string(), "--frames", "3"});
    ASSERT_EQ(no_data.exit_code, 0) << no_data.err;
    EXPECT_NE(no_data.err.find("no sound data at "), std::string::npos) << no_data.err;
    const auto first = r.err.find(line);
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(line, first + 1), std::string::npos) << r.err;
}

#include "audio/mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace audio;

namespace {
Clip tone(float level, std::size_t n = 4000) {
    Clip c;
    for (std::size_t i = 0; i < n; ++i) c.samples.push_back(level * std::sin(0.05f * i));
    return c;
}
double rms(const std::vector<std::int16_t>& s, int channel) {
    double sum = 0.0;
    for (std::size_t i = channel; i < s.size(); i += 2) sum += double(s[i]) * s[i];
    return std::sqrt(sum / (s.size() / 2));
}
}  // namespace

TEST(Mixer, PansBetweenTheSpeakers) {
    const Clip c = tone(0.3f);
    struct Case {
        float pan;
        bool left_louder, right_louder;
    };
    for (const Case k :
         {Case{-1.0f, true, false}, Case{0.0f, false, false}, Case{1.0f, false, true}}) {
        Mixer m(4, 0.89f);
        m.play(&c, 1.0f, k.pan);
        std::vector<std::int16_t> out;
        m.mix(735, out);
        const double l = rms(out, 0), r = rms(out, 1);
        EXPECT_EQ(l > r * 1.5, k.left_louder) << k.pan;
        EXPECT_EQ(r > l * 1.5, k.right_louder) << k.pan;
        EXPECT_GT(l + r, 1000.0);
    }
}

TEST(Mixer, AFullMixDropsTheQuietestVoice) {
    const Clip loud = tone(0.2f), quiet = tone(0.2f), other = tone(0.2f);
    Mixer m(2, 0.89f);
    m.play(&loud, 1.0f, 0.0f);
    m.play(&quiet, 0.1f, 0.0f);
    m.play(&other, 0.5f, 0.0f);  // takes the quiet one's place
    EXPECT_EQ(m.playing(), 2);
    m.play(&quiet, 0.05f, 0.0f);  // quieter than all that play: not heard
    EXPECT_EQ(m.playing(), 2);
    std::vector<std::int16_t> out;
    m.mix(735, out);  // the voice that gave way fades out in this frame
    out.clear();
    m.mix(735, out);
    // 1.0 + 0.5 of the same wave, at the centre's equal-power gain.
    EXPECT_NEAR(rms(out, 0), 1.5 * 0.2 / std::sqrt(2.0) * std::cos(3.14159265 / 4) * 32767, 60.0);
}

TEST(Mixer, ALimiterKeepsEveryPeakUnderFullScale) {
    const Clip c = tone(1.0f, 20000);
    Mixer m(32, 0.89f);
    for (int i = 0; i < 32; ++i) m.play(&c, 2.0f, (i % 3) - 1.0f);
    std::vector<std::int16_t> out;
    for (int f = 0; f < 20; ++f) m.mix(735, out);
    int peak = 0;
    for (std::int16_t s : out) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LE(peak, int(0.89f * 32767) + 1);
    EXPECT_GT(peak, 25000);  // limited, not silenced
}

TEST(Mixer, VoicesEndAndTheMusicLoops) {
    const Clip effect = tone(0.5f, 1000), music = tone(0.1f, 500);
    Mixer m(4, 0.89f);
    m.play(&effect, 1.0f, 0.0f);
    m.set_music(&music, 1.0f, true);
    std::vector<std::int16_t> out;
    m.mix(2000, out);
    EXPECT_EQ(out.size(), 4000u);
    EXPECT_EQ(m.playing(), 0);
    // Beyond the effect's end only the music sounds, round and round.
    EXPECT_NE(out[2 * 1100], 0);
    EXPECT_EQ(out[2 * 1100], out[2 * 1600]);
    EXPECT_NE(out[2 * 900], out[2 * 1400]);  // where the effect still sounded
}

// The director over a running engine: spawns become sounds panned by their x, softer with
// distance, one louder voice for many starts in a frame; the mute button and M silence the
// mix and the choice is kept on the device.
#include "audio/director.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <sstream>

#include "platform/core/device_buttons.hpp"
#include "platform/core/device_prefs.hpp"
#include "platform/setup/game.hpp"
#include "tests/support/fixture.hpp"

using namespace audio;

namespace {

// Each write replaces the one before, so a test measures only the latest mix.
struct Capture : AudioSink {
    std::vector<std::int16_t> last;
    void write(const std::vector<std::int16_t>& stereo) override { last = stereo; }
};

// One steady tone tied to one spawn rule. The rule names the spawned copy, "Chispa(Clone)", while
// the tests look up the template as "Chispa". The distances used below are chosen against these
// mix values.
AudioData one_sound() {
    AudioData d;
    Layer l;
    l.freq = l.freq_end = 440.0f;
    l.attack = 0.001f;
    l.hold = 0.2f;
    l.decay = 0.05f;
    d.sounds["pip"].layers = {l};
    d.spawns = {SpawnRule{"Chispa(Clone)", {}, 0.0f, "pip"}};
    d.mix.near = 5.0f;
    d.mix.falloff = 5.0f;
    d.mix.pan_width = 10.0f;
    d.mix.effects_gain = 0.2f;
    return d;
}

// Loudness of one side. Samples alternate left and right, so channel 0 or 1 is the start and the
// step is 2; half the size is the number of samples per side. {3, 0, 4, 0} gives sqrt(25 / 2),
// about 3.5, for channel 0.
double rms(const std::vector<std::int16_t>& s, int channel) {
    double sum = 0.0;
    for (std::size_t i = channel; i < s.size(); i += 2) sum += double(s[i]) * s[i];
    return s.empty() ? 0.0 : std::sqrt(sum / (s.size() / 2));
}

struct Heard {
    double left, right;
};

// The frame's mix after `count` sparks appear at x in one frame.
Heard spawn_and_listen(int count, float x) {
    // A new engine and director for each call, so no voice from an earlier measurement is still
    // sounding.
    auto engine = testing_support::make_engine(testing_support::assets_dir());
    engine->open_scene(0);
    AudioDirector director(one_sound());
    Capture capture;
    director.add_sink(&capture);
    director.attach(*engine);
    platform::run_logic_frame(*engine);
    // Runs one frame before the sparks exist, so that they are the new spawns in the next call,
    // whose mix is the one measured.
    director.after_frame(*engine);
    for (int i = 0; i < count; ++i)
        engine->spawn(*engine->find_template("Chispa"), {x, 0.0f, 0.0f});
    director.after_frame(*engine);
    return {rms(capture.last, 0), rms(capture.last, 1)};
}

}  // namespace

TEST(AudioDirector, SpawnsArePannedSofterWithDistanceAndCoalesced) {
    const Heard one = spawn_and_listen(1, 0.0f);
    // Makes sure there is a real sound first; with silence the comparisons that follow would mean
    // nothing.
    ASSERT_GT(one.left, 100.0);
    EXPECT_NEAR(one.left, one.right, one.left * 0.01);

    const Heard four = spawn_and_listen(4, 0.0f);  // one voice, louder, not four times
    // Four equal waves simply added would be 4 times as loud; the mix has to land between 1.3 and
    // 2.05 times.
    EXPECT_GT(four.left, one.left * 1.3);
    EXPECT_LT(four.left, one.left * 2.05);

    // 10 to either side is exactly the pan width set in one_sound.
    const Heard right = spawn_and_listen(1, 10.0f), left = spawn_and_listen(1, -10.0f);
    EXPECT_GT(right.right, right.left * 3.0);
    EXPECT_GT(left.left, left.right * 3.0);

    // Compared on the right channel, the side both sounds lean to. The far one must drop below a
    // tenth yet not vanish.
    const Heard far = spawn_and_listen(1, 30.0f);
    EXPECT_LT(far.right, right.right * 0.1);
    EXPECT_GT(far.right, 0.0);
}

TEST(AudioDirector, TheMuteButtonAndMSilenceTheMixAndTheChoiceIsKept) {
    // The process id keeps test runs at the same time apart, and the folder is removed first so
    // that no saved choice decides the starting state.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("trinchera-director-" + std::to_string(getpid())) /
                                       "prefs.json";
    std::filesystem::remove_all(file.parent_path());
    std::ostringstream warnings;
    platform::DevicePrefs prefs = platform::DevicePrefs::load(file, warnings);

    auto engine = testing_support::make_engine(testing_support::assets_dir());
    engine->set_screen(1280, 720, 1.0f);
    engine->open_scene(0);
    AudioDirector director(one_sound());
    Capture capture;
    director.add_sink(&capture);
    director.use_prefs(&prefs, &warnings);
    director.attach(*engine);
    const platform::Rect button = AudioDirector::mute_rect(1280, 720, 1.0f);
    // The logic frame comes first so that queued input is taken in before the mix. Each call
    // spawns a new spark, so a zero result means muting and not merely that the last sound ended.
    auto frame_with_spark = [&] {
        platform::run_logic_frame(*engine);
        engine->spawn(*engine->find_template("Chispa"), {0.0f, 0.0f, 0.0f});
        director.after_frame(*engine);
        return rms(capture.last, 0);
    };

    EXPECT_GT(frame_with_spark(), 100.0);
    engine->input().queue_pointer(
        {1, platform::PointerPhase::down, button.center_x(), button.center_y()});
    EXPECT_EQ(frame_with_spark(), 0.0);
    EXPECT_TRUE(director.muted());
    // Loaded afresh from disk with the opposite value as the default, so a choice that was never
    // saved fails the check. The unmuted check below does the same with true.
    EXPECT_TRUE(platform::DevicePrefs::load(file, warnings).get_bool(kMutedPref, false));
    engine->input().queue_pointer(
        {1, platform::PointerPhase::up, button.center_x(), button.center_y()});
    // Letting go of the button must not toggle the mute a second time.
    EXPECT_EQ(frame_with_spark(), 0.0);

    // The key undoes what the button set, so both act on one state.
    engine->input().queue_key(kMuteKey, true);
    EXPECT_GT(frame_with_spark(), 100.0);
    EXPECT_FALSE(director.muted());
    EXPECT_FALSE(platform::DevicePrefs::load(file, warnings).get_bool(kMutedPref, true));
    EXPECT_TRUE(warnings.str().empty()) << warnings.str();

    // The button is drawn over the scene, saying what it does.
    const auto* drawn = engine->system<platform::DeviceButtons>();
    // Stops the test here, since the lines below read through the pointer and then the first
    // button.
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->buttons.size(), 1u);
    EXPECT_EQ(drawn->buttons[0].rect, button);
    std::filesystem::remove_all(file.parent_path());
}

// A rule with a bad field must make attach throw, with a message giving the data file, the rule's
// place in it and the field. One case has an unknown field, the other a field that exists but
// isn't true or false.
TEST(AudioDirector, RulesNamingFieldsTheGameLacksAreNamed) {
    struct Case {
        const char* field;
        const char* message;
    };
    const Case cases[] = {
        {"girasoldier.nada",
         "data.json: events.rise[0].field: no class-wide field \"girasoldier.nada\""},
        {"girasoldier.x",
         "data.json: events.rise[0].field: \"girasoldier.x\" is not a true-or-false field"},
    };
    for (const Case& c : cases) {
        AudioData data = one_sound();
        // The source name is what the expected messages begin with, and the single rise rule is
        // why they say rise[0].
        data.source = "data.json";
        data.rises = {RiseRule{c.field, "pip", ""}};
        auto engine = testing_support::make_engine(testing_support::assets_dir());
        AudioDirector director(data);
        try {
            director.attach(*engine);
            // Reached only if attach accepts the rule. It records a failure without leaving the
            // loop, so the other case still runs.
            ADD_FAILURE() << c.field << " accepted";
        } catch (const AudioDataError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The shipped sounds and the generator: every event's sound is heard, ends without a click and
// differs from every other; faults in the sound data are named with their field.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/sound_bank.hpp"
#include "audio/sound_data.hpp"
#include "tests/support/fixture.hpp"

using namespace audio;

namespace {

// Loaded on the first call and then shared by the tests, which only read it. Loading inside the
// function means a fault in the file is thrown in the test that asks for it, not before the tests
// start.
const AudioData& shipped() {
    static const AudioData data =
        load_audio_data(testing_support::assets_dir() / "audio" / "sounds.json");
    return data;
}

// Energy in twelve bands a half-octave... wide from 60 Hz up, normalised: a coarse spectrum.
std::vector<double> spectrum(const std::vector<float>& s) {
    std::vector<double> bands;
    double total = 0.0;
    for (int b = 0; b < 14; ++b) {
        // Neighbouring centres lie three quarters of an octave apart: b = 4 is three octaves above
        // the start, 60 * 8 = 480 Hz.
        const double f = 60.0 * std::pow(2.0, b * 0.75);
        // Goertzel at the band's centre over the whole sound.
        const double w = 2.0 * 3.14159265358979 * f / kSampleRate, c = 2.0 * std::cos(w);
        double s1 = 0.0, s2 = 0.0;
        for (float x : s) {
            // The filter keeps only its last two states, so each band needs one pass over the
            // samples and no buffer.
            const double s0 = x + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        bands.push_back(power);
        total += power;
    }
    // Dividing by the total makes the squares of the bands add up to 1, so loudness and length
    // drop out and only the shape of the spectrum is compared. The sound must have some energy for
    // this to be defined.
    for (double& v : bands) v = std::sqrt(v / total);
    return bands;
}

// The set drops a sound that several events share; listed twice, it would be compared with itself
// in the spectrum test and fail as a sound without a spectrum of its own.
std::vector<std::string> event_sounds() {
    std::set<std::string> names;
    for (const auto& r : shipped().spawns) names.insert(r.sound);
    for (const auto& r : shipped().rises)
        if (!r.sound.empty()) names.insert(r.sound);
    names.insert(shipped().vertical->jump);
    names.insert(shipped().vertical->land);
    names.insert(shipped().button_sound);
    return {names.begin(), names.end()};
}

}  // namespace

TEST(Sounds, EveryEventSoundIsHeardAndEndsWithoutAClick) {
    const SoundBank bank(shipped());
    const auto names = event_sounds();
    // The four weapons, the enemy and cannon shots, boss hit, two explosions, pickup, jump,
    // landing, death, win and the menu button.
    EXPECT_GE(names.size(), 15u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Clip* clip = bank.sound(name);
        ASSERT_NE(clip, nullptr);
        // Stops the test on a clip too short to be an effect, which also guarantees that front()
        // and back() below have a sample to return.
        ASSERT_GT(clip->samples.size(), 1000u);
        double sum = 0.0;
        for (float x : clip->samples) sum += double(x) * x;
        EXPECT_GT(std::sqrt(sum / clip->samples.size()), 0.02);
        // A clip that begins or ends far from zero makes a jump against the silence around it,
        // heard as a click. The start is allowed more than the end, for sounds with a sharp
        // attack.
        EXPECT_LT(std::abs(clip->samples.front()), 0.05f);
        EXPECT_LT(std::abs(clip->samples.back()), 0.01f);
    }
}

TEST(Sounds, EachEventSoundHasItsOwnSpectrum) {
    const SoundBank bank(shipped());
    const auto names = event_sounds();
    std::vector<std::vector<double>> spectra;
    for (const auto& n : names) spectra.push_back(spectrum(bank.sound(n)->samples));
    // Starting b after a takes each pair once and never a sound with itself; 15 names make 105
    // pairs.
    for (std::size_t a = 0; a < names.size(); ++a)
        for (std::size_t b = a + 1; b < names.size(); ++b) {
            double d = 0.0;
            for (std::size_t i = 0; i < spectra[a].size(); ++i)
                d += std::pow(spectra[a][i] - spectra[b][i], 2);
            // The root of the summed squares is the distance between two spectra: 0 for the same
            // shape, and at most about 1.41 since both have length 1.
            EXPECT_GT(std::sqrt(d), 0.1) << names[a] << " and " << names[b] << " sound alike";
        }
}

TEST(Sounds, TheMusicLoopsAreQuieterThanTheEffects) {
    const SoundBank bank(shipped());
    auto rms = [](const Clip* c) {
        double sum = 0.0;
        for (float x : c->samples) sum += double(x) * x;
        return std::sqrt(sum / c->samples.size());
    };
    const double music_gain = shipped().mix.music_gain, effects_gain = shipped().mix.effects_gain;
    // Each RMS is weighted with its gain from the mix settings, so a change to either gain in the
    // data can fail this test with the clips untouched.
    for (const char* music : {"menu", "level"})
        for (const char* effect : {"shot_lightning", "enemy_shot", "explosion"})
            EXPECT_LT(rms(bank.music(music)) * music_gain, rms(bank.sound(effect)) * effects_gain)
                << music << " against " << effect;
}

TEST(Sounds, NotesAreNamedAsOnAStaff) {
    // The others follow from A4 in equal semitones: C4 is nine below, 440 * 2^(-9/12) = 261.63,
    // and F#3 is fifteen below, 185.00.
    EXPECT_FLOAT_EQ(*note_frequency("A4"), 440.0f);
    EXPECT_NEAR(*note_frequency("C4"), 261.63f, 0.01f);
    EXPECT_NEAR(*note_frequency("F#3"), 185.00f, 0.01f);
    EXPECT_EQ(*note_frequency("Bb2"), *note_frequency("A#2"));
    for (const char* bad : {"H4", "A", "A#", "a4", "A9", "A4x"})
        EXPECT_FALSE(note_frequency(bad)) << bad;
}

TEST(SoundData, FaultsNameTheFileAndTheField) {
    struct Case {
        std::string json;
        const char* message;
    };
    // A minimal valid sound for the later cases, so that the fault under test is the only one. The
    // x in the raw strings is needed where the JSON holds "a(Clone)", whose bracket and quote
    // would end a plain raw string.
    const std::string sound = R"x("s":{"layers":[{"wave":"sine"}]})x";
    const Case cases[] = {
        {R"x({"events":{}})x", "f.json: (top).sounds: missing"},
        {R"x({"sounds":{"s":{"layers":[{"wave":"hum"}]}},"events":{}})x",
         "f.json: sounds.s.layers[0].wave: expected one of sine, square, saw, triangle, noise"},
        {R"x({"sounds":{"s":{"layers":[{"freq":-3}]}},"events":{}})x",
         "f.json: sounds.s.layers[0].freq: must be from 1 to 20000, got -3"},
        {R"x({"sounds":{"s":{"layers":[{"frequency":3}]}},"events":{}})x",
         "f.json: sounds.s.layers[0].frequency: unknown field"},
        {R"x({"sounds":{"s":{"layers":[]}},"events":{}})x",
         "f.json: sounds.s.layers: expected a list of at least one layer"},
        {"{\"sounds\":{" + sound + R"x(},"events":{"spawn":[{"name":"a(Clone)","sound":"t"}]}})x",
         "f.json: events.spawn[0].sound: no sound named \"t\""},
        {"{\"sounds\":{" + sound +
             R"x(},"music":{"m":{"tracks":[{"instrument":"s","notes":"A4 Q2"}]}},"events":{}})x",
         "f.json: music.m.tracks[0].notes: \"Q2\" is not a note"},
        {"{\"sounds\":{" + sound +
             R"x(},"music":{"m":{"tracks":[{"instrument":"z","notes":"A4"}]}},"events":{}})x",
         "f.json: music.m.tracks[0].instrument: no sound named \"z\""},
        {"{\"sounds\":{" + sound + R"x(},"events":{"scene_music":{"x":"m"}}})x",
         "f.json: events.scene_music: \"x\" is not a build index"},
        {"{\"sounds\":{" + sound + R"x(},"events":{},"mix":{"voices":0}})x",
         "f.json: mix.voices: must be from 1 to 64, got 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // Here "f.json" is only the name to put in the messages; the JSON itself comes from
            // the case.
            parse_audio_data(nlohmann::json::parse(c.json), "f.json");
            ADD_FAILURE() << "accepted";
        } catch (const AudioDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(SoundData, AMissingOrBrokenFileIsNamed) {
    EXPECT_THROW(
        {
            try {
                load_audio_data("/nonexistent/sounds.json");
            } catch (const AudioDataError& e) {
                EXPECT_STREQ(e.what(), "/nonexistent/sounds.json: cannot open the sound file");
                // Thrown again so that EXPECT_THROW sees it too: the inner catch checks the text,
                // the outer macro that an error came at all.
                throw;
            }
        },
        AudioDataError);
    testing_support::TempFile broken("{\"sounds\":");
    try {
        load_audio_data(broken.path());
        ADD_FAILURE() << "accepted";
    } catch (const AudioDataError& e) {
        EXPECT_EQ(std::string(e.what()), broken.path() + ": not valid JSON");
    }
}

TEST(Music, ALoopJoinsWithoutASeam) {
    // A long note at the loop's last step rings on into the loop's start.
    AudioData data;
    Layer l;
    l.freq = 220.0f;
    l.decay = 0.5f;
    data.sounds["tone"].layers = {l};
    Music m;
    m.tempo = 120.0f;
    m.steps_per_beat = 4;
    // At 120 beats a minute and four steps a beat a step lasts 0.125 s, so the loop is 0.5 s long.
    // Only the last step has a note, and its half-second decay outlasts the step.
    m.tracks = {Track{"tone", {0.0f, 0.0f, 0.0f, 220.0f}, 1.0f}};
    const auto looped = render_music(m, data.sounds);
    m.loop = false;
    const auto once = render_music(m, data.sounds);
    ASSERT_EQ(looped.size(), std::size_t(std::lround(0.5 * kSampleRate)));
    EXPECT_GT(once.size(), looped.size());
    EXPECT_NE(looped.front(), 0.0f);  // the tail, wrapped round
    // The loop's first steps have no note of their own, so its start holds just the tail, which
    // the unlooped version plays after the last step.
    EXPECT_FLOAT_EQ(looped[10], once[looped.size() + 10]);
}

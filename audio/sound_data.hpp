#pragma once
// The game's sounds as data (assets/audio/sounds.json): one parameter set per sound, the music
// as note patterns played by those sounds, which engine event makes which sound, and the mix.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/synth.hpp"

namespace audio {

// A fault in the sound data: the message names the file and the field.
class AudioDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Track {
    std::string instrument;    // a sound, tuned by its first layer's frequency
    std::vector<float> notes;  // Hz per step; 0 is a rest, below 0 the sound's own pitch
    float gain = 1.0f;
};

struct Music {
    float tempo = 120.0f;  // beats per minute
    int steps_per_beat = 4;
    bool loop = true;
    std::vector<Track> tracks;
};

// A spawned object named `name` makes `sound`; with `near`, only when an object carrying one
// of those component types is within `within` units of it. The first rule that fits is used.
struct SpawnRule {
    std::string name;
    std::vector<std::string> near;
    float within = 0.0f;
    std::string sound;
};

// A class-wide flag turning true makes a sound and, when given, plays a music cue.
struct RiseRule {
    std::string field;
    std::string sound;
    std::string music;
};

// The player's height, read each frame: a quick rise is a jump, the end of a fall a landing.
struct VerticalRule {
    std::string y_field;
    std::string x_field;
    std::string jump;
    std::string land;
    float jump_speed = 2.0f;  // units per second upward
    float land_speed = 3.0f;  // units per second downward, in the frame before landing
};

struct MixParams {
    int voices = 12;
    float pan_width = 12.0f;  // units from the camera at which a sound is fully to one side
    float near = 8.0f;        // units from the camera heard at full level
    float falloff = 16.0f;    // beyond `near`, the level halves every so many units
    float music_gain = 0.3f;
    float effects_gain = 0.8f;
    float limit = 0.89f;  // the limiter's ceiling (about -1 dBFS)
};

struct AudioData {
    std::string source;  // the file it came from, for messages
    std::map<std::string, SoundParams> sounds;
    std::map<std::string, Music> music;
    std::vector<SpawnRule> spawns;
    std::vector<RiseRule> rises;
    std::optional<VerticalRule> vertical;
    std::string button_sound;       // a GUI button pressed
    std::string mute_button_sound;  // the mute button, heard when sound comes back on
    std::string listener_field;     // the class-wide field holding the camera's x
    std::map<int, std::string> scene_music;
    std::string default_music;  // for any other scene
    MixParams mix;
};

AudioData parse_audio_data(const nlohmann::json& data, const std::string& source);
AudioData load_audio_data(const std::filesystem::path& file);

// A note name such as "A4", "C#3" or "Bb2" in Hz; nullopt when it is not one.
std::optional<float> note_frequency(std::string_view name);

}  // namespace audio

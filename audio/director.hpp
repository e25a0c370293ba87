#pragma once
// Turns each logic frame's events and class-wide fields into sound: which spawn, flag, jump
// or button makes which sound is the sound data's; the director only reads the engine and
// never changes what the logic does. It also keeps the player's mute button.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "audio/mixer.hpp"
#include "audio/sink.hpp"
#include "audio/sound_bank.hpp"
#include "audio/sound_data.hpp"
#include "platform/core/device_prefs.hpp"
#include "platform/core/frame_observer.hpp"
#include "platform/core/gui.hpp"
#include "platform/core/registry.hpp"

namespace platform {
class DeviceButtons;
}

namespace audio {

inline constexpr int kMuteKey = 'm';
inline constexpr const char* kMutedPref = "audio.muted";

class AudioDirector : public platform::FrameObserver {
  public:
    explicit AudioDirector(const AudioData& data);
    // assets/audio/sounds.json; throws AudioDataError naming the file and field.
    static std::unique_ptr<AudioDirector> from_assets(const std::filesystem::path& assets);
    static std::filesystem::path data_file(const std::filesystem::path& assets) {
        return assets / "audio" / "sounds.json";
    }

    // Listens to this engine from its next frame on; called before the first after_frame and
    // again for every new engine (a new game in the browser).
    void attach(platform::Engine& engine);
    void add_sink(AudioSink* sink) { sinks_.push_back(sink); }
    // The mute choice is read from and kept in `prefs` (which must outlive the director).
    void use_prefs(platform::DevicePrefs* prefs, std::ostream* warnings);

    void after_frame(platform::Engine& engine) override;

    bool muted() const { return muted_; }
    void set_muted(bool muted);
    // The page or window is hidden: the device stops (the mix goes on being made).
    void set_paused(bool paused);

    const SoundBank& bank() const { return bank_; }
    // The mute button's place: the top right corner, clear of the menus and the touch controls.
    static platform::Rect mute_rect(int screen_width, int screen_height, float pixels_per_unit);

  private:
    struct Request {
        int count = 0;
        float gain = 0.0f;
        float gain_sum = 0.0f;
        float weighted_pan = 0.0f;
    };
    void request(const Clip* clip, float gain, float pan);
    void request_at(const Clip* clip, float x);
    void handle_mute_input(platform::Engine& engine);
    void read_events(platform::Engine& engine);
    void read_fields(platform::Engine& engine);
    void update_button(platform::Engine& engine);
    std::optional<float> read_number(const platform::ClassFieldRegistry::Entry* e) const;
    bool near_component(platform::Engine& engine, const SpawnRule& rule, platform::Vec3 at);

    AudioData data_;
    SoundBank bank_;
    Mixer mixer_;
    std::vector<AudioSink*> sinks_;
    std::vector<std::int16_t> frame_mix_;
    std::map<const Clip*, Request> requests_;
    platform::DevicePrefs* prefs_ = nullptr;
    std::ostream* warnings_ = nullptr;
    bool muted_ = false;

    platform::Engine* engine_ = nullptr;
    platform::DeviceButtons* buttons_ = nullptr;
    std::uint64_t scene_generation_ = 0;
    bool first_frame_ = true;
    struct FieldWatch {
        const platform::ClassFieldRegistry::Entry* entry = nullptr;
        bool was = false;
    };
    std::vector<FieldWatch> rises_;
    const platform::ClassFieldRegistry::Entry* listener_ = nullptr;
    const platform::ClassFieldRegistry::Entry* y_ = nullptr;
    const platform::ClassFieldRegistry::Entry* x_ = nullptr;
    std::optional<float> last_y_;
    float last_speed_ = 0.0f;
    float listener_x_ = 0.0f;
};

}  // namespace audio

/*
 * Turns one engine frame at a time into mixed samples. after_frame first updates the listener
 * position and, on a new scene, the music; then input, recorded events and watched fields add
 * requests for clips. These pool per clip in requests_, which is emptied into the mixer once a
 * frame, just before the mix is made and handed to the sinks. attach has to come before the first
 * after_frame, because it sets buttons_ and resolves the field entries the frame code reads.
 */
#include "audio/director.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/core/device_buttons.hpp"
#include "platform/core/engine.hpp"

namespace audio {
using namespace platform;

// bank_ and mixer_ are built from the member data_, not from the argument, so data_ has to stay
// declared before them in the class.
AudioDirector::AudioDirector(const AudioData& data)
    : data_(data), bank_(data_), mixer_(data_.mix.voices, data_.mix.limit) {}

std::unique_ptr<AudioDirector> AudioDirector::from_assets(const std::filesystem::path& assets) {
    return std::make_unique<AudioDirector>(load_audio_data(data_file(assets)));
}

// The stored choice goes straight into muted_ rather than through set_muted, so loading it neither
// saves it back nor makes a sound. Both pointers are kept for later saves; with null prefs the
// mute choice lasts only as long as the director.
void AudioDirector::use_prefs(DevicePrefs* prefs, std::ostream* warnings) {
    prefs_ = prefs;
    warnings_ = warnings;
    if (prefs_) muted_ = prefs_->get_bool(kMutedPref, false);
}

void AudioDirector::set_muted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    if (prefs_) {
        prefs_->set_bool(kMutedPref, muted_);
        // A stream without a buffer discards what is written to it, which gives save a valid
        // reference when no warnings stream was set.
        std::ostream null_stream(nullptr);
        prefs_->save(warnings_ ? *warnings_ : null_stream);
    }
    // Only unmuting asks for the sound, since a muted frame is zeroed anyway. The request waits in
    // requests_ until after_frame next empties it, which is the same frame when the call comes
    // from handle_mute_input.
    if (!muted_) request(bank_.sound(data_.mute_button_sound), 1.0f, 0.0f);
    if (buttons_ && engine_) update_button(*engine_);
}

void AudioDirector::set_paused(bool paused) {
    for (AudioSink* s : sinks_) s->set_paused(paused);
}

// At 1920x1080 and 1 pixel per unit the size is 72, the margin 12 and the left edge 1836. At
// 320x240 and 2 pixels per unit the caps decide: size 40 instead of 144, margin 6 instead of 24,
// left edge 274.
Rect AudioDirector::mute_rect(int screen_width, int screen_height, float pixels_per_unit) {
    // 72 units square (a fingertip, as the pause button), 12 from the corner, never more than
    // a sixth of the shorter side.
    const float ppu = pixels_per_unit > 0.0f ? pixels_per_unit : 1.0f;
    const float shorter = static_cast<float>(std::max(1, std::min(screen_width, screen_height)));
    const float size = std::min(72.0f * ppu, shorter / 6.0f);
    const float margin = std::min(12.0f * ppu, shorter / 40.0f);
    return Rect{static_cast<float>(screen_width) - margin - size, margin, size, size};
}

// Looks up the field names from the sound data once, so that later frames read through the entries
// directly. Throws AudioDataError when a named field is unknown or a rise field is not a bool.
void AudioDirector::attach(Engine& engine) {
    engine_ = &engine;
    // The spawns and button presses are read from the engine's event record.
    engine.events().set_enabled(true);
    buttons_ = engine.system<DeviceButtons>();
    if (!buttons_) {
        auto b = std::make_unique<DeviceButtons>();
        buttons_ = b.get();
        engine.add_system(std::move(b));
    }
    // Makes the next after_frame treat the scene as new, which picks the music again and clears
    // the vertical speed left from an earlier engine.
    first_frame_ = true;
    last_y_.reset();
    rises_.clear();
    listener_ = y_ = x_ = nullptr;
    const ClassFieldRegistry* fields = engine.class_fields();
    // An empty name, or an engine without a field registry, gives null and that watch stays idle;
    // a name the registry lacks is an error in the data and throws.
    auto find = [&](const std::string& name,
                    const std::string& where) -> const ClassFieldRegistry::Entry* {
        if (name.empty() || !fields) return nullptr;
        const auto* e = fields->find(name);
        if (!e)
            throw AudioDataError(data_.source + ": " + where + ": no class-wide field \"" + name +
                                 "\"");
        return e;
    };
    for (std::size_t i = 0; i < data_.rises.size(); ++i) {
        const std::string where = "events.rise[" + std::to_string(i) + "].field";
        const auto* e = find(data_.rises[i].field, where);
        if (e && !std::holds_alternative<bool>(ClassFieldRegistry::read(*e)))
            throw AudioDataError(data_.source + ": " + where + ": \"" + data_.rises[i].field +
                                 "\" is not a true-or-false field");
        // An entry is pushed even when it is null, because read_fields uses the same index for
        // rises_ and data_.rises. Taking the present value as the former one keeps a flag that is
        // already true from sounding until it has fallen and risen again.
        rises_.push_back({e, e && std::get<bool>(ClassFieldRegistry::read(*e))});
    }
    listener_ = find(data_.listener_field, "events.listener_x");
    if (data_.vertical) {
        y_ = find(data_.vertical->y_field, "events.vertical.y_field");
        x_ = find(data_.vertical->x_field, "events.vertical.x_field");
    }
    update_button(engine);
}

// Gives nothing for a null entry or for a field that is neither float nor 32-bit integer, so
// callers choose their own fallback.
std::optional<float> AudioDirector::read_number(const ClassFieldRegistry::Entry* e) const {
    if (!e) return std::nullopt;
    const ClassFieldRegistry::Value v = ClassFieldRegistry::read(*e);
    if (const float* f = std::get_if<float>(&v)) return *f;
    if (const std::int32_t* i = std::get_if<std::int32_t>(&v)) return static_cast<float>(*i);
    return std::nullopt;
}

// Pools requests for one clip: the loudest gain counts, and the pan is averaged by gain. Gain 1 at
// pan -1 with gain 0.5 at pan 1 leaves gain 1 and pan -0.5 / 1.5, about -0.33. Dropping gains of
// zero or less keeps gain_sum above zero for the division in after_frame.
void AudioDirector::request(const Clip* clip, float gain, float pan) {
    if (!clip || gain <= 0.0f) return;
    Request& r = requests_[clip];
    ++r.count;
    r.gain = std::max(r.gain, gain);
    r.gain_sum += gain;
    r.weighted_pan += pan * gain;
}

// Full gain up to `near`, then half for each further `falloff`: with near 8 and falloff 16, a
// distance of 24 gives 0.5 and 40 gives 0.25. Only x counts, and the pan reaches its end at
// pan_width.
void AudioDirector::request_at(const Clip* clip, float x) {
    const float dx = x - listener_x_;
    const float distance = std::abs(dx);
    const float gain = distance <= data_.mix.near
                           ? 1.0f
                           : std::pow(0.5f, (distance - data_.mix.near) / data_.mix.falloff);
    request(clip, gain, std::clamp(dx / data_.mix.pan_width, -1.0f, 1.0f));
}

// True when an object within the rule's radius, measured in three dimensions, has a component
// whose registered name is in rule.near. The spawned object itself is not left out of the search.
bool AudioDirector::near_component(Engine& engine, const SpawnRule& rule, Vec3 at) {
    for (const Object* o : engine.objects()) {
        const Vec3 p = o->world_position();
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        if (dx * dx + dy * dy + dz * dz > rule.within * rule.within) continue;
        for (const auto& c : o->components()) {
            const Component& component = *c;
            const ComponentType* type = engine.registry().find(typeid(component));
            if (type &&
                std::find(rule.near.begin(), rule.near.end(), type->name) != rule.near.end())
                return true;
        }
    }
    return false;
}

// The flag gathers key and pointer presses, so several in one frame switch the mute once instead
// of cancelling out.
void AudioDirector::handle_mute_input(Engine& engine) {
    bool toggle = engine.input().key_went_down(kMuteKey);
    const Rect r =
        mute_rect(engine.screen_width(), engine.screen_height(), engine.pixels_per_unit());
    for (const PointerEvent& p : engine.input().pointer_events())
        if (p.phase == PointerPhase::down && r.contains(p.x, p.y)) toggle = true;
    if (toggle) set_muted(!muted_);
}

void AudioDirector::read_events(Engine& engine) {
    for (const std::string& text : engine.events().frame_events()) {
        // Matching the start of the text spares parsing the other events. It relies on `type`
        // being the first key and on there being no spaces; 15 and 20 are the lengths of the two
        // prefixes.
        const bool spawn = text.compare(0, 15, "{\"type\":\"spawn\"") == 0;
        const bool button = !spawn && text.compare(0, 20, "{\"type\":\"gui_button\"") == 0 &&
                            text.find("\"pressed\":true") != std::string::npos;
        if (button) request(bank_.sound(data_.button_sound), 1.0f, 0.0f);
        if (!spawn) continue;
        const nlohmann::json e = nlohmann::json::parse(text, nullptr, false);
        if (e.is_discarded()) continue;
        const std::string name = e.value("name", "");
        const Object* object = engine.find_object(e.value("id", ObjectId{0}));
        // A shot that struck something in its own frame is gone: it is heard at the camera.
        const Vec3 at = object ? object->world_position() : Vec3{listener_x_, 0.0f, 0.0f};
        // The first rule that fits wins, so a rule with a `near` list has to stand before a
        // general one of the same name. A failed nearness test moves on to the next rule.
        for (const SpawnRule& rule : data_.spawns) {
            if (rule.name != name) continue;
            if (!rule.near.empty() && !near_component(engine, rule, at)) continue;
            request_at(bank_.sound(rule.sound), at.x);
            break;
        }
    }
}

void AudioDirector::read_fields(Engine& engine) {
    for (std::size_t i = 0; i < rises_.size(); ++i) {
        if (!rises_[i].entry) continue;
        const ClassFieldRegistry::Value v = ClassFieldRegistry::read(*rises_[i].entry);
        const bool now = std::holds_alternative<bool>(v) && std::get<bool>(v);
        // Sounds on the change from false to true only; a flag that stays true is not heard again.
        if (now && !rises_[i].was) {
            const RiseRule& rule = data_.rises[i];
            const auto x = read_number(x_);
            if (x)
                request_at(bank_.sound(rule.sound), *x);
            else
                request(bank_.sound(rule.sound), 1.0f, 0.0f);
            // Takes the place of the scene's music, once through and at twice its gain. The
            // scene's music returns no sooner than after_frame's next scene change.
            if (!rule.music.empty())
                mixer_.set_music(bank_.music(rule.music), data_.mix.music_gain * 2.0f, false);
        }
        rises_[i].was = now;
    }
    if (!data_.vertical || !y_) return;
    const auto y = read_number(y_);
    const float dt = engine.delta_time();
    if (!y || dt <= 0.0f) return;
    if (last_y_) {
        const float speed = (*y - *last_y_) / dt;
        const float x = read_number(x_).value_or(listener_x_);
        // A jump needs the speed to pass jump_speed from at most half of it, so one steady rise
        // sounds once: with jump_speed 2, going from 0.5 to 5 counts and from 4 to 5 does not. A
        // landing goes from falling faster than land_speed to nearly still, such as -6 to 0 with
        // land_speed 3.
        if (speed > data_.vertical->jump_speed && last_speed_ <= data_.vertical->jump_speed * 0.5f)
            request_at(bank_.sound(data_.vertical->jump), x);
        if (last_speed_ < -data_.vertical->land_speed && speed > -0.5f)
            request_at(bank_.sound(data_.vertical->land), x);
        last_speed_ = speed;
    }
    last_y_ = *y;
}

void AudioDirector::update_button(Engine& engine) {
    platform::DeviceButton b;
    b.rect = mute_rect(engine.screen_width(), engine.screen_height(), engine.pixels_per_unit());
    b.caption = muted_ ? "Sin sonido" : "Sonido";
    b.icon = muted_ ? platform::DeviceIcon::sound_off : platform::DeviceIcon::sound_on;
    b.content_color = muted_ ? Color{1.0f, 0.55f, 0.45f, 1.0f} : Color{1.0f, 1.0f, 1.0f, 1.0f};
    buttons_->buttons = {b};
}

// The order matters: the listener is read before request_at measures from it, and last_y_ is
// cleared before read_fields, so a change of height between scenes is not taken for a jump.
void AudioDirector::after_frame(Engine& engine) {
    if (const auto x = read_number(listener_)) listener_x_ = *x;
    if (first_frame_ || engine.scene_generation() != scene_generation_) {
        scene_generation_ = engine.scene_generation();
        first_frame_ = false;
        last_y_.reset();
        last_speed_ = 0.0f;
        auto it = data_.scene_music.find(engine.scene_index());
        const std::string& name = it != data_.scene_music.end() ? it->second : data_.default_music;
        const Clip* music = bank_.music(name);
        // Scenes that share a clip let it play on without a restart. A name the bank does not know
        // gives null, which fades the current music out.
        if (music != mixer_.music()) mixer_.set_music(music, data_.mix.music_gain, true);
    }
    handle_mute_input(engine);
    read_events(engine);
    read_fields(engine);

    // A sound started many times in one frame plays once, louder.
    for (const auto& [clip, r] : requests_) {
        // Each doubling of the count adds 0.35, up to twice the gain: 2 starts give 1.35, 4 give
        // 1.7, and 8 would give 2.05 but stop at 2.
        const float louder = std::min(2.0f, 1.0f + 0.35f * std::log2(static_cast<float>(r.count)));
        mixer_.play(clip, r.gain * louder * data_.mix.effects_gain, r.weighted_pan / r.gain_sum);
    }
    requests_.clear();

    // Every logic frame is the same number of samples: the mix follows the game frame by frame.
    const float seconds = std::clamp(engine.delta_time(), 0.0f, 0.25f);
    const int frames = static_cast<int>(std::lround(seconds * kSampleRate));
    frame_mix_.clear();
    mixer_.mix(frames, frame_mix_);
    // Muting blanks the finished mix, so voices and music keep advancing and the sinks still get
    // the full length of the frame.
    if (muted_) std::fill(frame_mix_.begin(), frame_mix_.end(), std::int16_t{0});
    for (AudioSink* s : sinks_) s->write(frame_mix_);
    update_button(engine);
}

}  // namespace audio

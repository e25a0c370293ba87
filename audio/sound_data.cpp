/*
 * Reads the sound file's JSON into an AudioData, checking types, ranges and names on the way. A
 * Fields object stands over each JSON object that has fixed keys and reports keys nobody asked
 * for. Sounds are read before music and both before the events, so that each reference by name can
 * be checked against what is already loaded. The first fault ends the load with an AudioDataError
 * that gives the source and the path to the field, which lets the bank and the director use the
 * data without repeating these checks.
 */
#include "audio/sound_data.hpp"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace audio {
namespace {
using nlohmann::json;

// Reads one JSON object, naming `where` in every fault and refusing keys it does not know
// (a misspelt key would otherwise be silently ignored).
class Fields {
  public:
    // Keeps references to the JSON and to the source name, so both must outlive the object.
    Fields(const json& j, std::string where, const std::string& source)
        : j_(j), where_(std::move(where)), source_(source) {
        if (!j_.is_object()) fail("expected an object");
    }
    // The check for unknown keys runs when the object goes out of scope, so each permitted key has
    // to be asked for before then, even when its value is not needed. A destructor is noexcept by
    // default, and without noexcept(false) the throw would end the program.
    ~Fields() noexcept(false) {
        // While another fault is already unwinding the stack, a second throw from here would end
        // the program; the first fault is also the one worth reporting.
        if (std::uncaught_exceptions()) return;
        for (const auto& [key, value] : j_.items())
            if (!used_.count(key)) fail_at(key, "unknown field");
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw AudioDataError(source_ + ": " + where_ + ": " + what);
    }
    [[noreturn]] void fail_at(const std::string& key, const std::string& what) const {
        throw AudioDataError(source_ + ": " + where_ + "." + key + ": " + what);
    }
    const json* get(const std::string& key) {
        // The key is marked as known whether or not it is present.
        used_.insert(key);
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    const json& need(const std::string& key) {
        const json* v = get(key);
        if (!v) fail_at(key, "missing");
        return *v;
    }
    // A missing key gives the fallback, which is not held against the range. The test is written
    // as a negation so that a value that compares false with everything, such as NaN, is refused
    // too.
    float number(const std::string& key, float fallback, float low, float high) {
        const json* v = get(key);
        if (!v) return fallback;
        if (!v->is_number()) fail_at(key, "expected a number");
        const double d = v->get<double>();
        if (!(d >= low && d <= high)) {
            std::ostringstream s;
            s << "must be from " << low << " to " << high << ", got " << d;
            fail_at(key, s.str());
        }
        return static_cast<float>(d);
    }
    std::string text(const std::string& key, std::string fallback) {
        const json* v = get(key);
        if (!v) return fallback;
        if (!v->is_string()) fail_at(key, "expected a string");
        return v->get<std::string>();
    }
    // Without a fallback the key is required; the overload above makes it optional.
    std::string text(const std::string& key) {
        const json& v = need(key);
        if (!v.is_string()) fail_at(key, "expected a string");
        return v.get<std::string>();
    }
    std::string where(const std::string& key) const { return where_ + "." + key; }
    const std::string& source() const { return source_; }

  private:
    const json& j_;
    std::string where_;
    const std::string& source_;
    std::set<std::string> used_;
};

// Maps a string to its enum value. A value that is not a string and a string not in the list end
// in the same fault, which spells out the choices, such as "sine, square, saw".
template <class E>
E choice(Fields& f, const std::string& key, E fallback,
         std::initializer_list<std::pair<const char*, E>> names) {
    const json* v = f.get(key);
    if (!v) return fallback;
    std::string all;
    if (v->is_string())
        for (const auto& [name, value] : names)
            if (v->get<std::string>() == name) return value;
    for (const auto& [name, value] : names) all += (all.empty() ? "" : ", ") + std::string(name);
    f.fail_at(key, "expected one of " + all);
}

// Each key is read whatever the wave or filter, since Fields would refuse one left unread. A layer
// may be empty: all its keys have fallbacks.
Layer parse_layer(const json& j, const std::string& where, const std::string& source) {
    Fields f(j, where, source);
    Layer l;
    l.wave = choice(f, "wave", Wave::sine,
                    {{"sine", Wave::sine},
                     {"square", Wave::square},
                     {"saw", Wave::saw},
                     {"triangle", Wave::triangle},
                     {"noise", Wave::noise}});
    l.freq = f.number("freq", 440.0f, 1.0f, 20000.0f);
    // The end falls back to the start just read, so a layer that gives only `freq` holds its
    // pitch. The cutoff pair below works the same way, and in both the start has to be read first.
    l.freq_end = f.number("freq_end", l.freq, 1.0f, 20000.0f);
    l.duty = f.number("duty", 0.5f, 0.01f, 0.99f);
    l.noise = f.number("noise", 0.0f, 0.0f, 1.0f);
    l.delay = f.number("delay", 0.0f, 0.0f, 10.0f);
    l.attack = f.number("attack", 0.005f, 0.0f, 10.0f);
    l.hold = f.number("hold", 0.0f, 0.0f, 10.0f);
    l.decay = f.number("decay", 0.2f, 0.001f, 10.0f);
    l.gain = f.number("gain", 1.0f, 0.0f, 4.0f);
    l.vibrato_rate = f.number("vibrato_rate", 0.0f, 0.0f, 100.0f);
    l.vibrato_depth = f.number("vibrato_depth", 0.0f, 0.0f, 1.0f);
    l.filter = choice(f, "filter", Filter::none,
                      {{"none", Filter::none},
                       {"lowpass", Filter::lowpass},
                       {"highpass", Filter::highpass},
                       {"bandpass", Filter::bandpass}});
    l.cutoff = f.number("cutoff", 2000.0f, 20.0f, 20000.0f);
    l.cutoff_end = f.number("cutoff_end", l.cutoff, 20.0f, 20000.0f);
    l.resonance = f.number("resonance", 0.7f, 0.1f, 20.0f);
    l.seed = static_cast<std::uint32_t>(f.number("seed", 1.0f, 1.0f, 1e9f));
    return l;
}

SoundParams parse_sound(const json& j, const std::string& where, const std::string& source) {
    Fields f(j, where, source);
    SoundParams s;
    s.gain = f.number("gain", 1.0f, 0.0f, 4.0f);
    const json& layers = f.need("layers");
    // render_music takes the first layer's frequency as the instrument's base pitch, so a sound
    // without layers cannot be let through.
    if (!layers.is_array() || layers.empty())
        f.fail_at("layers", "expected a list of at least one layer");
    // The path grows with the nesting, so a fault in a sound called shot reads
    // "sounds.shot.layers[0].freq".
    for (std::size_t i = 0; i < layers.size(); ++i)
        s.layers.push_back(
            parse_layer(layers[i], f.where("layers") + "[" + std::to_string(i) + "]", source));
    return s;
}

Music parse_music(const json& j, const std::string& where, const std::string& source) {
    Fields f(j, where, source);
    Music m;
    m.tempo = f.number("tempo", 120.0f, 20.0f, 400.0f);
    // The cast drops a fraction: 3.9 becomes 3. The lower bound of 1 keeps render_music from
    // dividing by zero.
    m.steps_per_beat = static_cast<int>(f.number("steps_per_beat", 4.0f, 1.0f, 16.0f));
    if (const json* loop = f.get("loop")) {
        if (!loop->is_boolean()) f.fail_at("loop", "expected true or false");
        m.loop = loop->get<bool>();
    }
    const json& tracks = f.need("tracks");
    if (!tracks.is_array() || tracks.empty())
        f.fail_at("tracks", "expected a list of at least one track");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string tw = f.where("tracks") + "[" + std::to_string(i) + "]";
        // Made anew for each track, so a track's unknown keys are reported at the end of its own
        // pass.
        Fields t(tracks[i], tw, source);
        Track track;
        track.instrument = t.text("instrument");
        track.gain = t.number("gain", 1.0f, 0.0f, 4.0f);
        std::istringstream notes(t.text("notes"));
        std::string name;
        // Each word between spaces is one step. "C4 . x" becomes about 261.63, 0 and -1; the two
        // marks cannot be mistaken for notes, whose frequencies are above zero, and render_music
        // tests for them by value.
        while (notes >> name) {
            if (name == "." || name == "x") {
                track.notes.push_back(name == "." ? 0.0f : -1.0f);
                continue;
            }
            const auto hz = note_frequency(name);
            if (!hz)
                t.fail_at("notes", "\"" + name +
                                       "\" is not a note (such as C4, F#3, Bb2), a hit at the "
                                       "sound's own pitch (x) or a rest (.)");
            track.notes.push_back(*hz);
        }
        // A blank string has no words and ends here. At least one step per track also gives
        // render_music a length above zero, which its modulo needs.
        if (track.notes.empty()) t.fail_at("notes", "no notes");
        m.tracks.push_back(std::move(track));
    }
    return m;
}

// A missing key gives an empty list, which for a spawn rule's `near` means that no nearness is
// asked for.
std::vector<std::string> names(Fields& f, const std::string& key) {
    std::vector<std::string> out;
    const json* v = f.get(key);
    if (!v) return out;
    if (!v->is_array()) f.fail_at(key, "expected a list of names");
    for (const json& n : *v) {
        if (!n.is_string()) f.fail_at(key, "expected a list of names");
        out.push_back(n.get<std::string>());
    }
    return out;
}

}  // namespace

// Takes a capital letter, an optional # or b, and one octave digit from 0 to 8; anything else
// gives nothing. A4 is (4 + 1) * 12 + 9 = 69, which is 440 Hz; Bb2 is 3 * 12 + 10 = 46, about
// 116.5 Hz. The octave belongs to the letter, so Cb4 is 59, the same as B3.
std::optional<float> note_frequency(std::string_view name) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name.size() > 3) return std::nullopt;
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kSemitone[letter - 'A'];
    std::size_t i = 1;
    if (name[i] == '#')
        ++semitone, ++i;
    else if (name[i] == 'b')
        --semitone, ++i;
    // The length is compared first, so a name that stops after its sharp or flat, such as "C#", is
    // refused before a character past its end is read.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return std::nullopt;
    const int midi = (name[i] - '0' + 1) * 12 + semitone;
    return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

// f and events last until the return, so their unknown keys are reported after all else has been
// read, those of events first.
AudioData parse_audio_data(const json& data, const std::string& source) {
    Fields f(data, "(top)", source);
    AudioData a;
    a.source = source;
    const json& sounds = f.need("sounds");
    if (!sounds.is_object() || sounds.empty())
        f.fail_at("sounds", "expected an object of sounds by name");
    for (const auto& [name, s] : sounds.items())
        a.sounds[name] = parse_sound(s, "sounds." + name, source);

    if (const json* music = f.get("music")) {
        if (!music->is_object()) f.fail_at("music", "expected an object of music by name");
        for (const auto& [name, m] : music->items())
            a.music[name] = parse_music(*music->find(name), "music." + name, source);
    }
    // parse_music does not see the sounds, so the instruments are checked here; render_music looks
    // them up with at(), which would throw a less helpful error.
    for (const auto& [name, m] : a.music)
        for (std::size_t i = 0; i < m.tracks.size(); ++i)
            if (!a.sounds.count(m.tracks[i].instrument))
                throw AudioDataError(source + ": music." + name + ".tracks[" + std::to_string(i) +
                                     "].instrument: no sound named \"" + m.tracks[i].instrument +
                                     "\"");

    // `required` asks for the key to be there, not for a name in it: an empty string passes either
    // way and is not looked up.
    auto sound_ref = [&](Fields& g, const std::string& key, bool required) {
        std::string s = required ? g.text(key) : g.text(key, "");
        if (!s.empty() && !a.sounds.count(s)) g.fail_at(key, "no sound named \"" + s + "\"");
        return s;
    };
    auto music_ref = [&](Fields& g, const std::string& key) {
        std::string m = g.text(key, "");
        if (!m.empty() && !a.music.count(m)) g.fail_at(key, "no music named \"" + m + "\"");
        return m;
    };

    // The object itself must be present, though the keys read from it are optional.
    Fields events(f.need("events"), "events", source);
    if (const json* spawns = events.get("spawn")) {
        if (!spawns->is_array()) events.fail_at("spawn", "expected a list of rules");
        for (std::size_t i = 0; i < spawns->size(); ++i) {
            Fields r((*spawns)[i], "events.spawn[" + std::to_string(i) + "]", source);
            SpawnRule rule;
            rule.name = r.text("name");
            rule.near = names(r, "near");
            // The fallback depends on `near`, which therefore has to be read first: 3 units with a
            // list, 0 without one.
            rule.within = r.number("within", rule.near.empty() ? 0.0f : 3.0f, 0.0f, 1000.0f);
            rule.sound = sound_ref(r, "sound", true);
            a.spawns.push_back(std::move(rule));
        }
    }
    if (const json* rises = events.get("rise")) {
        if (!rises->is_array()) events.fail_at("rise", "expected a list of rules");
        for (std::size_t i = 0; i < rises->size(); ++i) {
            Fields r((*rises)[i], "events.rise[" + std::to_string(i) + "]", source);
            RiseRule rule;
            // Only read as text here; whether such a field exists and is a bool is checked in
            // AudioDirector::attach, which has the engine's registry.
            rule.field = r.text("field");
            rule.sound = sound_ref(r, "sound", false);
            rule.music = music_ref(r, "music");
            a.rises.push_back(std::move(rule));
        }
    }
    if (const json* v = events.get("vertical")) {
        // Without this object a.vertical stays empty and the director skips jumps and landings.
        // Within it only y_field is required.
        Fields r(*v, "events.vertical", source);
        VerticalRule rule;
        rule.y_field = r.text("y_field");
        rule.x_field = r.text("x_field", "");
        rule.jump = sound_ref(r, "jump", false);
        rule.land = sound_ref(r, "land", false);
        rule.jump_speed = r.number("jump_speed", 2.0f, 0.01f, 1000.0f);
        rule.land_speed = r.number("land_speed", 3.0f, 0.01f, 1000.0f);
        a.vertical = rule;
    }
    a.button_sound = sound_ref(events, "gui_button", false);
    a.mute_button_sound = sound_ref(events, "mute_button", false);
    a.listener_field = events.text("listener_x", "");
    if (const json* scenes = events.get("scene_music")) {
        if (!scenes->is_object())
            events.fail_at("scene_music", "expected an object of music by build index");
        for (const auto& [index, m] : scenes->items()) {
            char* end = nullptr;
            // JSON keys are strings, so the scene number is parsed from text. The end pointer
            // refuses trailing characters such as "1a", and the upper bound also catches numbers
            // too large for a long, which strtol returns as its maximum.
            const long n = std::strtol(index.c_str(), &end, 10);
            if (index.empty() || *end || n < 0 || n > 99999)
                events.fail_at("scene_music", "\"" + index + "\" is not a build index");
            if (!m.is_string() || !a.music.count(m.get<std::string>()))
                events.fail_at("scene_music." + index, "expected the name of a music");
            a.scene_music[static_cast<int>(n)] = m.get<std::string>();
        }
    }
    a.default_music = music_ref(events, "default_music");

    // Without a mix object a.mix keeps the values it was constructed with; with one, a key left
    // out takes the fallback given here.
    if (const json* mix = f.get("mix")) {
        Fields m(*mix, "mix", source);
        a.mix.voices = static_cast<int>(m.number("voices", 12.0f, 1.0f, 64.0f));
        // pan_width and falloff have lower bounds above zero because AudioDirector::request_at
        // divides by them.
        a.mix.pan_width = m.number("pan_width", 12.0f, 0.1f, 1000.0f);
        a.mix.near = m.number("near", 8.0f, 0.0f, 1000.0f);
        a.mix.falloff = m.number("falloff", 16.0f, 0.1f, 1000.0f);
        a.mix.music_gain = m.number("music_gain", 0.3f, 0.0f, 2.0f);
        a.mix.effects_gain = m.number("effects_gain", 0.8f, 0.0f, 2.0f);
        // Staying below 1 keeps the mixer's samples within 16 bits: 0.99 * 32767 is about 32439.
        a.mix.limit = m.number("limit", 0.89f, 0.1f, 0.99f);
    }
    return a;
}

AudioData load_audio_data(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw AudioDataError(file.string() + ": cannot open the sound file");
    // With exceptions off, malformed text gives a discarded value, which becomes an AudioDataError
    // naming the file like the other faults.
    json data = json::parse(in, nullptr, false);
    if (data.is_discarded()) throw AudioDataError(file.string() + ": not valid JSON");
    return parse_audio_data(data, file.string());
}

}  // namespace audio

/*
 * Keeps the animation state that renderers read: blended clip weights in AnimationPlayer, named
 * booleans in Animator. A cross-fade puts the incoming clip last and takes a snapshot of the
 * weights; later updates move the weights from that snapshot until one clip is left. Animator has
 * two stores: a bit mask when it has a parameter list, otherwise a map by name made on first need.
 * Both components test names against their optional list, and an unknown name is reported once and
 * otherwise ignored.
 */
#include "platform/anim/animation.hpp"

#include <algorithm>

namespace platform {
using nlohmann::json;

namespace {

// Joins names for a message. The length is tested before a name is added, so the text may pass 400
// characters by one name before the rest is replaced by the total count.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (out.size() > 400) return out + ", ... (" + std::to_string(names.size()) + " names)";
        out += (out.empty() ? "" : ", ") + escaped(n, 80);
    }
    return out;
}

// Expects a list that validate_name_list has accepted: get throws on an entry that is not text.
std::vector<std::string> name_list(const json& value) {
    std::vector<std::string> out;
    for (const auto& v : value) out.push_back(v.get<std::string>());
    return out;
}

}  // namespace

// A list of distinct non-empty names, for the schema.
json name_list_schema() {
    return {{"type", "array"},
            {"items", {{"type", "string"}, {"minLength", 1}}},
            {"minItems", 1},
            {"uniqueItems", true}};
}

// Applies the same rules as the schema, but answers with the first problem in words. For ["run",
// "run"] and the noun "clip" it gives: clip "run" is listed twice.
std::string validate_name_list(const json& value, std::string_view what) {
    const std::string noun(what);
    if (!value.is_array() || value.empty())
        return "expected a non-empty list of " + noun +
               " names (leave the field out to accept any name), got " + shown(value);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& v = value[i];
        if (!v.is_string() || v.get<std::string>().empty())
            return "entry " + std::to_string(i) + " must be a non-empty text, got " + shown(v);
        if (!seen.insert(v.get<std::string>()).second)
            return noun + " \"" + v.get<std::string>() + "\" is listed twice";
    }
    return {};
}

// --- AnimationPlayer --------------------------------------------------------------------

void AnimationPlayer::describe(FieldList<AnimationPlayer>& f) {
    f.add("initial", &AnimationPlayer::initial)
        .add_custom(
            "clips", name_list_schema(),
            [](const json& v) { return validate_name_list(v, "clip"); },
            [](AnimationPlayer& p, const json& v) { p.clips = name_list(v); },
            [](const AnimationPlayer& p) { return json(p.clips); })
        .add_custom(
            "fade", json{{"type", "number"}, {"minimum", 0}, {"maximum", 1e6}},
            [](const json& v) -> std::string {
                // The type is tested first because get<double>() throws on a value such as text.
                if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0.0 &&
                    v.get<double>() <= 1e6)
                    return {};
                return "expected a fade time in seconds, 0 or more, got " + shown(v);
            },
            [](AnimationPlayer& p, const json& v) { p.fade = v.get<float>(); },
            [](const AnimationPlayer& p) { return json(p.fade); })
        .runtime_state("playing", [](const AnimationPlayer& p) {
            // Holds the whole state of a running fade, not just the visible weights, so two
            // players that would continue differently also differ here.
            json weights = json::array();
            for (const auto& w : p.weights_) weights.push_back({w.clip, w.weight, w.time});
            json start = json::array();
            for (float w : p.start_weights_) start.push_back(w);
            return json{{"begun", p.begun_},
                        {"current", p.current_},
                        {"weights", weights},
                        {"fading", p.fading_},
                        {"fade_length", p.fade_length_},
                        {"fade_elapsed", p.fade_elapsed_},
                        {"start_weights", start}};
        });
}

// With no clip list any initial name passes, since knows() then accepts every non-empty name.
void AnimationPlayer::check() const {
    if (!initial.empty() && !knows(initial))
        throw FieldFault(
            "AnimationPlayer", "initial",
            "clip " + quote(initial) + " is not one of its clips (" + joined(clips) + ")");
}

bool AnimationPlayer::knows(std::string_view clip) const {
    if (clip.empty()) return false;
    return clips.empty() || std::find(clips.begin(), clips.end(), clip) != clips.end();
}

// Runs its body once, whichever of on_create, cross_fade or on_update comes first. A cross-fade
// asked for before this component's on_create therefore still starts from the initial clip, and
// the later on_create does not reset it. Without an initial clip the weights stay empty.
void AnimationPlayer::begin() {
    if (begun_) return;
    begun_ = true;
    if (!initial.empty()) {
        current_ = initial;
        weights_ = {Weight{initial, 1.0f, 0.0f}};
    }
}

void AnimationPlayer::on_create() { begin(); }

// Before begin() has run, the initial clip stands in for the current one.
const std::string& AnimationPlayer::current_clip() const { return begun_ ? current_ : initial; }

void AnimationPlayer::cross_fade(std::string_view clip) { cross_fade(clip, fade); }

void AnimationPlayer::cross_fade(std::string_view clip, float fade_seconds) {
    begin();
    // The emptiness test lets an empty name through to knows() when nothing plays yet, so that it
    // is diagnosed instead of passing for the current clip.
    if (!current_.empty() && clip == current_) return;  // already playing or fading in
    if (!knows(clip)) {
        // insert reports true for a new name only, which limits the message to one per name.
        if (reported_.insert(std::string(clip)).second)
            engine().diagnose(&object(),
                              "AnimationPlayer: no clip \"" + std::string(clip) + "\"" +
                                  (clips.empty() ? "" : " (its clips: " + joined(clips) + ")") +
                                  "; the cross-fade is ignored");
        return;
    }
    current_ = std::string(clip);
    if (engine().events().enabled())
        engine().events().add(
            JsonLine().field("type", "clip").field("id", object().id()).field("clip", current_));

    if (weights_.empty()) {
        // Nothing to fade from.
        weights_ = {Weight{current_, 1.0f, 0.0f}};
        fading_ = false;
        return;
    }
    // A clip still fading out fades back in from where it stands.
    auto it = std::find_if(weights_.begin(), weights_.end(),
                           [&](const Weight& w) { return w.clip == current_; });
    // Copied before the erase, which would invalidate the iterator. The copy keeps both weight and
    // time, so a returning clip goes on from its place. It moves to the back because apply_fade
    // takes the last entry as its target.
    Weight incoming = it == weights_.end() ? Weight{current_, 0.0f, 0.0f} : *it;
    if (it != weights_.end()) weights_.erase(it);
    weights_.push_back(incoming);

    // Taken after the reordering: start_weights_[i] must belong to weights_[i] for the whole fade.
    start_weights_.clear();
    for (const auto& w : weights_) start_weights_.push_back(w.weight);
    fade_length_ = fade_seconds > 0.0f ? fade_seconds : 0.0f;
    fade_elapsed_ = 0.0f;
    fading_ = true;
    // A zero length is finished here, so on_update never divides by it.
    if (fade_length_ == 0.0f) apply_fade(1.0f);
}

void AnimationPlayer::apply_fade(float progress) {
    if (progress >= 1.0f) {
        // The end is set exactly to 1 and the faded clips are dropped, so they no longer count
        // towards the pose.
        Weight last = weights_.back();
        last.weight = 1.0f;
        weights_ = {last};
        start_weights_.clear();
        fading_ = false;
        return;
    }
    // The incoming clip gains what the others lose, so the weights keep adding up to 1.
    const std::size_t target = weights_.size() - 1;
    for (std::size_t i = 0; i < target; ++i)
        weights_[i].weight = start_weights_[i] * (1.0f - progress);
    weights_[target].weight = start_weights_[target] + (1.0f - start_weights_[target]) * progress;
}

void AnimationPlayer::on_update() {
    begin();
    const float dt = engine().delta_time();
    // Outgoing clips keep moving during a fade too. The time is not wrapped at a clip's end; it
    // just grows.
    for (auto& w : weights_) w.time += dt;
    if (!fading_) return;
    fade_elapsed_ += dt;
    // Capped at 1 when a long frame passes the end of the fade.
    apply_fade(fade_elapsed_ >= fade_length_ ? 1.0f : fade_elapsed_ / fade_length_);
}

// --- Animator ---------------------------------------------------------------------------

void Animator::describe(FieldList<Animator>& f) {
    f.add_custom(
         "parameters", name_list_schema(),
         [](const json& v) {
             std::string problem = validate_name_list(v, "parameter");
             // The values live in one 64-bit mask, so a longer list would have no bits for its
             // last entries.
             if (problem.empty() && v.size() > kMaxParameters)
                 problem = "at most " + std::to_string(kMaxParameters) + " parameters, got " +
                           std::to_string(v.size());
             return problem;
         },
         [](Animator& a, const json& v) { a.parameters_ = SharedNames(name_list(v)); },
         [](const Animator& a) { return json(a.parameters()); })
        // With a parameter list, the values as a mask (bit i for parameter i): every enemy
        // has an animator, and the hash reads them all each frame; else by name.
        .runtime_state("values", [](const Animator& a) {
            // Parameters 0 and 2 true give 1 + 4 = 5. An animator without a list that has not
            // needed its map yet gives 0.
            if (!a.parameters().empty() || !a.by_name_) return json(a.listed_values_);
            return json(a.by_name_->values);
        });
}

int Animator::parameter_index(std::string_view name) const {
    // Parameter names are short and every enemy sets a few each frame: compared here, byte by
    // byte, rather than through a library call per name.
    const auto& names = parameters();
    const std::size_t length = name.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& candidate = names[i];
        if (candidate.size() != length) continue;
        std::size_t k = 0;
        while (k < length && candidate[k] == name[k]) ++k;
        // All bytes matched; the lengths were equal already, so this is no mere prefix.
        if (k == length) return static_cast<int>(i);
    }
    return -1;
}

// Made on first use, so an animator that sets just listed names never allocates it.
Animator::ByName& Animator::by_name() {
    if (!by_name_) by_name_ = std::make_unique<ByName>();
    return *by_name_;
}

// Checks the name, then writes to the mask if the animator has a list, or to the map if not. An
// empty name is refused in both cases.
void Animator::set_bool(std::string_view name, bool value) {
    const auto& names = parameters();
    const int index = parameter_index(name);
    if ((!names.empty() && index < 0) || name.empty()) {
        if (by_name().reported.insert(std::string(name)).second)
            engine().diagnose(
                &object(), "Animator: no parameter \"" + std::string(name) + "\"" +
                               (names.empty() ? "" : " (its parameters: " + joined(names) + ")") +
                               "; the value is ignored");
        return;
    }
    if (index >= 0) {
        set_listed(index, value);
        return;
    }
    // A name not stored yet counts as false, so setting it to false for the first time stores it
    // but records no event.
    bool before = false;
    {
        auto& values = by_name().values;
        auto it = values.find(name);
        before = it != values.end() && it->second;
        if (it == values.end())
            values.emplace(std::string(name), value);
        else
            it->second = value;
    }
    // The event's text is made only while the trace records.
    if (before != value && engine().events().enabled())
        engine().events().add(JsonLine()
                                  .field("type", "animator")
                                  .field("id", object().id())
                                  .field("param", name)
                                  .field("value", value));
}

// The index must be a valid place in the list: it is not checked, and the -1 that parameter()
// gives for an unknown name would make the shift undefined. Example: with values 5, setting index
// 3 adds bit 8 and gives 13; clearing it gives 5 again.
void Animator::set_listed(int index, bool value) {
    // The one is 64 bits wide so that indices above 31 work as well.
    const std::uint64_t bit = std::uint64_t{1} << index;
    const bool before = (listed_values_ & bit) != 0;
    listed_values_ = value ? listed_values_ | bit : listed_values_ & ~bit;
    if (before != value && engine().events().enabled())
        engine().events().add(JsonLine()
                                  .field("type", "animator")
                                  .field("id", object().id())
                                  .field("param", parameters()[static_cast<std::size_t>(index)])
                                  .field("value", value));
}

// Reads from the store set_bool writes to. An unknown name gives false without a diagnosis, and
// reading never creates the map.
bool Animator::get_bool(std::string_view name) const {
    if (!parameters().empty()) {
        const int index = parameter_index(name);
        return index >= 0 && ((listed_values_ >> index) & 1u) != 0;
    }
    if (!by_name_) return false;
    auto it = by_name_->values.find(name);
    return it != by_name_->values.end() && it->second;
}

void register_animation_components(ComponentRegistry& registry) {
    registry.add<AnimationPlayer>("AnimationPlayer");
    registry.add<Animator>("Animator");
}

}  // namespace platform

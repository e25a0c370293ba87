#pragma once
// Clip-based animation player (cross-fades between named clips) and an animator with named
// boolean parameters. Both are read by the renderers to pose characters.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/shared_text.hpp"

namespace platform {

class ComponentRegistry;

// Scene fields: "initial": the clip playing at creation, "clips": the clip names it can play
// (optional, a non-empty list of distinct names; when given, "initial" and cross-fades must
// name one of them), "fade": the default cross-fade time in seconds (0.2, not negative).
class AnimationPlayer : public Component {
  public:
    static constexpr float kDefaultFade = 0.2f;

    static void describe(FieldList<AnimationPlayer>& f);
    void check() const override;
    void on_create() override;
    // Advances the clips and the cross-fade by the frame's elapsed time.
    void on_update() override;

    // Starts a cross-fade to `clip` over the default fade. Trace event
    // {"type":"clip","id":ID,"clip":"NAME"} when the clip is not already playing or fading in;
    // asking again for that clip changes nothing. A name outside "clips" (or an empty name)
    // is ignored and diagnosed, once per name.
    void cross_fade(std::string_view clip);
    // The same over `fade_seconds` (0 or less: at once).
    void cross_fade(std::string_view clip, float fade_seconds);

    // The clip playing or fading in; empty before any.
    const std::string& current_clip() const;
    struct Weight {
        std::string clip;
        float weight;  // 0..1; the weights add up to 1
        float time;    // seconds into the clip
    };
    // Every clip that contributes to the pose; the one fading in comes last.
    const std::vector<Weight>& weights() const { return weights_; }
    bool fading() const { return fading_; }

    std::vector<std::string> clips;
    std::string initial;
    float fade = kDefaultFade;

  private:
    void begin();
    void apply_fade(float progress);
    bool knows(std::string_view clip) const;

    bool begun_ = false;
    std::string current_;
    std::vector<Weight> weights_;
    std::vector<float> start_weights_;  // of weights_, when the running fade began
    bool fading_ = false;
    float fade_length_ = 0.0f;
    float fade_elapsed_ = 0.0f;
    std::set<std::string, std::less<>> reported_;  // unknown names already diagnosed
};

// Scene fields: "parameters": names of its boolean parameters (optional, a non-empty list of
// at most kMaxParameters distinct names; when given, setting another name is ignored and
// diagnosed once per name). Every parameter starts false.
class Animator : public Component {
  public:
    static constexpr std::size_t kMaxParameters = 64;

    static void describe(FieldList<Animator>& f);
    // Trace event {"type":"animator","id":ID,"param":"NAME","value":B} when the value changes.
    void set_bool(std::string_view name, bool value);
    // False for a parameter never set.
    bool get_bool(std::string_view name) const;
    // The place of `name` in the parameter list, -1 when the list is empty or lacks it: a
    // script that sets the same parameters every frame looks them up once, and sets them
    // with set_listed (the same values and events as set_bool by name).
    int parameter(std::string_view name) const { return parameter_index(name); }
    // `index`: a place parameter() gave.
    void set_listed(int index, bool value);

    // Empty when the animator takes any name.
    const std::vector<std::string>& parameters() const { return parameters_.list(); }

  private:
    // What most animators never need: the values of an animator without a parameter list,
    // and the names already diagnosed as unknown.
    struct ByName {
        std::map<std::string, bool, std::less<>> values;
        std::set<std::string, std::less<>> reported;
    };
    // The index of `name` in the parameter list, or -1.
    int parameter_index(std::string_view name) const;
    ByName& by_name();

    // Every enemy has an animator: the list is shared, and its values are the bits of a mask.
    SharedNames parameters_;
    std::uint64_t listed_values_ = 0;
    std::unique_ptr<ByName> by_name_;
};

// A list of distinct non-empty names ("clips", "parameters"); empty text when fine.
std::string validate_name_list(const nlohmann::json& value, std::string_view what);

void register_animation_components(ComponentRegistry& registry);

}  // namespace platform

#pragma once
// Clip-based animation player (cross-fades between named clips) and an animator with named
// boolean parameters. Both are read by the renderers to pose characters.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.hpp"

namespace platform {

class ComponentRegistry;

// Scene fields: "clips": the clip names it can play (optional; when given, "initial" and
// cross-fades must name one of them), "initial": the clip playing at creation, "fade": the
// default cross-fade time in seconds (0.2).
class AnimationPlayer : public Component {
public:
    static void describe(FieldList<AnimationPlayer>& f);
    void on_update() override;

    // Starts a cross-fade to `clip` over the default fade. Trace event
    // {"type":"clip","id":ID,"clip":"NAME"} when the clip is not already playing or fading in.
    void cross_fade(std::string_view clip);
    void cross_fade(std::string_view clip, float fade_seconds);

    // The clip playing or fading in; empty before any.
    const std::string& current_clip() const;
    struct Weight {
        std::string clip;
        float weight;     // 0..1; the weights add up to 1
        float time;       // seconds into the clip
    };
    const std::vector<Weight>& weights() const;

    std::vector<std::string> clips;
    std::string initial;
    float fade = 0.2f;
    // ... the implementation adds what it needs
};

// Scene fields: "parameters": names of its boolean parameters (optional; when given, setting
// another name is an error logged once).
class Animator : public Component {
public:
    static void describe(FieldList<Animator>& f);
    // Trace event {"type":"animator","id":ID,"param":"NAME","value":B} when the value changes.
    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;

    std::vector<std::string> parameters;
    // ... the implementation adds what it needs
};

void register_animation_components(ComponentRegistry& registry);

}  // namespace platform

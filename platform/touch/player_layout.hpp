#pragma once
// The player's own fit of the on-screen controls, kept on the device: the scene gives each
// control its place and size, the player may move it, size it, fade it, mirror the whole set
// for the left hand, let the stick float to where the thumb lands, and let buttons take a
// touch a little outside their circle. A control keeps its name and what it reports; only
// where a finger must be to reach it changes.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/core/gui.hpp"
#include "platform/core/math.hpp"

namespace platform {

struct ControlFit {
    std::optional<Vec2> center;  // the control's centre as fractions of the screen (right-handed)
    float scale = 1.0f;          // of the scene's size
    float opacity = 1.0f;        // of the scene's tint's alpha
    bool operator==(const ControlFit&) const = default;

    static constexpr float kMinScale = 0.5f, kMaxScale = 2.0f;
    static constexpr float kMinOpacity = 0.15f, kMaxOpacity = 1.0f;
};

struct PlayerLayout {
    bool left_handed = false;
    bool floating_stick = false;
    // How far outside its circle a button still takes a touch, as a fraction of its radius.
    float hit_slop = 0.0f;
    std::map<std::string, ControlFit, std::less<>> controls;
    bool operator==(const PlayerLayout&) const = default;

    static constexpr float kPlayerHitSlop = 0.3f;  // what a player's device starts with
    static constexpr float kMaxHitSlop = 1.0f;

    // What a device uses before the player changes anything.
    static PlayerLayout device_default() {
        PlayerLayout l;
        l.hit_slop = kPlayerHitSlop;
        return l;
    }
    bool is_engine_default() const { return *this == PlayerLayout{}; }

    nlohmann::json to_json() const;
    // Reads a layout written by to_json(); on anything out of shape or range, returns nullopt
    // and says what in `problem`.
    static std::optional<PlayerLayout> from_json(const nlohmann::json& value, std::string& problem);

    const ControlFit* fit(std::string_view name) const {
        auto it = controls.find(name);
        return it == controls.end() ? nullptr : &it->second;
    }
};

// Where a control of the scene's place `scene_rect` stands for the player.
Rect fitted_rect(const Rect& scene_rect, const ControlFit* fit, bool left_handed, int screen_width,
                 int screen_height);

}  // namespace platform

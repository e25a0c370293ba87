/*
 * Turns a player's fit of the touch controls into JSON and back, and works out where a fitted
 * control stands on the screen. Reading is strict: the first unknown field, wrong type or value
 * out of range rejects the whole layout, so a caller gets a complete PlayerLayout or none.
 * Placement is plain arithmetic on a pixel rectangle and keeps no state; keeping the result on the
 * screen is left to the caller.
 */
#include "platform/touch/player_layout.hpp"

#include <cmath>

namespace platform {
using nlohmann::json;

json PlayerLayout::to_json() const {
    json controls_json = json::object();
    for (const auto& [name, f] : controls) {
        json c{{"scale", f.scale}, {"opacity", f.opacity}};
        // The key is left out when the player has not moved the control, so that reading it back
        // leaves center empty and the scene's place stays in force.
        if (f.center) c["center"] = {f.center->x, f.center->y};
        controls_json[name] = std::move(c);
    }
    return json{{"left_handed", left_handed},
                {"floating_stick", floating_stick},
                {"hit_slop", hit_slop},
                {"controls", std::move(controls_json)}};
}

namespace {

// The type test has to come first, because get<double>() throws on a value that is not a number.
// Both ends of the range are allowed.
bool number_in(const json& v, double low, double high) {
    return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= low &&
           v.get<double>() <= high;
}

}  // namespace

std::optional<PlayerLayout> PlayerLayout::from_json(const json& value, std::string& problem) {
    auto fail = [&](std::string what) {
        problem = std::move(what);
        return std::nullopt;
    };
    if (!value.is_object()) return fail("the control layout must be an object");
    // Starting from the struct's defaults means a key left out keeps them: without "hit_slop" the
    // result is 0, not the 0.3 of device_default().
    PlayerLayout out;
    for (const auto& [key, v] : value.items()) {
        if (key == "left_handed" || key == "floating_stick") {
            if (!v.is_boolean()) return fail("\"" + key + "\" must be true or false");
            (key == "left_handed" ? out.left_handed : out.floating_stick) = v.get<bool>();
        } else if (key == "hit_slop") {
            if (!number_in(v, 0.0, kMaxHitSlop))
                return fail("\"hit_slop\" must be a number from 0 to 1");
            out.hit_slop = v.get<float>();
        } else if (key == "controls") {
            if (!v.is_object()) return fail("\"controls\" must be an object of controls by name");
            for (const auto& [name, c] : v.items()) {
                const std::string where = "control \"" + name + "\": ";
                if (!c.is_object()) return fail(where + "must be an object");
                ControlFit f;
                for (const auto& [field, x] : c.items()) {
                    if (field == "scale") {
                        // The message spells the range out by hand, so it has to change together
                        // with the constants.
                        if (!number_in(x, ControlFit::kMinScale, ControlFit::kMaxScale))
                            return fail(where + "\"scale\" must be a number from 0.5 to 2");
                        f.scale = x.get<float>();
                    } else if (field == "opacity") {
                        if (!number_in(x, ControlFit::kMinOpacity, ControlFit::kMaxOpacity))
                            return fail(where + "\"opacity\" must be a number from 0.15 to 1");
                        f.opacity = x.get<float>();
                    } else if (field == "center") {
                        if (!x.is_array() || x.size() != 2 || !number_in(x[0], 0.0, 1.0) ||
                            !number_in(x[1], 0.0, 1.0))
                            return fail(where +
                                        "\"center\" must be [x, y], each a fraction of the screen "
                                        "from 0 to 1");
                        f.center = Vec2(x[0].get<float>(), x[1].get<float>());
                    } else {
                        return fail(where + "unknown field \"" + field + "\"");
                    }
                }
                out.controls[name] = f;
            }
        } else {
            return fail("unknown field \"" + key + "\"");
        }
    }
    return out;
}

Rect fitted_rect(const Rect& scene_rect, const ControlFit* fit, bool left_handed, int screen_width,
                 int screen_height) {
    // Scaling happens about the centre, which is read before the size changes. With left 100,
    // width 200 and scale 1.5, the centre stays at 200, the width becomes 300 and the left edge
    // 50.
    Rect r = scene_rect;
    if (fit) {
        const float cx =
            fit->center ? fit->center->x * static_cast<float>(screen_width) : r.center_x();
        const float cy =
            fit->center ? fit->center->y * static_cast<float>(screen_height) : r.center_y();
        r.width *= fit->scale;
        r.height *= fit->scale;
        r.left = cx - r.width * 0.5f;
        r.top = cy - r.height * 0.5f;
    }
    // Mirroring comes last, so a centre chosen by the player is stored right-handed and flipped
    // here. On a screen 1000 wide, left 50 with width 200 becomes left 750, the same gap of 50 on
    // the other side.
    if (left_handed) r.left = static_cast<float>(screen_width) - r.left - r.width;
    return r;
}

}  // namespace platform

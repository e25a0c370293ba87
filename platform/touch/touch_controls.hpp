#pragma once
// On-screen thumbsticks and buttons. A TouchControls component on a HUD object owns a set of
// named controls laid out by anchor corner, offset and size in density-independent units.
// It takes pointer events in the engine's input step; every finger is followed only by the
// control it landed on, so steering and firing at once works.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.hpp"
#include "platform/core/fields.hpp"
#include "platform/core/gui.hpp"
#include "platform/core/input.hpp"
#include "platform/core/math.hpp"

namespace platform {

class Engine;

enum class Anchor { top_left, top_right, bottom_left, bottom_right, center };

struct ControlLayout {
    Anchor anchor = Anchor::bottom_left;
    Vec2 offset{0.0f};  // from the anchor corner toward the screen's centre, in units
    Vec2 size{100.0f};  // width and height in units
};

// Arguments of stick-down and stick-up; handlers may ignore them.
struct StickEvent {
    std::string control;
    Vec2 screen_position{0.0f};
};

using StickHandler = std::function<void(const StickEvent&)>;

class TouchControl {
public:
    virtual ~TouchControl() = default;
    const std::string& name() const { return name_; }
    const ControlLayout& layout() const { return layout_; }

    // A hidden control is not drawn and accepts no new touch; a touch that holds it goes on.
    bool hidden() const { return hidden_; }
    void set_hidden(bool hidden) { hidden_ = hidden; }
    // A control without user interaction accepts no new touch.
    bool user_interaction() const { return user_interaction_; }
    void set_user_interaction(bool on) { user_interaction_ = on; }

    // Where the control stands on a screen of the given size, in pixels (origin top-left).
    Rect screen_rect(int screen_width, int screen_height, float pixels_per_unit) const;
    // The finger holding the control, or -1.
    int pointer() const { return pointer_; }

protected:
    friend class TouchControls;
    std::string name_;
    ControlLayout layout_;
    bool hidden_ = false;
    bool user_interaction_ = true;
    int pointer_ = -1;
};

class Thumbstick : public TouchControl {
public:
    // Unit vector from the centre toward the knob (x right, y up), (0, 0) at rest or inside
    // the dead zone.
    Vec2 direction() const { return direction_; }
    // 0 at the centre, 1 at full travel; rescaled to start from 0 at the dead zone's edge.
    float magnitude() const { return magnitude_; }
    // Fraction of the travel inside which the stick reads exactly zero.
    float dead_zone() const { return dead_zone_; }
    // Knob offset from the centre as a fraction of the travel (x right, y up), for drawing.
    Vec2 knob() const { return knob_; }

    void add_stick_down(const void* target, StickHandler handler);
    void add_stick_up(const void* target, StickHandler handler);

private:
    friend class TouchControls;
    struct Handler {
        const void* target;
        StickHandler fn;
    };
    float dead_zone_ = 0.15f;
    Vec2 direction_{0.0f};
    float magnitude_ = 0.0f;
    Vec2 knob_{0.0f};
    std::vector<Handler> down_handlers_;
    std::vector<Handler> up_handlers_;
};

class TouchButton : public TouchControl {
public:
    // True from the press of a touch until that touch ends.
    bool held() const { return pointer_ >= 0; }
};

class TouchControls : public Component {
public:
    // Scene field "controls": a list of
    //   {"kind": "thumbstick"|"button", "name": "...", "anchor": "bottom_left"|...,
    //    "offset": [x, y], "size": [w, h], "dead_zone": 0.15, "hidden": false}
    static void describe(FieldList<TouchControls>& fields);

    void on_enable() override;
    void on_disable() override;

    // The first control of that kind whose name equals `name` exactly, or nullptr.
    Thumbstick* find_thumbstick(std::string_view name) const;
    TouchButton* find_button(std::string_view name) const;
    // Removes every stick handler whose target is `target`, from every control.
    void remove_handlers(const void* target);

    const std::vector<std::unique_ptr<TouchControl>>& controls() const { return controls_; }

    // Engine side: the frame's pointer events, in order.
    void handle_pointer(const PointerEvent& event, int screen_width, int screen_height,
                        float pixels_per_unit);
    // Every control back to rest (finger cancelled, focus lost, screen resized).
    void release_all();

private:
    std::vector<std::unique_ptr<TouchControl>> controls_;
};

// Validates the "controls" field; empty text when fine.
std::string validate_touch_controls(const nlohmann::json& value);

void register_touch_components(class ComponentRegistry& registry);
void install_touch_system(Engine& engine);

}  // namespace platform

#pragma once
// On-screen thumbsticks and buttons. A TouchControls component on a HUD object owns a set of
// named controls laid out by anchor corner, offset and size in density-independent units.
// It takes pointer events in the engine's input step; every finger is followed only by the
// control it landed on, so steering and firing at once works.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/fields.hpp"
#include "platform/core/gui.hpp"
#include "platform/core/input.hpp"
#include "platform/core/math.hpp"
#include "platform/touch/player_layout.hpp"

namespace platform {

class Engine;

enum class Anchor { top_left, top_right, bottom_left, bottom_right, center };

const char* to_string(Anchor anchor);
std::optional<Anchor> anchor_from_string(std::string_view text);

struct ControlLayout {
    Anchor anchor = Anchor::bottom_left;
    // From the anchor corner toward the screen's centre, in units. For `center` the control's
    // centre sits at the screen's centre and the offset moves it in screen axes (x right,
    // y down).
    Vec2 offset{0.0f};
    Vec2 size{100.0f};  // width and height in units
};

// Where a layout stands on a screen of the given size, in pixels (origin top-left).
Rect layout_rect(const ControlLayout& layout, int screen_width, int screen_height,
                 float pixels_per_unit);

// Arguments of stick-down and stick-up; handlers may ignore them.
struct StickEvent {
    std::string control;
    Vec2 screen_position{0.0f};  // the finger, in pixels
};

using StickHandler = std::function<void(const StickEvent&)>;

enum class ControlKind { thumbstick, button };

class TouchControl {
  public:
    virtual ~TouchControl() = default;
    virtual ControlKind kind() const = 0;
    const std::string& name() const { return name_; }
    const ControlLayout& layout() const { return layout_; }
    // Tint for the renderers, faded as the player set it.
    Color color() const { return Color{color_.r, color_.g, color_.b, color_.a * fit_.opacity}; }

    // A hidden control is not drawn and accepts no new touch; a touch that holds it goes on.
    bool hidden() const { return hidden_; }
    void set_hidden(bool hidden) { hidden_ = hidden; }
    // A control without user interaction accepts no new touch; a touch that holds it goes on.
    bool user_interaction() const { return user_interaction_; }
    void set_user_interaction(bool on) { user_interaction_ = on; }

    // Where the control stands on a screen of the given size, in pixels (origin top-left): the
    // scene's place with the player's layout applied (and a floating stick where it floats),
    // moved inward as far as it takes for all of the control as drawn (a stick's knob at full
    // travel included) to stay on screen.
    Rect screen_rect(int screen_width, int screen_height, float pixels_per_unit) const;
    // Where the scene alone puts it (kept on screen the same way).
    Rect scene_rect(int screen_width, int screen_height, float pixels_per_unit) const;
    // How far the control as drawn reaches beyond its rectangle, on each side, in pixels.
    virtual Vec2 drawn_margin(const Rect& rect) const { return Vec2(0.0f); }
    // A finger holds the control.
    bool touched() const { return touched_; }
    // The finger holding the control, or -1.
    int pointer() const { return touched_ ? pointer_ : -1; }

  protected:
    friend class TouchControls;
    // A finger landed on the control (already marked as holding it).
    virtual void touch_began(const Rect& rect, Vec2 finger) {}
    virtual void touch_moved(const Rect& rect, Vec2 finger) {}
    // The holding finger is gone (already unmarked).
    virtual void touch_ended(Vec2 finger) {}

    std::string name_;
    ControlLayout layout_;
    ControlFit fit_;
    bool fitted_ = false;
    bool left_handed_ = false;
    std::optional<Vec2> float_center_;  // a floating stick's base while a finger holds it
    Color color_{1.0f, 1.0f, 1.0f, 0.5f};
    bool hidden_ = false;
    bool user_interaction_ = true;
    bool touched_ = false;
    int pointer_ = -1;
    Vec2 finger_{0.0f};
};

class Thumbstick : public TouchControl {
  public:
    // The knob's radius as a fraction of the stick's; its centre travels half the width.
    static constexpr float kKnobRadius = 0.42f;

    ControlKind kind() const override { return ControlKind::thumbstick; }
    // Unit vector from the centre toward the knob (x right, y up), (0, 0) at rest or inside
    // a dead zone.
    Vec2 direction() const { return direction_; }
    // The knob's distance from the centre over its full travel: 0 at the centre, 1 at full
    // travel. Never rescaled, so a half push reads 0.5 with or without a dead zone.
    float magnitude() const { return magnitude_; }
    // Fraction of the travel inside which the stick reads exactly zero; none unless the
    // scene asks for one.
    float dead_zone() const { return dead_zone_; }
    // Knob offset from the centre as a fraction of the travel (x right, y up), for drawing.
    Vec2 knob() const { return knob_; }
    // The knob at full travel reaches past the rectangle by its own radius (and, on a stick
    // taller or wider than round, past the shorter side by what the travel adds).
    Vec2 drawn_margin(const Rect& rect) const override;

    // Handlers run in the order they were added. A handler removed while an event is being
    // raised is not called afterwards; one added meanwhile waits for the next event.
    void add_stick_down(const void* target, StickHandler handler);
    void add_stick_up(const void* target, StickHandler handler);
    // Removes this stick's handlers whose target is `target`.
    void remove_handlers(const void* target);

  private:
    friend class TouchControls;
    struct Handler {
        std::uint64_t id;
        const void* target;
        StickHandler fn;
    };
    void touch_began(const Rect& rect, Vec2 finger) override;
    void touch_moved(const Rect& rect, Vec2 finger) override;
    void touch_ended(Vec2 finger) override;
    void follow(const Rect& rect, Vec2 finger);
    void raise(std::vector<Handler>& handlers, Vec2 finger);

    float dead_zone_ = 0.0f;
    Vec2 direction_{0.0f};
    float magnitude_ = 0.0f;
    Vec2 knob_{0.0f};
    std::vector<Handler> down_handlers_;
    std::vector<Handler> up_handlers_;
    std::uint64_t next_handler_id_ = 1;
};

class TouchButton : public TouchControl {
  public:
    ControlKind kind() const override { return ControlKind::button; }
    // True from the press of a touch until that touch ends.
    bool held() const { return touched_; }
};

class TouchControls : public Component {
  public:
    // Scene field "controls": a list of
    //   {"kind": "thumbstick"|"button", "name": "...",
    //    "anchor": "top_left"|"top_right"|"bottom_left"|"bottom_right"|"center",
    //    "offset": [x, y], "size": [w, h], "dead_zone": 0 (thumbsticks only, opt-in),
    //    "hidden": false, "user_interaction": true, "color": [r, g, b] or [r, g, b, a]}
    // Only "kind" and "name" are required. The controls exist as soon as the field is set,
    // before any component of the scene is created.
    static void describe(FieldList<TouchControls>& fields);

    void on_enable() override;
    // Also returns every control to rest: no finger reaches a disabled layer.
    void on_disable() override;

    // The first control of that kind whose name equals `name` exactly, or nullptr.
    Thumbstick* find_thumbstick(std::string_view name) const;
    TouchButton* find_button(std::string_view name) const;
    // Removes every stick handler whose target is `target`, from every control.
    void remove_handlers(const void* target);

    const std::vector<std::unique_ptr<TouchControl>>& controls() const { return controls_; }

    // Engine side: the frame's pointer events, in order. A finger is taken by the first
    // control in the list that it lands on and that is shown, interactive and free.
    void handle_pointer(const PointerEvent& event, int screen_width, int screen_height,
                        float pixels_per_unit);
    // Every control back to rest (finger cancelled, focus lost, screen resized).
    void release_all();

    // The player's layout, from the touch system (every layer takes the engine's one).
    void apply_player_layout(const PlayerLayout& layout);

    // Builds the controls from a "controls" value; throws SceneError when it is invalid.
    void set_controls(const nlohmann::json& value);
    // Reads a "controls" value into `out`; returns what is wrong and where, or empty text.
    static std::string parse_controls(const nlohmann::json& value,
                                      std::vector<std::unique_ptr<TouchControl>>& out);

  private:
    // What the controls keep from frame to frame (hidden and interactive flags, the finger on
    // each, the sticks' readings and handlers), for the state hash and the trace.
    nlohmann::json live_state() const;
    TouchControl* held_by(int pointer) const;
    void end_touch(TouchControl& control);

    TouchControl* nearest_button(Vec2 finger, int screen_width, int screen_height,
                                 float pixels_per_unit) const;
    Thumbstick* floating_stick_for(Vec2 finger, int screen_width) const;

    std::vector<std::unique_ptr<TouchControl>> controls_;
    float hit_slop_ = 0.0f;
    bool floating_stick_ = false;
    bool left_handed_ = false;
    nlohmann::json controls_value_ = nlohmann::json::array();  // the field as set: read back
};

// Validates the "controls" field; empty text when fine.
std::string validate_touch_controls(const nlohmann::json& value);

// Routes each frame's pointer events to every enabled TouchControls, in object order.
class TouchSystem : public System {
  public:
    void on_input(Engine& engine) override;
    void on_screen_resized(Engine& engine) override;
    void reserve_objects(std::size_t count) override { layers_.reserve(count); }

    // Called by TouchControls when it is enabled and disabled.
    void add(TouchControls& controls);
    void remove(TouchControls& controls);
    const std::vector<TouchControls*>& layers() const { return layers_; }
    void release_all();
    // The player's layout now (engine default: the scene's places, nothing more). A new one
    // arrives through the input (Input::queue_control_layout), so recordings keep it.
    const PlayerLayout& player_layout() const { return player_layout_; }

  private:
    PlayerLayout player_layout_;
    bool registered(const TouchControls* controls) const;
    std::vector<TouchControls*> layers_;  // object order
};

void register_touch_components(class ComponentRegistry& registry);
void install_touch_system(Engine& engine);

}  // namespace platform

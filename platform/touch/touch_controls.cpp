/*
 * Builds on-screen thumbsticks and buttons from a JSON list, places them in pixels and turns
 * finger events into stick readings, held controls and stick handler calls. Each TouchControls
 * layer owns its controls and binds a finger to a control from its down until its up or cancel.
 * TouchSystem keeps the enabled layers in a fixed order, gives them the player's layout and passes
 * them the pointer events of the input. Positions are worked out afresh from the screen size when
 * needed, so little has to be kept in step. Stick handlers run in the middle of this work and may
 * change the lists being walked, which is why state is updated before they are called and lists
 * are copied.
 */
#include "platform/touch/touch_controls.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <utility>

#include "platform/core/engine.hpp"

namespace platform {
using nlohmann::json;

// --- layout ---------------------------------------------------------------------------

const char* to_string(Anchor anchor) {
    switch (anchor) {
        case Anchor::top_left:
            return "top_left";
        case Anchor::top_right:
            return "top_right";
        case Anchor::bottom_left:
            return "bottom_left";
        case Anchor::bottom_right:
            return "bottom_right";
        case Anchor::center:
            return "center";
    }
    // Reached only by a value outside the enumerators.
    return "bottom_left";
}

// Matching goes through to_string, so the spellings live in one place and case matters. A new
// anchor must be added to this list as well, or its name is not recognised.
std::optional<Anchor> anchor_from_string(std::string_view text) {
    for (Anchor a : {Anchor::top_left, Anchor::top_right, Anchor::bottom_left, Anchor::bottom_right,
                     Anchor::center})
        if (text == to_string(a)) return a;
    return std::nullopt;
}

// For the corners the offset runs inward from the anchored corner; for center it shifts right and
// down. On a screen 1000 wide at 2 pixels per unit, top_right with offset 20 and size 100 gives
// left = 1000 - 40 - 200 = 760.
Rect layout_rect(const ControlLayout& layout, int screen_width, int screen_height,
                 float pixels_per_unit) {
    const float sw = static_cast<float>(screen_width);
    const float sh = static_cast<float>(screen_height);
    const float w = layout.size.x * pixels_per_unit;
    const float h = layout.size.y * pixels_per_unit;
    const float ox = layout.offset.x * pixels_per_unit;
    const float oy = layout.offset.y * pixels_per_unit;
    Rect r{0.0f, 0.0f, w, h};
    switch (layout.anchor) {
        case Anchor::top_left:
            r.left = ox;
            r.top = oy;
            break;
        case Anchor::top_right:
            r.left = sw - ox - w;
            r.top = oy;
            break;
        case Anchor::bottom_left:
            r.left = ox;
            r.top = sh - oy - h;
            break;
        case Anchor::bottom_right:
            r.left = sw - ox - w;
            r.top = sh - oy - h;
            break;
        case Anchor::center:
            r.left = (sw - w) * 0.5f + ox;
            r.top = (sh - h) * 0.5f + oy;
            break;
    }
    return r;
}

namespace {
// Moves [start, start + length] inward so that it, grown by `margin` on both sides, lies in
// [0, screen]; centred when it cannot.
float keep_inside(float start, float length, float margin, float screen) {
    // With length 200, margin 30 and screen 1000, start may lie from 30 to 770, so -10 becomes 30.
    // The crossed case has to be caught first, since std::clamp requires its low bound not to
    // exceed the high one.
    const float lowest = margin, highest = screen - margin - length;
    if (highest < lowest) return (screen - length) * 0.5f;
    return std::clamp(start, lowest, highest);
}
}  // namespace

Rect TouchControl::scene_rect(int screen_width, int screen_height, float pixels_per_unit) const {
    Rect r = layout_rect(layout_, screen_width, screen_height, pixels_per_unit);
    const Vec2 margin = drawn_margin(r);
    r.left = keep_inside(r.left, r.width, margin.x, static_cast<float>(screen_width));
    r.top = keep_inside(r.top, r.height, margin.y, static_cast<float>(screen_height));
    return r;
}

Rect TouchControl::screen_rect(int screen_width, int screen_height, float pixels_per_unit) const {
    Rect r = scene_rect(screen_width, screen_height, pixels_per_unit);
    // The player's fit applies to the scene's rectangle after that has been moved inside the
    // screen. The margin is then asked for again, because a scaled control draws a different
    // margin, and scaling or moving may have pushed it over an edge.
    if (fitted_ || left_handed_) {
        r = fitted_rect(r, fitted_ ? &fit_ : nullptr, left_handed_, screen_width, screen_height);
        const Vec2 margin = drawn_margin(r);
        r.left = keep_inside(r.left, r.width, margin.x, static_cast<float>(screen_width));
        r.top = keep_inside(r.top, r.height, margin.y, static_cast<float>(screen_height));
    }
    // A floating base replaces the position but keeps the fitted size. It is not pushed inside the
    // screen, so that its centre stays exactly where handle_pointer put it.
    if (float_center_) {
        r.left = float_center_->x - r.width * 0.5f;
        r.top = float_center_->y - r.height * 0.5f;
    }
    return r;
}

// --- thumbstick -----------------------------------------------------------------------

Vec2 Thumbstick::drawn_margin(const Rect& rect) const {
    // The knob's centre can go half the width in any direction, vertically too, so this is how far
    // the drawn knob may stick out of the rectangle. For 200 by 100 the horizontal margin is the
    // knob's radius in pixels, and the vertical one is that radius plus 50.
    const float knob = kKnobRadius * std::min(rect.width, rect.height) * 0.5f;
    const float travel = rect.width * 0.5f;
    return Vec2(std::max(0.0f, travel + knob - rect.width * 0.5f),
                std::max(0.0f, travel + knob - rect.height * 0.5f));
}

// The id comes from one counter shared by both lists. It lets raise() tell one registration from
// another even when they have the same target.
void Thumbstick::add_stick_down(const void* target, StickHandler handler) {
    down_handlers_.push_back(Handler{next_handler_id_++, target, std::move(handler)});
}

void Thumbstick::add_stick_up(const void* target, StickHandler handler) {
    up_handlers_.push_back(Handler{next_handler_id_++, target, std::move(handler)});
}

void Thumbstick::remove_handlers(const void* target) {
    auto drop = [target](std::vector<Handler>& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [target](const Handler& h) { return h.target == target; }),
                   list.end());
    };
    drop(down_handlers_);
    drop(up_handlers_);
}

void Thumbstick::raise(std::vector<Handler>& handlers, Vec2 finger) {
    // Handlers may add or remove handlers (their own included) while they run, so the call
    // goes through a copy and each one is checked to be still registered before it is called.
    const std::vector<Handler> snapshot = handlers;
    const StickEvent event{name_, finger};
    for (const Handler& h : snapshot) {
        const bool still_there = std::any_of(handlers.begin(), handlers.end(),
                                             [&](const Handler& x) { return x.id == h.id; });
        if (still_there && h.fn) h.fn(event);
    }
}

// For a rectangle 200 wide centred at (500, 300) and a finger at (530, 260), dx is 30, dy is 40
// and the distance 50 of a travel of 100. That gives knob (0.3, 0.4), direction (0.6, 0.8) and
// magnitude 0.5. Beyond the travel the reach stops at 1, while the direction still follows the
// finger.
void Thumbstick::follow(const Rect& rect, Vec2 finger) {
    // Screen y grows downward; the stick's y grows upward. Doubles keep the unit vector's
    // components within [-1, 1].
    const double travel = static_cast<double>(rect.width) * 0.5;
    const double dx = static_cast<double>(finger.x) - static_cast<double>(rect.center_x());
    const double dy = static_cast<double>(rect.center_y()) - static_cast<double>(finger.y);
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double reach = travel > 0.0 ? std::min(distance / travel, 1.0) : 0.0;
    if (distance > 0.0 && travel > 0.0) {
        const double scale = reach / distance;
        knob_ = Vec2(static_cast<float>(dx * scale), static_cast<float>(dy * scale));
    } else {
        knob_ = Vec2(0.0f);
    }
    // A dead zone only blanks the middle; outside it the magnitude stays distance over
    // travel, as the game reads it.
    const double dz = static_cast<double>(dead_zone_);
    // The knob was set above, so it is still drawn under the finger inside the dead zone while the
    // readings stay zero. The edge counts as dead: with a dead zone of 0.25, a reach of exactly
    // 0.25 reads as 0.
    if (distance <= 0.0 || travel <= 0.0 || (dz > 0.0 && reach <= dz)) {
        direction_ = Vec2(0.0f);
        magnitude_ = 0.0f;
        return;
    }
    direction_ = Vec2(static_cast<float>(std::clamp(dx / distance, -1.0, 1.0)),
                      static_cast<float>(std::clamp(dy / distance, -1.0, 1.0)));
    magnitude_ = static_cast<float>(std::clamp(reach, 0.0, 1.0));
}

void Thumbstick::touch_began(const Rect& rect, Vec2 finger) {
    // The readings are set before the handlers run, so a handler that asks the stick sees this
    // touch and not the state before it.
    follow(rect, finger);
    raise(down_handlers_, finger);
}

// A move only refreshes the readings; no handler is called for it.
void Thumbstick::touch_moved(const Rect& rect, Vec2 finger) { follow(rect, finger); }

void Thumbstick::touch_ended(Vec2 finger) {
    // The stick is already at rest when the up handlers run. They get the finger's last position
    // through the event instead.
    direction_ = Vec2(0.0f);
    magnitude_ = 0.0f;
    knob_ = Vec2(0.0f);
    raise(up_handlers_, finger);
}

// --- the "controls" field -------------------------------------------------------------

namespace {

// Names an entry for error texts, counting from 0. It runs before the entry has been checked, so
// it must cope with a value that is no object and a name that is no text.
std::string describe_entry(std::size_t index, const json& entry) {
    std::string text = "control " + std::to_string(index);
    if (entry.is_object()) {
        auto it = entry.find("name");
        if (it != entry.end() && it->is_string())
            text += " (" + quote(it->get<std::string>()) + ")";
    }
    return text;
}

// A finite double can still be too large for a float: 1e39 passes isfinite but exceeds FLT_MAX,
// and is refused here before the callers narrow it.
bool is_float(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= FLT_MAX;
}

// A pair [a, b] of numbers; empty text when fine.
std::string read_pair(const json& v, const char* key, Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !is_float(v[0]) || !is_float(v[1]))
        return quote(key) + " must be a pair of numbers [x, y], got " + shown(v);
    out = Vec2(v[0].get<float>(), v[1].get<float>());
    return {};
}

std::string read_color(const json& v, Color& out) {
    const bool shape_ok = v.is_array() && (v.size() == 3 || v.size() == 4);
    if (shape_ok) {
        // Alpha keeps the 1 set here when three parts are given, so [1, 0.5, 0] is opaque. Once a
        // part fails, the later ones are not read, and out is written only when all of them are
        // good.
        float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        bool ok = true;
        for (std::size_t i = 0; i < v.size(); ++i) {
            ok = ok && is_float(v[i]) && v[i].get<double>() >= 0.0 && v[i].get<double>() <= 1.0;
            if (ok) c[i] = v[i].get<float>();
        }
        if (ok) {
            out = Color{c[0], c[1], c[2], c[3]};
            return {};
        }
    }
    return "\"color\" must be [r, g, b] or [r, g, b, a] with each part from 0 to 1, got " +
           shown(v);
}

}  // namespace

// Returns an empty text on success, otherwise the first problem found. By then out may already
// hold the entries before the bad one, so callers pass a list of their own and drop it on failure.
std::string TouchControls::parse_controls(const json& value,
                                          std::vector<std::unique_ptr<TouchControl>>& out) {
    if (!value.is_array())
        return "expected a list of controls ({\"kind\": ..., \"name\": ...}), got " + shown(value);
    // Names are unique within a kind, so a thumbstick and a button may share one. find_thumbstick
    // and find_button look up by kind and name, and so have a single match.
    std::set<std::pair<ControlKind, std::string>> seen;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& entry = value[i];
        const std::string where = describe_entry(i, entry);
        if (!entry.is_object())
            return where + ": a control must be a JSON object, got " + shown(entry);

        auto kind_it = entry.find("kind");
        if (kind_it == entry.end()) return where + ": missing \"kind\" (thumbstick or button)";
        if (!kind_it->is_string() || (*kind_it != "thumbstick" && *kind_it != "button"))
            return where + ": unknown kind " + shown(*kind_it) + " (expected thumbstick or button)";
        const bool stick = *kind_it == "thumbstick";

        auto name_it = entry.find("name");
        if (name_it == entry.end()) return where + ": missing \"name\"";
        if (!name_it->is_string() || name_it->get<std::string>().empty())
            return where + ": \"name\" must be a non-empty text, got " + shown(*name_it);
        const std::string name = name_it->get<std::string>();
        const ControlKind kind = stick ? ControlKind::thumbstick : ControlKind::button;
        if (!seen.emplace(kind, name).second)
            return where + ": there is already a " + kind_it->get<std::string>() + " named " +
                   quote(name);

        std::unique_ptr<TouchControl> control;
        // Ownership moves to the base pointer, and this one keeps access to the stick's own
        // fields. It stays null for a button, which is how "dead_zone" is refused there.
        Thumbstick* as_stick = nullptr;
        if (stick) {
            auto s = std::make_unique<Thumbstick>();
            as_stick = s.get();
            control = std::move(s);
        } else {
            control = std::make_unique<TouchButton>();
        }
        control->name_ = name;

        for (const auto& [key, v] : entry.items()) {
            std::string problem;
            if (key == "kind" || key == "name") {
                continue;
            } else if (key == "anchor") {
                const auto anchor =
                    v.is_string() ? anchor_from_string(v.get<std::string>()) : std::nullopt;
                if (!anchor)
                    problem = "unknown anchor " + shown(v) +
                              " (expected top_left, top_right, bottom_left, bottom_right or "
                              "center)";
                else
                    control->layout_.anchor = *anchor;
            } else if (key == "offset") {
                problem = read_pair(v, "offset", control->layout_.offset);
            } else if (key == "size") {
                // The pair goes into a local first, so that a size that is not positive never
                // reaches the control.
                Vec2 size{0.0f};
                problem = read_pair(v, "size", size);
                // A zero width would leave a stick without travel.
                if (problem.empty() && (size.x <= 0.0f || size.y <= 0.0f))
                    problem = "\"size\" must be positive, got " + shown(v);
                if (problem.empty()) control->layout_.size = size;
            } else if (key == "dead_zone") {
                // The dead zone stops short of 1 because the reach is capped at 1, and a dead zone
                // of 1 would silence the stick altogether.
                if (!as_stick)
                    problem = "\"dead_zone\" is only for thumbsticks";
                else if (!is_float(v) || v.get<double>() < 0.0 || v.get<double>() >= 1.0)
                    problem =
                        "\"dead_zone\" must be a number from 0 up to (not including) 1, got " +
                        shown(v);
                else
                    as_stick->dead_zone_ = v.get<float>();
            } else if (key == "hidden" || key == "user_interaction") {
                if (!v.is_boolean())
                    problem = quote(key) + " must be true or false, got " + shown(v);
                else if (key == "hidden")
                    control->hidden_ = v.get<bool>();
                else
                    control->user_interaction_ = v.get<bool>();
            } else if (key == "color") {
                problem = read_color(v, control->color_);
            } else {
                problem = "unknown key " + quote(key) +
                          " (expected kind, name, anchor, offset, size, dead_zone, hidden, "
                          "user_interaction, color)";
            }
            if (!problem.empty()) return where + ": " + problem;
        }
        out.push_back(std::move(control));
    }
    return {};
}

// Runs the full parse and throws the controls away, so the check and set_controls cannot disagree
// on what is valid.
std::string validate_touch_controls(const json& value) {
    std::vector<std::unique_ptr<TouchControl>> scratch;
    return TouchControls::parse_controls(value, scratch);
}

void TouchControls::set_controls(const json& value) {
    std::vector<std::unique_ptr<TouchControl>> built;
    // Everything is built before anything is replaced: a bad value throws here and leaves the
    // present controls and their touches as they were.
    const std::string problem = parse_controls(value, built);
    if (!problem.empty()) throw FieldFault("TouchControls", "controls", problem);
    // Held sticks must raise their up handlers while they still exist. The handlers belong to the
    // old Thumbstick objects and go with them, so they have to be added again on the new ones.
    release_all();
    controls_ = std::move(built);
    controls_value_ = value;
}

namespace {

// What the "controls" field takes, for the schema: the same rules parse_controls keeps.
json controls_schema() {
    // additionalProperties is false below, so a key added to parse_controls has to be listed here
    // too.
    const json pair = {
        {"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 2}};
    const json control = {
        {"type", "object"},
        {"required", {"kind", "name"}},
        {"additionalProperties", false},
        {"properties",
         {{"kind", {{"enum", {"thumbstick", "button"}}}},
          {"name", {{"type", "string"}, {"minLength", 1}}},
          {"anchor",
           {{"enum", {"top_left", "top_right", "bottom_left", "bottom_right", "center"}}}},
          {"offset", pair},
          {"size", pair},
          {"dead_zone", {{"type", "number"}, {"minimum", 0}, {"exclusiveMaximum", 1}}},
          {"hidden", {{"type", "boolean"}}},
          {"user_interaction", {{"type", "boolean"}}},
          {"color",
           {{"type", "array"},
            {"items", {{"type", "number"}}},
            {"minItems", 3},
            {"maxItems", 4}}}}}};
    return {{"type", "array"}, {"items", control}};
}

}  // namespace

void TouchControls::describe(FieldList<TouchControls>& fields) {
    // Reading the field gives back the JSON last set, not a description rebuilt from the controls.
    fields.add_custom(
        "controls", controls_schema(), validate_touch_controls,
        [](TouchControls& c, const json& v) { c.set_controls(v); },
        [](const TouchControls& c) { return c.controls_value_; });
}

// --- the layer ------------------------------------------------------------------------

void TouchControls::on_enable() {
    if (auto* system = engine().system<TouchSystem>()) system->add(*this);
}

void TouchControls::on_disable() {
    // The layer leaves the routing list before its touches end, so the up handlers run when it no
    // longer takes events.
    if (auto* system = engine().system<TouchSystem>()) system->remove(*this);
    release_all();
}

// The pointer belongs to this layer and lasts until set_controls replaces the controls. The same
// holds for find_button.
Thumbstick* TouchControls::find_thumbstick(std::string_view name) const {
    for (const auto& c : controls_)
        if (c->kind() == ControlKind::thumbstick && c->name() == name)
            return static_cast<Thumbstick*>(c.get());
    return nullptr;
}

TouchButton* TouchControls::find_button(std::string_view name) const {
    for (const auto& c : controls_)
        if (c->kind() == ControlKind::button && c->name() == name)
            return static_cast<TouchButton*>(c.get());
    return nullptr;
}

void TouchControls::remove_handlers(const void* target) {
    for (const auto& c : controls_)
        if (c->kind() == ControlKind::thumbstick)
            static_cast<Thumbstick*>(c.get())->remove_handlers(target);
}

TouchControl* TouchControls::held_by(int pointer) const {
    for (const auto& c : controls_)
        if (c->touched_ && c->pointer_ == pointer) return c.get();
    return nullptr;
}

void TouchControls::end_touch(TouchControl& control) {
    // The touch is cleared before touch_ended, which may call handlers: a handler that disables
    // the layer leads back to release_all, and this control must not be ended a second time.
    control.touched_ = false;
    control.pointer_ = -1;
    control.float_center_.reset();
    control.touch_ended(control.finger_);
}

void TouchControls::apply_player_layout(const PlayerLayout& layout) {
    hit_slop_ = layout.hit_slop;
    floating_stick_ = layout.floating_stick;
    left_handed_ = layout.left_handed;
    for (const auto& c : controls_) {
        // The lookup is by name alone, so a stick and a button of the same name share one fit. A
        // control the layout does not mention goes back to a plain ControlFit, which clears an
        // earlier one.
        const ControlFit* fit = layout.fit(c->name_);
        c->fitted_ = fit != nullptr;
        c->fit_ = fit ? *fit : ControlFit{};
        c->left_handed_ = layout.left_handed;
    }
}

TouchControl* TouchControls::nearest_button(Vec2 finger, int sw, int sh, float ppu) const {
    // A thumb between two buttons presses the one whose circle it is nearer, in radii.
    TouchControl* best = nullptr;
    // Distances count in radii. With a slop of 0.3 the limit is 1.3: a finger 60 pixels from a
    // button of radius 50 gives 1.2, and one 110 pixels from a button of radius 100 gives 1.1, so
    // the larger button wins though it is farther away. On a tie the later control in the list is
    // taken.
    float best_reach = 1.0f + hit_slop_;
    for (const auto& c : controls_) {
        if (c->kind() != ControlKind::button || c->hidden_ || !c->user_interaction_ || c->touched_)
            continue;
        const Rect r = c->screen_rect(sw, sh, ppu);
        const float radius = std::min(r.width, r.height) * 0.5f;
        if (radius <= 0.0f) continue;
        const float reach = std::hypot(finger.x - r.center_x(), finger.y - r.center_y()) / radius;
        if (reach <= best_reach) {
            best_reach = reach;
            best = c.get();
        }
    }
    return best;
}

Thumbstick* TouchControls::floating_stick_for(Vec2 finger, int sw) const {
    // The stick's half of the screen: the left one, or the right for the left hand.
    const bool in_half = left_handed_ ? finger.x >= sw * 0.5f : finger.x < sw * 0.5f;
    if (!floating_stick_ || !in_half) return nullptr;
    for (const auto& c : controls_)
        if (c->kind() == ControlKind::thumbstick && !c->hidden_ && c->user_interaction_ &&
            !c->touched_)
            return static_cast<Thumbstick*>(c.get());
    return nullptr;
}

void TouchControls::handle_pointer(const PointerEvent& event, int screen_width, int screen_height,
                                   float pixels_per_unit) {
    const Vec2 finger(event.x, event.y);
    switch (event.phase) {
        case PointerPhase::down: {
            // A second down for a finger that still holds a control means its lift was lost:
            // that touch is over.
            if (TouchControl* stale = held_by(event.pointer)) end_touch(*stale);
            TouchControl* taken = nullptr;
            // An exact hit comes first, then a near button, then the floating stick, so the looser
            // rules never steal a touch from a control under the finger. Where rectangles overlap,
            // the first free control in the list wins, and a second finger can take the one
            // beneath.
            for (const auto& c : controls_) {
                if (c->hidden_ || !c->user_interaction_ || c->touched_) continue;
                if (!c->screen_rect(screen_width, screen_height, pixels_per_unit)
                         .contains(event.x, event.y))
                    continue;
                taken = c.get();
                break;
            }
            if (!taken && hit_slop_ > 0.0f)
                taken = nearest_button(finger, screen_width, screen_height, pixels_per_unit);
            if (!taken) {
                if (Thumbstick* stick = floating_stick_for(finger, screen_width)) {
                    // Its base goes where the thumb landed.
                    stick->float_center_ = finger;
                    taken = stick;
                }
            }
            if (!taken) break;
            // The binding is recorded before touch_began, since a down handler may release the
            // layer and must find this control held.
            taken->touched_ = true;
            taken->pointer_ = event.pointer;
            taken->finger_ = finger;
            // The rectangle is worked out after float_center_ may have been set. A floating stick
            // is then centred on the finger and starts at zero.
            taken->touch_began(taken->screen_rect(screen_width, screen_height, pixels_per_unit),
                               finger);
            break;
        }
        case PointerPhase::move:
            if (TouchControl* c = held_by(event.pointer)) {
                c->finger_ = finger;
                if (c->float_center_) {
                    // Past its travel the floating base follows the thumb.
                    const Rect r = c->screen_rect(screen_width, screen_height, pixels_per_unit);
                    const float travel = r.width * 0.5f;
                    const Vec2 from = finger - *c->float_center_;
                    const float distance = std::hypot(from.x, from.y);
                    // The base is pulled along the line to the finger until it is one travel away.
                    // With travel 100, base x 300 and finger x 450 on the same height, the base
                    // moves to 350, so turning back takes effect at once.
                    if (distance > travel && distance > 0.0f)
                        *c->float_center_ = finger - from * (travel / distance);
                }
                c->touch_moved(c->screen_rect(screen_width, screen_height, pixels_per_unit),
                               finger);
            }
            break;
        case PointerPhase::up:
        // A cancel ends the touch just as a lift does, up handlers included, so the game does not
        // see a stick left pushed.
        case PointerPhase::cancel:
            if (TouchControl* c = held_by(event.pointer)) {
                c->finger_ = finger;
                end_touch(*c);
            }
            break;
    }
}

void TouchControls::release_all() {
    for (const auto& c : controls_)
        if (c->touched_) end_touch(*c);
}

// --- routing --------------------------------------------------------------------------

namespace {
// Layers sort by object id, then by place among the object's components: (3, 1) comes before (4,
// 0).
std::pair<ObjectId, std::size_t> order_key(const TouchControls& c) {
    const auto& list = c.object().components();
    std::size_t index = 0;
    while (index < list.size() && list[index].get() != &c) ++index;
    return {c.object().id(), index};
}
}  // namespace

bool TouchSystem::registered(const TouchControls* controls) const {
    return std::find(layers_.begin(), layers_.end(), controls) != layers_.end();
}

void TouchSystem::add(TouchControls& controls) {
    if (registered(&controls)) return;
    // A layer enabled after the layout arrived gets it here, since on_input hands it only to
    // layers registered at that moment.
    controls.apply_player_layout(player_layout_);
    const auto key = order_key(controls);
    // Inserting before the first greater key keeps the list sorted whatever the order in which
    // layers are enabled.
    auto at = std::find_if(layers_.begin(), layers_.end(),
                           [&](const TouchControls* other) { return key < order_key(*other); });
    layers_.insert(at, &controls);
}

void TouchSystem::remove(TouchControls& controls) {
    layers_.erase(std::remove(layers_.begin(), layers_.end(), &controls), layers_.end());
}

void TouchSystem::release_all() {
    // Stick-up handlers may disable a layer, so the list is walked through a copy.
    const auto snapshot = layers_;
    for (TouchControls* c : snapshot)
        if (registered(c)) c->release_all();
}

void TouchSystem::on_input(Engine& engine) {
    const Input& input = engine.input();
    // The cancel is handled before this input's pointer events, so a new down among them finds the
    // controls free.
    if (input.cancelled_all()) release_all();
    if (const std::string* text = input.control_layout()) {
        std::string problem;
        // With exceptions turned off, text that is not JSON parses to a discarded value. That is
        // no object, so from_json refuses it and the layout in use stays, touches included.
        const auto parsed =
            PlayerLayout::from_json(nlohmann::json::parse(*text, nullptr, false), problem);
        if (!parsed) {
            engine.log().write("the control layout is not used: " + problem);
        } else {
            // Fingers on the old places are let go; the new places take the next touch.
            release_all();
            player_layout_ = *parsed;
            for (TouchControls* c : layers_) c->apply_player_layout(player_layout_);
        }
    }
    for (const PointerEvent& event : input.pointer_events()) {
        // The copy is taken anew for each event because handlers may enable or disable layers. A
        // layer removed meanwhile is skipped, and one just added starts with the next event. Each
        // layer gets the event even if an earlier one took it, so one finger can hold a control in
        // several layers.
        const auto snapshot = layers_;
        for (TouchControls* c : snapshot)
            if (registered(c))
                c->handle_pointer(event, engine.screen_width(), engine.screen_height(),
                                  engine.pixels_per_unit());
    }
}

// Rectangles depend on the screen size, so a held finger would suddenly be measured against a
// centre that has moved.
void TouchSystem::on_screen_resized(Engine&) { release_all(); }

void register_touch_components(ComponentRegistry& registry) {
    registry.add<TouchControls>("TouchControls");
}

void install_touch_system(Engine& engine) {
    // A second call changes nothing, which keeps the layers and player layout of the system
    // already there.
    if (!engine.system<TouchSystem>()) engine.add_system(std::make_unique<TouchSystem>());
}

}  // namespace platform

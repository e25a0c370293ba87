/*
 * Plays the part of fingers on the touch screen: it finds a control by name, works out its place
 * on screen and queues pointer events there. `fingers_` remembers which controls are held and
 * where, so repeated calls with the same state queue nothing new. The stick and button methods
 * call follow_scene before they read it, since a scene change empties it. `pointer_ids_` outlives
 * scenes, so a name keeps its pointer id. drive_level_controls builds on the hold and release
 * methods, while click presses and lets go at once and leaves no finger behind.
 */
#include "backends/headless/control_driver.hpp"

#include "platform/touch/touch_controls.hpp"

namespace headless {
using namespace platform;

namespace {
// The first match among the scene's TouchControls wins; null when none has the name. A type other
// than Thumbstick is looked up as a button.
template <class T>
T* find_control(Engine& engine, const std::string& name) {
    for (TouchControls* tc : engine.find_components<TouchControls>()) {
        if constexpr (std::is_same_v<T, Thumbstick>) {
            if (auto* s = tc->find_thumbstick(name)) return s;
        } else {
            if (auto* b = tc->find_button(name)) return b;
        }
    }
    return nullptr;
}
}  // namespace

// Forgets the fingers without queueing `up` events for them, so a control held again in the new
// scene starts with a fresh `down`.
void ControlDriver::follow_scene(const Engine& engine) {
    if (engine.scene_generation() != scene_generation_) {
        fingers_.clear();
        scene_generation_ = engine.scene_generation();
    }
}

int ControlDriver::pointer_for(const std::string& name) {
    auto it = pointer_ids_.find(name);
    if (it != pointer_ids_.end()) return it->second;
    const int id = next_pointer_++;
    pointer_ids_.emplace(name, id);
    return id;
}

std::string ControlDriver::hold_stick(Engine& engine, const std::string& name, float x, float y) {
    follow_scene(engine);
    Thumbstick* stick = find_control<Thumbstick>(engine, name);
    if (!stick) return "no thumbstick \"" + name + "\" in the scene";
    const Rect r =
        stick->screen_rect(engine.screen_width(), engine.screen_height(), engine.pixels_per_unit());
    // Half the width is full travel on both axes. For a stick 200 wide centred at (300, 500), x 1
    // and y 0.5 put the finger at (400, 450).
    const float travel = r.width * 0.5f;
    const float px = r.center_x() + x * travel;
    const float py = r.center_y() - y * travel;  // screen y grows downward
    auto it = fingers_.find(name);
    // A new finger goes down at the centre and only then moves, so the stick sees a drag from its
    // middle.
    if (it == fingers_.end()) {
        const int id = pointer_for(name);
        engine.input().queue_pointer({id, PointerPhase::down, r.center_x(), r.center_y()});
        it = fingers_.emplace(name, Finger{id, r.center_x(), r.center_y()}).first;
    }
    // The target is worked out anew on each call, so a held stick also gets a move when its
    // rectangle changes.
    if (it->second.x != px || it->second.y != py) {
        engine.input().queue_pointer({it->second.pointer, PointerPhase::move, px, py});
        it->second.x = px;
        it->second.y = py;
    }
    return {};
}

std::string ControlDriver::release_stick(Engine& engine, const std::string& name) {
    follow_scene(engine);
    if (!find_control<Thumbstick>(engine, name))
        return "no thumbstick \"" + name + "\" in the scene";
    // Letting go of a stick that is not held succeeds and queues nothing.
    auto it = fingers_.find(name);
    if (it != fingers_.end()) {
        engine.input().queue_pointer(
            {it->second.pointer, PointerPhase::up, it->second.x, it->second.y});
        fingers_.erase(it);
    }
    return {};
}

std::string ControlDriver::hold_button(Engine& engine, const std::string& name, bool held) {
    follow_scene(engine);
    TouchButton* button = find_control<TouchButton>(engine, name);
    if (!button) return "no button \"" + name + "\" in the scene";
    auto it = fingers_.find(name);
    // Only a change of state queues an event: holding a held button, or releasing a free one, does
    // nothing.
    if (held && it == fingers_.end()) {
        const Rect r = button->screen_rect(engine.screen_width(), engine.screen_height(),
                                           engine.pixels_per_unit());
        const int id = pointer_for(name);
        engine.input().queue_pointer({id, PointerPhase::down, r.center_x(), r.center_y()});
        fingers_.emplace(name, Finger{id, r.center_x(), r.center_y()});
    } else if (!held && it != fingers_.end()) {
        engine.input().queue_pointer(
            {it->second.pointer, PointerPhase::up, it->second.x, it->second.y});
        fingers_.erase(it);
    }
    return {};
}

void ControlDriver::drive_level_controls(Engine& engine, Vec2 stick, bool button_a, bool button_b) {
    // The game names its controls (through its interface, in the engine's configuration).
    const LevelControlNames& names = engine.config().level_controls;
    const std::string& thumbstick = names.move;
    // Without a stick name the jump and fire buttons are not driven either.
    if (thumbstick.empty()) return;
    if (stick.x != 0.0f || stick.y != 0.0f) {
        hold_stick(engine, thumbstick, stick.x, stick.y);
    } else {
        follow_scene(engine);
        // Only a stick it holds is let go: no search for the control every idle frame.
        if (fingers_.count(thumbstick)) release_stick(engine, thumbstick);
    }
    hold_button(engine, names.jump, button_a);
    hold_button(engine, names.fire, button_b);
}

std::string ControlDriver::click(Engine& engine, const std::string& caption) {
    const GuiButton* b = engine.gui().find_button(caption);
    if (!b) return "no GUI button \"" + caption + "\" was drawn in the previous GUI pass";
    // The prefix keeps a caption's pointer id apart from that of a touch control with the same
    // name.
    const int id = pointer_for("gui:" + caption);
    const float x = b->rect.center_x(), y = b->rect.center_y();
    engine.input().queue_pointer({id, PointerPhase::down, x, y});
    engine.input().queue_pointer({id, PointerPhase::up, x, y});
    return {};
}

}  // namespace headless

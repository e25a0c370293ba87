/*
 * Filters browser events against what is held, then passes them on. Touches and mouse events that
 * fit the held state go through queue_pointer to the shell and engine; strokes go to keyboard_,
 * whose held controls drive_controls later gives to driver_. When either path reports a pause,
 * release_all cancels everything, and the moves and ups still to come from those fingers are
 * dropped.
 */
#include "backends/web/web_input.hpp"

#include <algorithm>
#include <cctype>

namespace web {
namespace {
using platform::PointerPhase;
}  // namespace

int engine_key(const std::string& key) {
    if (key == "Escape") return platform::kKeyEscape;
    if (key == "Enter") return 13;
    if (key == "Tab") return 9;
    if (key == "Backspace") return 8;
    if (key == " ") return 32;
    // Takes the codes 33 to 126 and lowers letters, so "A" and "a" both give 97. Longer names such
    // as "ArrowLeft" fall through to 0.
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) > 32 &&
        static_cast<unsigned char>(key[0]) < 127)
        return std::tolower(static_cast<unsigned char>(key[0]));
    return 0;
}

void WebInput::queue_pointer(platform::Engine& engine, const platform::PointerEvent& event) {
    if (headless::offer_pointer(shell_, engine, event).paused) release_all(engine);
}

void WebInput::touch(long identifier, PointerPhase phase, float x, float y,
                     platform::Engine& engine) {
    auto it = touches_.find(identifier);
    if (phase == PointerPhase::down) {
        if (it != touches_.end()) return;  // the browser already told us about this finger
        // Below the control driver's own pointer numbers.
        if (next_touch_pointer_ >= 999999) next_touch_pointer_ = 1;
        // Fingers get 1 to 999998, since 0 is kMousePointer; the wrap above goes back to 1 for
        // that reason.
        it = touches_.emplace(identifier, next_touch_pointer_++).first;
    } else if (it == touches_.end()) {
        return;  // a finger that went down before a release-all
    }
    // Copied first because the erase ends the iterator. The entry goes before the event is queued,
    // as a pause there clears touches_ through release_all.
    const int pointer = it->second;
    if (phase == PointerPhase::up || phase == PointerPhase::cancel) touches_.erase(it);
    queue_pointer(engine, {pointer, phase, x, y});
}

void WebInput::mouse(PointerPhase phase, float x, float y, platform::Engine& engine) {
    if (phase == PointerPhase::down) {
        if (mouse_down_) return;
        mouse_down_ = true;
    } else if (!mouse_down_) {
        return;
    } else if (phase == PointerPhase::up || phase == PointerPhase::cancel) {
        mouse_down_ = false;
    }
    queue_pointer(engine, {kMousePointer, phase, x, y});
}

bool WebInput::key(const std::string& code, const std::string& key, bool down, bool repeat,
                   bool shift, platform::Engine& engine) {
    const auto outcome = keyboard_.stroke(
        engine, {headless::key_from_code(code), engine_key(key), down, repeat, shift});
    if (outcome.shell.paused) release_all(engine);
    return outcome.used;
}

KeyControls WebInput::key_controls() const {
    const headless::LevelControls keys = keyboard_.level_controls();
    KeyControls out;
    out.stick = keys.stick;
    out.button_a = keys.button_a;
    out.button_b = keys.button_b;
    return out;
}

void WebInput::drive_controls(platform::Engine& engine) {
    const KeyControls k = key_controls();
    driver_.drive_level_controls(engine, k.stick, k.button_a, k.button_b);
}

void WebInput::release_all(platform::Engine& engine) {
    engine.input().queue_cancel_all();
    // Letting go takes the engine, so it comes before forget(), which only resets this side's own
    // state.
    keyboard_.let_go(engine);
    forget();
}

void WebInput::forget() {
    keyboard_.forget();
    touches_.clear();
    mouse_down_ = false;
    // A cancel lets go of what the driver held; a new engine never saw it.
    driver_ = headless::ControlDriver();
}

}  // namespace web

#include "backends/web/web_input.hpp"

#include <algorithm>
#include <cctype>

#include "backends/headless/key_map.hpp"

namespace web {
namespace {

using platform::PointerPhase;

bool is_game_code(const std::string& code) {
    const auto key = headless::key_from_code(code);
    return key && headless::plays_a_level(*key);
}

}  // namespace

int engine_key(const std::string& key) {
    if (key == "Escape") return platform::kKeyEscape;
    if (key == "Enter") return 13;
    if (key == "Tab") return 9;
    if (key == "Backspace") return 8;
    if (key == " ") return 32;
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) > 32 &&
        static_cast<unsigned char>(key[0]) < 127)
        return std::tolower(static_cast<unsigned char>(key[0]));
    return 0;
}

void WebInput::touch(long identifier, PointerPhase phase, float x, float y,
                     platform::Engine& engine) {
    auto it = touches_.find(identifier);
    if (phase == PointerPhase::down) {
        if (it != touches_.end()) return;  // the browser already told us about this finger
        // Below the control driver's own pointer numbers.
        if (next_touch_pointer_ >= 999999) next_touch_pointer_ = 1;
        it = touches_.emplace(identifier, next_touch_pointer_++).first;
    } else if (it == touches_.end()) {
        return;  // a finger that went down before a release-all
    }
    engine.input().queue_pointer({it->second, phase, x, y});
    if (phase == PointerPhase::up || phase == PointerPhase::cancel) touches_.erase(it);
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
    engine.input().queue_pointer({kMousePointer, phase, x, y});
}

bool WebInput::key(const std::string& code, const std::string& key, bool down, bool repeat,
                   platform::Engine& engine) {
    const bool used = is_game_code(code) || key == "Escape";
    if (repeat) return used;
    if (down)
        codes_.insert(code);
    else
        codes_.erase(code);
    if (const int k = engine_key(key)) {
        if (down)
            engine_keys_.insert(k);
        else
            engine_keys_.erase(k);
        engine.input().queue_key(k, down);
    }
    return used;
}

KeyControls WebInput::key_controls() const {
    headless::HeldKeys held;
    for (const std::string& code : codes_)
        if (const auto key = headless::key_from_code(code))
            held.set(static_cast<std::size_t>(*key));
    const headless::LevelControls keys = headless::level_controls(held);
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
    for (int k : engine_keys_) engine.input().queue_key(k, false);
    forget();
}

void WebInput::forget() {
    codes_.clear();
    engine_keys_.clear();
    touches_.clear();
    mouse_down_ = false;
    // A cancel lets go of what the driver held; a new engine never saw it.
    driver_ = headless::ControlDriver();
}

}  // namespace web

/*
 * Turns pointer events into immediate-mode button presses. Input is digested once per pass into
 * open presses, which last across frames, and finished releases, which last one pass. Buttons then
 * consume those releases as they are drawn, and the finished list replaces the previous one for
 * lookups by caption.
 */
#include "platform/core/gui.hpp"

#include "platform/core/events.hpp"

namespace platform {

void Gui::begin_pass(const Input& input) {
    content_color_ = Color{};
    releases_.clear();
    current_pass_.clear();
    // Done before the events are read, so a press that begins in this same input survives.
    if (input.cancelled_all()) presses_.clear();
    for (const auto& e : input.pointer_events()) {
        switch (e.phase) {
            case PointerPhase::down:
                presses_[e.pointer] = Press{e.x, e.y};
                break;
            case PointerPhase::move:
                break;
            case PointerPhase::up:
                if (auto it = presses_.find(e.pointer); it != presses_.end()) {
                    // Keeps both ends: a press begun on a button but lifted outside it presses
                    // nothing.
                    releases_.push_back(Release{it->second.x, it->second.y, e.x, e.y});
                    presses_.erase(it);
                }
                break;
            case PointerPhase::cancel:
                presses_.erase(e.pointer);
                break;
        }
    }
}

bool Gui::button(Rect rect, std::string_view caption) {
    bool pressed = false;
    for (auto& r : releases_) {
        // One release presses at most one button: the first drawn that holds both ends.
        if (!r.used && rect.contains(r.down_x, r.down_y) && rect.contains(r.up_x, r.up_y)) {
            r.used = true;
            pressed = true;
            break;
        }
    }
    bool held = false;
    // Tests where the press began; moves are ignored, so sliding off the button leaves it held.
    for (const auto& [id, p] : presses_) held = held || rect.contains(p.x, p.y);
    current_pass_.push_back(GuiButton{rect, std::string(caption), content_color_, pressed, held});
    if (events_.enabled()) {
        std::string r;
        append_json_array(r, {rect.left, rect.top, rect.width, rect.height});
        events_.add(JsonLine()
                        .field("type", "gui_button")
                        .field("caption", caption)
                        .raw("rect", r)
                        .field("pressed", pressed));
    }
    return pressed;
}

// Until this swap, lookups still see the previous pass.
void Gui::end_pass() { last_pass_.swap(current_pass_); }

void Gui::reset() {
    presses_.clear();
    releases_.clear();
    current_pass_.clear();
    last_pass_.clear();
}

const GuiButton* Gui::find_button(std::string_view caption) const {
    // With duplicate captions, the first drawn wins.
    for (const auto& b : last_pass_)
        if (b.caption == caption) return &b;
    return nullptr;
}

}  // namespace platform

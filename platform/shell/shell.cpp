#include "platform/shell/shell.hpp"

#include <algorithm>

#include "platform/touch/touch_controls.hpp"

namespace platform::shell {

std::optional<Nav> nav_from_string(std::string_view text) {
    static constexpr std::pair<std::string_view, Nav> kNames[] = {
        {"up", Nav::up},       {"down", Nav::down},
        {"next", Nav::next},   {"previous", Nav::previous},
        {"press", Nav::press}, {"back", Nav::back},
        {"pause", Nav::pause}};
    for (const auto& [name, nav] : kNames)
        if (name == text) return nav;
    return std::nullopt;
}

namespace {

// The overlay's captions, in focus order.
constexpr std::string_view kOverlayCaptions[] = {kContinue, kMenu};
constexpr int kOverlayCount = static_cast<int>(std::size(kOverlayCaptions));

// A size that reads on a phone held at arm's length and on a desktop window alike.
float touch_size(const Engine& engine) {
    return std::max(48.0f * engine.pixels_per_unit(),
                    static_cast<float>(engine.screen_height()) * 0.08f);
}

}  // namespace

bool Shell::pausable(const Engine& engine) {
    for (const TouchControls* layer : engine.find_components<TouchControls>())
        if (!layer->controls().empty()) return true;
    return false;
}

bool Shell::pause(Engine& engine) {
    if (paused_ || !pausable(engine)) return false;
    paused_ = true;
    ++pauses_;
    overlay_focus_ = 0;
    presses_.clear();
    // Every control held when the game stopped is let go: the first frame after the pause
    // starts from rest, whatever the fingers and keys did meanwhile.
    engine.input().queue_cancel_all();
    return true;
}

void Shell::resume(Engine&) {
    paused_ = false;
    // Fingers still on the overlay were let go with the pause; they reach nothing now.
    presses_.clear();
}

void Shell::choose(Engine& engine, std::string_view caption) {
    if (caption == kMenu) engine.input().queue_command(std::string(kMenuCommand));
    resume(engine);
}

bool Shell::nav(Engine& engine, Nav nav) {
    if (paused_) {
        switch (nav) {
            case Nav::up:
            case Nav::previous:
                overlay_focus_ = (overlay_focus_ + kOverlayCount - 1) % kOverlayCount;
                break;
            case Nav::down:
            case Nav::next:
                overlay_focus_ = (overlay_focus_ + 1) % kOverlayCount;
                break;
            case Nav::press:
                choose(engine, kOverlayCaptions[overlay_focus_]);
                break;
            case Nav::back:
            case Nav::pause:
                resume(engine);
                break;
        }
        return true;
    }
    if (pausable(engine)) {
        if (nav == Nav::pause || nav == Nav::back) {
            pause(engine);
            return true;
        }
        return false;
    }
    return menu_nav(engine, nav);
}

bool Shell::menu_nav(Engine& engine, Nav nav) {
    const auto& buttons = engine.gui().draw_list();
    const int count = static_cast<int>(buttons.size());
    if (count == 0 || nav == Nav::back || nav == Nav::pause) return false;
    if (menu_scene_ != engine.scene_generation()) {
        menu_scene_ = engine.scene_generation();
        menu_focus_ = -1;
    }
    const bool shown = menu_focus_ >= 0;
    if (menu_focus_ >= count) menu_focus_ = count - 1;
    switch (nav) {
        case Nav::up:
        case Nav::previous:
            menu_focus_ = shown ? (menu_focus_ + count - 1) % count : 0;
            break;
        case Nav::down:
        case Nav::next:
            menu_focus_ = shown ? (menu_focus_ + 1) % count : 0;
            break;
        case Nav::press: {
            if (!shown) menu_focus_ = 0;
            // A tap on the button: the same events, in the same frame, as a finger's.
            const Rect& r = buttons[static_cast<std::size_t>(menu_focus_)].rect;
            engine.input().queue_pointer(
                {kNavPointer, PointerPhase::down, r.center_x(), r.center_y()});
            engine.input().queue_pointer(
                {kNavPointer, PointerPhase::up, r.center_x(), r.center_y()});
            break;
        }
        default:
            break;
    }
    return true;
}

bool Shell::pointer(Engine& engine, const PointerEvent& e) {
    if (paused_) return overlay_pointer(engine, e);
    if (e.phase != PointerPhase::down) return false;
    const auto button = pause_button(engine);
    if (!button || !button->contains(e.x, e.y)) return false;
    pause(engine);
    presses_.push_back({e.pointer, e.x, e.y});
    return true;
}

bool Shell::overlay_pointer(Engine& engine, const PointerEvent& e) {
    auto press = std::find_if(presses_.begin(), presses_.end(),
                              [&](const Press& p) { return p.pointer == e.pointer; });
    switch (e.phase) {
        case PointerPhase::down:
            if (press != presses_.end())
                *press = {e.pointer, e.x, e.y};
            else
                presses_.push_back({e.pointer, e.x, e.y});
            break;
        case PointerPhase::move:
            break;
        case PointerPhase::cancel:
            if (press != presses_.end()) presses_.erase(press);
            break;
        case PointerPhase::up: {
            if (press == presses_.end()) break;
            const Press began = *press;
            presses_.erase(press);
            // A press counts where it began and ended on the same button, as a GUI button's does.
            for (const OverlayButton& b : overlay(engine))
                if (b.rect.contains(began.x, began.y) && b.rect.contains(e.x, e.y)) {
                    choose(engine, b.caption);
                    break;
                }
            break;
        }
    }
    return true;
}

std::optional<Rect> Shell::pause_button(const Engine& engine) const {
    if (paused_ || !pausable(engine)) return std::nullopt;
    const float size = touch_size(engine);
    const float margin = size * 0.25f;
    return Rect{safe_.left + margin, safe_.top + margin, size, size};
}

std::vector<OverlayButton> Shell::overlay(const Engine& engine) const {
    std::vector<OverlayButton> out;
    if (!paused_) return out;
    const float sw = static_cast<float>(engine.screen_width()),
                sh = static_cast<float>(engine.screen_height());
    const float height = std::min(touch_size(engine) * 1.3f, sh / (kOverlayCount + 2));
    const float width =
        std::min(std::max(height * 4.0f, 240.0f * engine.pixels_per_unit()), sw * 0.8f);
    const float gap = height * 0.35f;
    const float total = kOverlayCount * height + (kOverlayCount - 1) * gap;
    float top = (sh - total) * 0.5f;
    for (std::string_view caption : kOverlayCaptions) {
        OverlayButton b{Rect{(sw - width) * 0.5f, top, width, height}, std::string(caption), false};
        for (const Press& p : presses_) b.held = b.held || b.rect.contains(p.x, p.y);
        out.push_back(std::move(b));
        top += height + gap;
    }
    return out;
}

std::optional<Rect> Shell::focus_rect(const Engine& engine) const {
    if (paused_) return overlay(engine)[static_cast<std::size_t>(overlay_focus_)].rect;
    const auto& buttons = engine.gui().draw_list();
    if (menu_focus_ < 0 || menu_scene_ != engine.scene_generation() || buttons.empty())
        return std::nullopt;
    return buttons[static_cast<std::size_t>(
                       std::min<int>(menu_focus_, static_cast<int>(buttons.size()) - 1))]
        .rect;
}

std::string Shell::focused_caption(const Engine& engine) const {
    if (paused_) return std::string(kOverlayCaptions[overlay_focus_]);
    const auto& buttons = engine.gui().draw_list();
    if (menu_focus_ < 0 || menu_scene_ != engine.scene_generation() || buttons.empty()) return {};
    return buttons[static_cast<std::size_t>(
                       std::min<int>(menu_focus_, static_cast<int>(buttons.size()) - 1))]
        .caption;
}

}  // namespace platform::shell

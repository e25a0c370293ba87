#include "render/overlay.hpp"

#include <algorithm>

#include "platform/core/ui_text.hpp"
#include "platform/touch/touch_controls.hpp"

namespace render {
namespace {

using platform::Rect;

glm::vec4 to_vec4(platform::Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

void build_text(const platform::UiText& t, float sx, float sy, int width, int height, UiBatch& batch) {
    if (t.text.empty()) return;
    const std::string& a = t.anchor;
    Align h = Align::middle, v = Align::start;
    float x = width * 0.5f, y = 0.0f;
    if (a == "top_left" || a == "bottom_left") {
        h = Align::start;
        x = 0.0f;
    } else if (a == "top_right" || a == "bottom_right") {
        h = Align::end;
        x = static_cast<float>(width);
    }
    if (a == "center") {
        v = Align::middle;
        y = height * 0.5f;
    } else if (a == "bottom" || a == "bottom_left" || a == "bottom_right") {
        v = Align::end;
        y = static_cast<float>(height);
    }
    batch.text(t.text, x + t.offset.x * sx, y + t.offset.y * sy, t.size * sy, glm::vec4(t.color, 1.0f), h,
               v);
}

namespace {

void control(const platform::TouchControl& c, const Rect& r, UiBatch& batch) {
    const glm::vec2 center{r.center_x(), r.center_y()};
    const float radius = std::min(r.width, r.height) * 0.5f;
    const glm::vec4 tint = to_vec4(c.color());
    const float a = tint.a;
    if (c.kind() == platform::ControlKind::thumbstick) {
        const auto& stick = static_cast<const platform::Thumbstick&>(c);
        batch.disc(center, radius, glm::vec4(glm::vec3(tint) * 0.25f, a * 0.35f));
        batch.ring(center, radius, std::max(2.0f, radius * 0.06f), glm::vec4(glm::vec3(tint), a));
        // The knob travels half the control's width, as the stick measures it.
        const glm::vec2 knob = center + glm::vec2(stick.knob().x, -stick.knob().y) * (r.width * 0.5f);
        batch.disc(knob, radius * platform::Thumbstick::kKnobRadius, glm::vec4(glm::vec3(tint), std::min(1.0f, a * (c.touched() ? 1.6f : 1.2f))));
    } else {
        const float fill = c.touched() ? 0.8f : 0.35f;
        batch.disc(center, radius, glm::vec4(glm::vec3(tint) * (c.touched() ? 0.9f : 0.3f), a * fill + 0.1f));
        batch.ring(center, radius, std::max(2.0f, radius * 0.08f), glm::vec4(glm::vec3(tint), a));
    }
}

void gui_button(const platform::GuiButton& b, float sx, float sy, UiBatch& batch) {
    const float left = b.rect.left * sx, top = b.rect.top * sy;
    const float w = b.rect.width * sx, h = b.rect.height * sy;
    const glm::vec4 content = to_vec4(b.content_color);
    batch.rect(left, top, w, h, b.held ? glm::vec4(glm::vec3(content) * 0.35f, 0.75f) : glm::vec4(0.02f, 0.05f, 0.1f, 0.6f));
    batch.frame(left, top, w, h, std::max(1.0f, 2.0f * sy), glm::vec4(glm::vec3(content), 0.55f * content.a));
    // Captions fit inside their button.
    float pixels = h * 0.36f;
    const float room = w - 16.0f * sx;
    const float natural = batch.measure(b.caption, pixels).x;
    if (natural > room && natural > 0.0f) pixels *= room / natural;
    batch.text(b.caption, left + w * 0.5f, top + h * 0.5f, pixels, content, Align::middle, Align::middle);
}

}  // namespace

void build_overlay(platform::Engine& engine, int width, int height, UiBatch& batch) {
    const int sw = std::max(engine.screen_width(), 1), sh = std::max(engine.screen_height(), 1);
    const float sx = static_cast<float>(width) / sw, sy = static_cast<float>(height) / sh;

    for (const platform::Object* o : engine.objects()) {
        if (!o->active_in_hierarchy()) continue;
        for (const auto& component : o->components())
            if (const auto* t = dynamic_cast<const platform::UiText*>(component.get()))
                build_text(*t, sx, sy, width, height, batch);
    }

    for (const platform::TouchControls* layer : engine.find_components<platform::TouchControls>()) {
        if (!layer->object().active_in_hierarchy()) continue;
        for (const auto& c : layer->controls()) {
            if (c->hidden()) continue;
            Rect r = c->screen_rect(sw, sh, engine.pixels_per_unit());
            r = {r.left * sx, r.top * sy, r.width * sx, r.height * sy};
            control(*c, r, batch);
        }
    }

    for (const platform::GuiButton& b : engine.gui().draw_list()) gui_button(b, sx, sy, batch);
}

}  // namespace render

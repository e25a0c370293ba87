/*
 * Turns the shell's current state into flat shapes and captions appended to a UiBatch. The shell
 * gives its rectangles in the engine's pixels; build_shell_overlay asks for them each time, passes
 * them through scaled and hands them to small drawing helpers, which work in framebuffer pixels.
 * Nothing is kept between calls. The order of the appends matters: the entry buttons go in first,
 * then either the settings screen or the pause overlay, and the focus ring last, so that no later
 * panel is added over it.
 */
#include "render/shell_overlay.hpp"

#include <algorithm>

namespace render {
namespace {

using platform::Rect;

constexpr glm::vec4 kInk{0.0f, 1.0f, 1.0f, 1.0f};  // the menus' caption colour

// The two axes may scale by different factors, so a square can come back as an oblong. The round
// shapes below therefore take their radius from the shorter side.
Rect scaled(const Rect& r, float sx, float sy) {
    return {r.left * sx, r.top * sy, r.width * sx, r.height * sy};
}

void pause_icon(const Rect& r, UiBatch& batch) {
    const glm::vec2 center{r.center_x(), r.center_y()};
    const float radius = std::min(r.width, r.height) * 0.5f;
    batch.disc(center, radius, glm::vec4(0.02f, 0.05f, 0.1f, 0.55f));
    batch.ring(center, radius, std::max(2.0f, radius * 0.08f), glm::vec4(glm::vec3(kInk), 0.8f));
    // Two upright bars: the sign every player reads as "pause".
    const float bar_w = radius * 0.22f, bar_h = radius * 0.9f, gap = radius * 0.18f;
    // Each bar starts one gap from the centre. With a radius of 50 the bars are 11 wide and 45
    // high, with 18 between them.
    batch.rect(center.x - gap - bar_w, center.y - bar_h * 0.5f, bar_w, bar_h,
               glm::vec4(glm::vec3(kInk), 0.9f));
    batch.rect(center.x + gap, center.y - bar_h * 0.5f, bar_w, bar_h,
               glm::vec4(glm::vec3(kInk), 0.9f));
}

void overlay_button(const platform::shell::OverlayButton& b, float sx, float sy, UiBatch& batch) {
    const Rect r = scaled(b.rect, sx, sy);
    batch.rect(
        r.left, r.top, r.width, r.height,
        b.held ? glm::vec4(glm::vec3(kInk) * 0.35f, 0.85f) : glm::vec4(0.02f, 0.05f, 0.1f, 0.85f));
    batch.frame(r.left, r.top, r.width, r.height, std::max(1.0f, 2.0f * sy),
                glm::vec4(glm::vec3(kInk), 0.6f));
    float pixels = r.height * 0.42f;
    // The caption keeps 8 engine pixels free on either side and shrinks in proportion when it is
    // wider than that. At sx 1 a 200 by 50 button has room for 184; a caption measuring 230 at 21
    // pixels drops to 16.8. The test on a positive width keeps zero out of the division.
    const float room = r.width - 16.0f * sx;
    const float natural = batch.measure(b.caption, pixels).x;
    if (natural > room && natural > 0.0f) pixels *= room / natural;
    batch.text(b.caption, r.center_x(), r.center_y(), pixels, kInk, Align::middle, Align::middle);
}

void preview_control(const platform::shell::PreviewControl& c, float sx, float sy, UiBatch& batch) {
    const Rect r = scaled(c.rect, sx, sy);
    const glm::vec2 center{r.center_x(), r.center_y()};
    const float radius = std::min(r.width, r.height) * 0.5f;
    // Only the alpha of the control's colour is used, so the preview shows its opacity in neutral
    // greys. The selection ring ignores it, and a faint control can still be found.
    const float a = c.color.a;
    batch.disc(center, radius, glm::vec4(0.3f, 0.3f, 0.3f, a * 0.6f));
    batch.ring(center, radius, std::max(2.0f, radius * 0.06f), glm::vec4(1.0f, 1.0f, 1.0f, a));
    if (c.kind == platform::ControlKind::thumbstick)
        batch.disc(center, radius * 0.42f, glm::vec4(1.0f, 1.0f, 1.0f, a));
    // The control being fitted: marked by the same ring as a focused button.
    if (c.selected)
        batch.ring(center, radius + std::max(4.0f, 6.0f * sy), std::max(2.0f, 4.0f * sy),
                   glm::vec4(1.0f, 0.85f, 0.2f, 1.0f));
}

void settings_screen(const platform::Engine& engine, const platform::shell::Shell& shell, float sx,
                     float sy, int width, int height, UiBatch& batch) {
    batch.rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
               glm::vec4(0.02f, 0.04f, 0.06f, 0.92f));
    const auto buttons = shell.settings_buttons(engine);
    for (const auto& b : buttons) overlay_button(b, sx, sy, batch);
    // The hint hangs from the last button, so it is left out when there is none. With that button
    // at top 100 and height 50, the text is centred at 180, 30 below its lower edge.
    if (!buttons.empty()) {
        const Rect last = scaled(buttons.back().rect, sx, sy);
        batch.text("Arrastra un control para moverlo; toca uno para elegirlo", width * 0.5f,
                   last.top + last.height * 1.6f, last.height * 0.4f, glm::vec4(0.85f),
                   Align::middle, Align::middle);
    }
    for (const auto& c : shell.settings_controls(engine)) preview_control(c, sx, sy, batch);
}

void way_in(const Rect& r, UiBatch& batch) {
    // Quieter than the menu's own buttons: the menu's choices stay the first thing seen.
    batch.rect(r.left, r.top, r.width, r.height, glm::vec4(0.02f, 0.05f, 0.1f, 0.5f));
    batch.frame(r.left, r.top, r.width, r.height, std::max(1.0f, r.height * 0.04f),
                glm::vec4(0.85f, 0.85f, 0.85f, 0.6f));
    batch.text("Controles", r.center_x(), r.center_y(), r.height * 0.5f,
               glm::vec4(0.92f, 0.92f, 0.92f, 1.0f), Align::middle, Align::middle);
}

}  // namespace

void focus_ring(const Rect& r, float scale, UiBatch& batch) {
    // The minimums keep the ring visible and clear of the button when the framebuffer is small.
    // Both the gap and the thickness are in framebuffer pixels.
    const float gap = std::max(3.0f, 5.0f * scale), thick = std::max(2.0f, 4.0f * scale);
    batch.frame(r.left - gap, r.top - gap, r.width + 2 * gap, r.height + 2 * gap, thick,
                glm::vec4(1.0f, 0.85f, 0.2f, 1.0f));
}

void build_shell_overlay(const platform::Engine& engine, const platform::shell::Shell& shell,
                         float sx, float sy, int width, int height, UiBatch& batch) {
    if (const auto button = shell.pause_button(engine)) pause_icon(scaled(*button, sx, sy), batch);
    if (const auto button = shell.settings_button(engine)) way_in(scaled(*button, sx, sy), batch);
    // Settings take precedence over the pause overlay: while they are open, the dimming, the title
    // and the pause buttons are skipped even if the game is paused.
    if (shell.settings_open()) {
        settings_screen(engine, shell, sx, sy, width, height, batch);
    } else if (shell.paused()) {
        // The game stays in view, dimmed, behind the overlay.
        batch.rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                   glm::vec4(0.0f, 0.0f, 0.0f, 0.55f));
        const auto buttons = shell.overlay(engine);
        if (!buttons.empty()) {
            const Rect first = scaled(buttons.front().rect, sx, sy);
            // The title is placed upward from the first button. With that button at top 300 and
            // height 50, the text is 30 pixels high and ends at 280, and its panel reaches down to
            // 284.5.
            const float px = first.height * 0.6f, bottom = first.top - first.height * 0.4f;
            // On a panel of its own: the level's heads-up display stands at the top centre too.
            const glm::vec2 size = batch.measure("Pausa", px);
            const float pad = px * 0.3f;
            batch.rounded(first.center_x() - size.x * 0.5f - pad, bottom - size.y - pad * 0.5f,
                          size.x + 2.0f * pad, size.y + pad, pad,
                          glm::vec4(0.02f, 0.03f, 0.04f, 0.92f),
                          glm::vec4(0.02f, 0.03f, 0.04f, 0.92f));
            batch.text("Pausa", first.center_x(), bottom, px, glm::vec4(1.0f), Align::middle,
                       Align::end);
        }
        for (const auto& b : buttons) overlay_button(b, sx, sy, batch);
    }
    if (const auto focus = shell.focus_rect(engine)) focus_ring(scaled(*focus, sx, sy), sy, batch);
}

}  // namespace render

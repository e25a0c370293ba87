/*
 * Turns one frame's interface state into shapes and letters added to a UiBatch, in framebuffer
 * pixels with y down. build_overlay scales the engine's screen rectangles by sx and sy and gathers
 * the corner buttons first, because the texts at the top have to move out of their way. It then
 * adds the texts, the touch controls, the heads-up display and the buttons, in that order. The
 * small drawing helpers depend on order as well: a shadow, an outline or a plate goes into the
 * batch before whatever lies on it. Nothing is kept between calls.
 */
#include "render/overlay.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/device_buttons.hpp"
#include "platform/core/ui_text.hpp"
#include "platform/shell/shell.hpp"
#include "platform/touch/touch_controls.hpp"
#include "render/scene_draw.hpp"
#include "render/view.hpp"

namespace render {
namespace {

using platform::Rect;

glm::vec4 to_vec4(platform::Color c) { return {c.r, c.g, c.b, c.a}; }

// `keep_clear`: framebuffer rectangles that a text at the top moves down below.
void text_element(const platform::UiText& t, float sx, float sy, float unit, int width, int height,
                  bool logo, const std::vector<Rect>& keep_clear, UiBatch& batch) {
    // An empty text adds nothing, not even the logo's banner.
    if (t.text.empty()) return;
    const std::string& a = t.anchor;
    // These defaults are the top centre, so "top" and an unknown anchor name both end up there.
    // The branches below change only the axis that their anchor names.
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
    // The scene's pixels are those of a screen 720 high: one a unit.
    glm::vec2 at{x + t.offset.x * unit * sx, y + t.offset.y * unit * sy};
    // Only the vertical scale sets the letter size, so differing sx and sy shift a text without
    // stretching it. A size of 40 with unit 1.5 and sy 1 gives letters of 60 pixels.
    const float px = t.size * unit * sy;
    const glm::vec2 size = batch.measure(t.text, px);
    const float pad = logo ? px * 0.35f : 0.0f;  // the banner's, round the letters
    // The left edge follows from the alignment: a centred text 200 wide at x 640 starts at 540,
    // one aligned to its end at 440.
    const float left = h == Align::start ? at.x
                       : h == Align::end ? at.x - size.x
                                         : at.x - size.x * 0.5f;
    // Only texts hung from the top give way. The rectangles are taken in order, and each is tested
    // against the place where the earlier ones left the text.
    if (v == Align::start) {
        for (const Rect& r : keep_clear) {
            const float top = at.y - pad * 0.35f, bottom = at.y + size.y + pad * 0.35f;
            // The comparisons are strict, so a text that merely touches a rectangle's edge stays
            // put.
            const bool meets = left - pad < r.left + r.width && r.left < left + size.x + pad &&
                               top < r.top + r.height && r.top < bottom;
            // Moves the upper edge to a quarter of the letter size below the rectangle. With px
            // 40, no pad, the text at 20 and a rectangle from 10 to 60, the shift is 60 + 10 - 20
            // = 50 and the text lands at 70.
            if (meets) at.y += r.top + r.height + 0.25f * px - top;
        }
    }
    if (logo) {
        // A stencilled title on a banner: dark outline, the colour over a deeper shade.
        const float top = v == Align::start ? at.y
                          : v == Align::end ? at.y - size.y
                                            : at.y - size.y * 0.5f;
        // The banner reaches 0.35 of the pad above and below the letters, the same extent the
        // clearance test above uses; change both together. At px 100 the pad is 35, so the banner
        // is 70 wider and 24.5 higher than the text.
        const float bw = size.x + 2 * pad, bh = size.y + pad * 0.7f, r = px * 0.18f;
        batch.rounded(left - pad, top - pad * 0.35f + px * 0.08f, bw, bh, r,
                      glm::vec4(0, 0, 0, 0.4f), glm::vec4(0, 0, 0, 0.4f));
        batch.rounded(left - pad, top - pad * 0.35f, bw, bh, r,
                      glm::vec4(0.3f, 0.32f, 0.18f, 0.92f), glm::vec4(0.16f, 0.17f, 0.09f, 0.92f));
        // The same rectangle once more, now with a thickness, gives the rim; it comes after the
        // fill so that the fill does not cover it.
        batch.rounded(left - pad, top - pad * 0.35f, bw, bh, r, glm::vec4(t.color * 0.9f, 1.0f),
                      glm::vec4(t.color * 0.5f, 1.0f), std::max(2.0f, px * 0.05f));
        // The floor of 1.5 pixels keeps the outline visible on small letters.
        const float o = std::max(1.5f, px * 0.045f);
        // Four dark copies shifted along the axes make the outline, and a fifth, shifted further
        // down and to the right, gives it depth. They must precede the coloured letters.
        for (glm::vec2 d : {glm::vec2(-o, 0), glm::vec2(o, 0), glm::vec2(0, -o), glm::vec2(0, o),
                            glm::vec2(o, o * 1.6f)})
            batch.text(t.text, at.x + d.x, at.y + d.y, px, glm::vec4(0.05f, 0.04f, 0.02f, 1.0f), h,
                       v);
        batch.text(t.text, at.x, at.y + o * 0.5f, px, glm::vec4(t.color * 0.6f, 1.0f), h, v);
        batch.text(t.text, at.x, at.y, px, glm::vec4(t.color, 1.0f), h, v);
        return;
    }
    batch.text(t.text, at.x, at.y, px, glm::vec4(t.color, 1.0f), h, v);
}

// Scales the colour and leaves the alpha alone, so a darker shade is no more transparent.
glm::vec4 shade(glm::vec4 c, float k) { return {glm::vec3(c) * k, c.a}; }

void jump_icon(glm::vec2 c, float r, glm::vec4 color, UiBatch& batch) {
    // An arrow up: a head and a shaft.
    batch.triangle(c - glm::vec2(0, r * 0.25f), r * 0.5f, Direction::up, color);
    // The shaft starts 0.1 r below the centre and ends at 0.55 r, centred under the head.
    batch.rounded(c.x - r * 0.14f, c.y + r * 0.1f, r * 0.28f, r * 0.45f, r * 0.06f, color, color);
}

void fire_icon(glm::vec2 c, float r, glm::vec4 color, UiBatch& batch) {
    // Cross hairs: a ring, four ticks and a dot.
    batch.ring(c, r * 0.5f, std::max(2.0f, r * 0.1f), color);
    // Ticks keep at least 2 pixels of width, so the sign survives on small buttons.
    const float t = std::max(2.0f, r * 0.09f);
    // The four ticks run from 0.38 r to 0.78 r out from the centre and so cross the ring at 0.5 r.
    batch.rect(c.x - t * 0.5f, c.y - r * 0.78f, t, r * 0.4f, color);
    batch.rect(c.x - t * 0.5f, c.y + r * 0.38f, t, r * 0.4f, color);
    batch.rect(c.x - r * 0.78f, c.y - t * 0.5f, r * 0.4f, t, color);
    batch.rect(c.x + r * 0.38f, c.y - t * 0.5f, r * 0.4f, t, color);
    batch.disc(c, r * 0.12f, color);
}

void control(const platform::TouchControl& c, const Rect& r, const Look* look, UiBatch& batch) {
    const glm::vec2 center{r.center_x(), r.center_y()};
    // The shorter side sets the radius, so the control stays round and inside its rectangle when
    // the two screen scales differ.
    const float radius = std::min(r.width, r.height) * 0.5f;
    const glm::vec4 tint = to_vec4(c.color());
    // The control's own alpha scales the opacity of its parts, so a fainter control fades as a
    // whole.
    const float a = tint.a;
    const bool held = c.touched();
    if (c.kind() == platform::ControlKind::thumbstick) {
        // The cast rests on kind() alone: a control that reports thumbstick must be a Thumbstick.
        const auto& stick = static_cast<const platform::Thumbstick&>(c);
        batch.disc(center, radius, glm::vec4(0.02f, 0.03f, 0.05f, a * 0.45f));
        batch.ring(center, radius, std::max(2.0f, radius * 0.05f), glm::vec4(glm::vec3(tint), a));
        // The knob travels half the control's width, as the stick measures it: its travel is
        // the inner ring, with ticks at the four directions.
        const float travel = r.width * 0.5f - radius * platform::Thumbstick::kKnobRadius;
        // The floor of 4 pixels keeps the ring's radius positive when the knob nearly fills the
        // control.
        batch.ring(center, std::max(travel, 4.0f), std::max(1.5f, radius * 0.02f),
                   glm::vec4(glm::vec3(tint), a * 0.45f));
        // The offsets are in screen directions, where y grows downwards, so up is -1.
        for (Direction d : {Direction::up, Direction::right, Direction::down, Direction::left}) {
            const glm::vec2 off = d == Direction::up     ? glm::vec2(0, -1)
                                  : d == Direction::down ? glm::vec2(0, 1)
                                  : d == Direction::left ? glm::vec2(-1, 0)
                                                         : glm::vec2(1, 0);
            batch.triangle(center + off * (radius * 0.86f), radius * 0.07f, d,
                           glm::vec4(glm::vec3(tint), a * 0.8f));
        }
        // The stick counts y upwards and the screen downwards, hence the minus. In a control 200
        // wide, a knob at (0.5, 0.5) is drawn 50 pixels to the right of the centre and 50 above
        // it.
        const glm::vec2 knob =
            center + glm::vec2(stick.knob().x, -stick.knob().y) * (r.width * 0.5f);
        if (held) {
            // The way the stick is pushed.
            const glm::vec2 d = knob - center;
            const int steps = 6;
            // Five discs at one to five sixths of the way; the ends are left out, as the trail
            // starts at the centre and the knob covers its far end.
            for (int i = 1; i < steps; ++i)
                batch.disc(center + d * (static_cast<float>(i) / steps), radius * 0.08f,
                           glm::vec4(glm::vec3(tint), a * 0.35f));
        }
        // Nothing of the knob reaches past its disc: the controls are kept on screen by it.
        const float kr = radius * platform::Thumbstick::kKnobRadius;
        // A held knob is brighter and more opaque, with the alpha capped at 1: an alpha of 0.7
        // gives 0.91 at rest, and 1.19 cut to 1 while held.
        batch.disc(knob, kr,
                   glm::vec4(glm::vec3(tint) * (held ? 1.0f : 0.8f),
                             std::min(1.0f, a * (held ? 1.7f : 1.3f))));
        batch.disc(knob - glm::vec2(kr * 0.2f, kr * 0.25f), kr * 0.55f,
                   glm::vec4(1, 1, 1, 0.18f * a));
        batch.ring(knob, kr, std::max(1.5f, kr * 0.08f), glm::vec4(0, 0, 0, 0.25f * a));
    } else {
        const glm::vec2 at = center;
        // Held, the button fills with its tint; at rest it is nearly black, and the added 0.1
        // leaves it faintly visible even at a low alpha. An alpha of 0.5 gives 0.5 at rest and 0.7
        // while held.
        const glm::vec4 fill = held ? glm::vec4(glm::vec3(tint) * 0.75f, std::min(1.0f, a * 1.4f))
                                    : glm::vec4(0.05f, 0.07f, 0.1f, a * 0.8f + 0.1f);
        batch.disc(at, radius, fill);
        batch.disc(at - glm::vec2(0, radius * 0.3f), radius * 0.62f,
                   glm::vec4(1, 1, 1, (held ? 0.08f : 0.12f) * a));
        batch.ring(at, radius, std::max(2.0f, radius * 0.08f),
                   glm::vec4(glm::vec3(tint), std::min(1.0f, a * 1.4f)));
        Look::Icon icon = Look::Icon::none;
        // The icon is looked up by the control's name; without a look, or without an entry for
        // that name, the button stays plain.
        if (look)
            if (auto it = look->icons.find(c.name()); it != look->icons.end()) icon = it->second;
        // The ink reverses with the fill: dark on the tinted face of a held button, tinted on the
        // dark one.
        const glm::vec4 ink = held ? glm::vec4(0.05f, 0.05f, 0.08f, 1.0f)
                                   : glm::vec4(glm::vec3(tint), std::min(1.0f, a * 1.6f));
        if (icon == Look::Icon::jump)
            jump_icon(at, radius * 0.8f, ink, batch);
        else if (icon == Look::Icon::fire)
            fire_icon(at, radius * 0.8f, ink, batch);
    }
}

// A button's face: a drop shadow that it sinks into when pressed, a shaded face, a lit top
// edge and a rim in its content colour, their depths in units. Returns where the face stands,
// in pixels.
Rect button_face(const platform::GuiButton& b, float sx, float sy, float unit, UiBatch& batch) {
    // Position and size are scaled per axis, from the engine's screen to the framebuffer.
    const float left = b.rect.left * sx, w = b.rect.width * sx, h = b.rect.height * sy;
    const float ux = sx * unit, uy = sy * unit;  // a unit, in pixels
    // The face sinks by 3 units, and by at least one pixel so that the press shows on a small
    // screen; at 1.5 pixels a unit that is 4.5.
    const float press = b.held ? std::max(1.0f, 3.0f * uy) : 0.0f;
    const float top = b.rect.top * sy + press;
    const float radius = std::min(w, h) * 0.22f;
    const glm::vec4 content = to_vec4(b.content_color);
    // Only a raised button casts a shadow, 4 units below its face; it is added first so that the
    // face covers most of it.
    if (!b.held)
        batch.rounded(left, top + 4.0f * uy, w, h, radius, glm::vec4(0, 0, 0, 0.45f),
                      glm::vec4(0, 0, 0, 0.45f));
    // The gradient turns over on a press: lighter at the top when raised, darker at the top when
    // held, which makes the face look hollow.
    const glm::vec4 face_top =
        b.held ? glm::vec4(0.08f, 0.14f, 0.1f, 0.95f) : glm::vec4(0.22f, 0.3f, 0.2f, 0.95f);
    const glm::vec4 face_bottom =
        b.held ? glm::vec4(0.14f, 0.22f, 0.14f, 0.95f) : glm::vec4(0.08f, 0.12f, 0.08f, 0.95f);
    batch.rounded(left, top, w, h, radius, face_top, face_bottom);
    // The light strip lies 3 units inside the face and covers its upper 42 percent; a pressed
    // button goes without it.
    if (!b.held)
        batch.rounded(left + 3.0f * ux, top + 3.0f * uy, w - 6.0f * ux, h * 0.42f, radius * 0.8f,
                      glm::vec4(1, 1, 1, 0.14f), glm::vec4(1, 1, 1, 0.02f));
    // The rim comes last, over the face and the strip, and has a thickness of at least 1.5 pixels.
    batch.rounded(left, top, w, h, radius, shade(content, b.held ? 1.0f : 0.85f),
                  shade(content, 0.6f), std::max(1.5f, 2.5f * uy));
    // The returned top includes the sinking, so a caption or an icon centred in this rectangle
    // moves down with the face.
    return {left, top, w, h};
}

// Captions and icons share this ink: white while held, the button's content colour otherwise.
glm::vec4 ink_of(const platform::GuiButton& b) {
    return b.held ? glm::vec4(1, 1, 1, 1) : to_vec4(b.content_color);
}

void gui_button(const platform::GuiButton& b, float sx, float sy, float unit, UiBatch& batch) {
    const Rect face = button_face(b, sx, sy, unit, batch);
    // Captions fit inside their button.
    float pixels = face.height * 0.36f;
    // Leaves 8 units free on either side of the caption.
    const float room = face.width - 16.0f * unit * sx;
    const float natural = batch.measure(b.caption, pixels).x;
    // The width is taken to grow in step with the letter size, so one scaling fits the caption:
    // 300 wide in a room of 200 takes 36 pixels down to 24. The second test keeps the division
    // away from zero.
    if (natural > room && natural > 0.0f) pixels *= room / natural;
    batch.text(b.caption, face.center_x(), face.center_y(), pixels, ink_of(b), Align::middle,
               Align::middle);
}

// A stroke of round ends from `a` to `b`, drawn as overlapping discs (the batch has no slanted
// shapes); an icon's few strokes cost a few hundred vertices.
void stroke(glm::vec2 a, glm::vec2 b, float thickness, glm::vec4 color, UiBatch& batch) {
    const float r = thickness * 0.5f;
    // Neighbouring discs stand at most half a radius apart, which makes the edge look smooth. A
    // stroke 40 long and 8 thick has r 4 and takes 20 steps, so 21 discs. At least one step is
    // made, so equal ends do not divide by zero; the thickness must be above zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(glm::length(b - a) / (r * 0.5f))));
    for (int i = 0; i <= steps; ++i)
        batch.disc(a + (b - a) * (static_cast<float>(i) / steps), r, color);
}

// A stretch of a circle about `c`, from angle `from` to `to` (radians, 0 to the right, y down).
void arc(glm::vec2 c, float radius, float from, float to, float thickness, glm::vec4 color,
         UiBatch& batch) {
    const float r = thickness * 0.5f;
    // The same spacing as in stroke, measured along the curve. A radius of 46 over 1.5 radians is
    // 69 pixels long; at a thickness of 8.5 the discs stand up to 2.125 apart, which takes 33
    // steps.
    const int steps =
        std::max(2, static_cast<int>(std::ceil(radius * std::abs(to - from) / (r * 0.5f))));
    for (int i = 0; i <= steps; ++i) {
        const float t = from + (to - from) * (static_cast<float>(i) / steps);
        batch.disc(c + glm::vec2(std::cos(t), std::sin(t)) * radius, r, color);
    }
}

// A loudspeaker, with its sound waves while on and struck through while off, in the solid ink
// of the action buttons' icons; `half` is half the icon's size.
void speaker_icon(glm::vec2 c, float half, bool on, glm::vec4 ink, UiBatch& batch) {
    const float u = half;
    // The waves lengthen the icon to the right, so the speaker moves left while they are shown.
    const glm::vec2 o = c + glm::vec2(on ? -0.1f * u : 0.05f * u, 0);  // the whole icon centred
    const float line = std::max(2.0f, 0.17f * u);
    // The magnet and the cone flaring out of it (the cone's tip hides in the magnet).
    batch.rounded(o.x - 1.0f * u, o.y - 0.32f * u, 0.6f * u, 0.64f * u, 0.1f * u, ink, ink);
    batch.triangle(o + glm::vec2(-0.36f * u, 0), 0.62f * u, Direction::left, ink);
    if (on) {
        // Two waves about a common centre, each opening 0.75 radians, about 43 degrees, above and
        // below the horizontal.
        for (const float radius : {0.55f * u, 0.92f * u})
            arc(o + glm::vec2(-0.1f * u, 0), radius, -0.75f, 0.75f, line, ink, batch);
        return;
    }
    // Struck through, over a dark edge that keeps the stroke apart from the speaker.
    const glm::vec2 from = o + glm::vec2(-0.95f, -0.85f) * u, to = o + glm::vec2(0.8f, 0.85f) * u;
    // The dark stroke is one line width thicker than the ink over it, so half a line shows on
    // either side. It has to be drawn first.
    stroke(from, to, line * 2.2f, glm::vec4(0.05f, 0.08f, 0.06f, 0.95f), batch);
    stroke(from, to, line * 1.2f, ink, batch);
}

void device_button(const platform::DeviceButton& b, float sx, float sy, float unit,
                   UiBatch& batch) {
    // A device button without an icon is drawn like a GUI button, with its caption.
    if (b.icon == platform::DeviceIcon::none) {
        gui_button(b, sx, sy, unit, batch);
        return;
    }
    // The speaker takes the place of the caption here; an icon other than sound_on gets the
    // struck-through form.
    const Rect face = button_face(b, sx, sy, unit, batch);
    speaker_icon({face.center_x(), face.center_y()}, std::min(face.width, face.height) * 0.32f,
                 b.icon == platform::DeviceIcon::sound_on, ink_of(b), batch);
}

// The weapon's sign, in the colour of its shots: a bolt, a drop, a crystal, a rocket.
void weapon_icon(int weapon, glm::vec2 c, float r, UiBatch& batch) {
    static const glm::vec4 colors[4] = {{0.35f, 0.75f, 1.0f, 1.0f},
                                        {0.35f, 1.0f, 0.3f, 1.0f},
                                        {0.75f, 0.3f, 1.0f, 1.0f},
                                        {1.0f, 0.55f, 0.15f, 1.0f}};
    // The clamp keeps the index inside the table. A number above 3 takes the last colour and,
    // through the default case, the rocket's shape.
    const glm::vec4 col = colors[std::clamp(weapon, 0, 3)];
    switch (weapon) {
        case 0:
            batch.triangle(c + glm::vec2(r * 0.15f, -r * 0.35f), r * 0.45f, Direction::down, col);
            batch.triangle(c + glm::vec2(-r * 0.15f, r * 0.35f), r * 0.45f, Direction::up, col);
            break;
        case 1:
            batch.disc(c + glm::vec2(0, r * 0.2f), r * 0.55f, col);
            batch.triangle(c - glm::vec2(0, r * 0.45f), r * 0.4f, Direction::up, col);
            break;
        case 2:
            batch.triangle(c - glm::vec2(0, r * 0.4f), r * 0.42f, Direction::up, col);
            batch.triangle(c + glm::vec2(0, r * 0.4f), r * 0.42f, Direction::down, col);
            break;
        default:
            // The body fades to a darker shade below; the nose points right, and the flame at the
            // tail has a colour of its own.
            batch.rounded(c.x - r * 0.7f, c.y - r * 0.2f, r * 1.1f, r * 0.4f, r * 0.1f, col,
                          shade(col, 0.7f));
            batch.triangle(c + glm::vec2(r * 0.6f, 0), r * 0.25f, Direction::right, col);
            batch.triangle(c + glm::vec2(-r * 0.75f, 0), r * 0.3f, Direction::left,
                           glm::vec4(1.0f, 0.8f, 0.3f, 0.9f));
            break;
    }
}

void shadowed_text(UiBatch& batch, std::string_view text, glm::vec2 at, float pixels,
                   glm::vec4 color, Align h, Align v) {
    // The shadow's offset grows with the letters and its alpha follows the text's, so a faded text
    // has a faded shadow.
    batch.text(text, at.x + pixels * 0.05f, at.y + pixels * 0.06f, pixels,
               glm::vec4(0, 0, 0, 0.7f * color.a), h, v);
    batch.text(text, at.x, at.y, pixels, color, h, v);
}

void heads_up(const SceneDraw& scene, const View& view, int width, int height, UiBatch& batch) {
    // This unit comes from the framebuffer's height alone, unlike the engine's pixels per unit
    // that the texts and buttons use.
    const float unit = static_cast<float>(height) / 720.0f;  // design pixels at 720p
    const HudData& hud = scene.hud;
    // A negative weapon number hides the whole panel, the level's name included.
    if (hud.weapon >= 0) {
        // The level and the weapon carried, top centre: the corners hold the pause and the
        // sound buttons.
        const float h = 54.0f * unit, pad = 16.0f * unit;
        const float text_w = batch.measure(hud.level, 26.0f * unit).x;
        // A square of side h holds the sign; the 30 units are split into 10 before the text and 20
        // after it. On a 1280 x 720 screen a text 100 wide gives a panel of 184, starting at x
        // 548.
        const float w = h + text_w + 30.0f * unit;
        const float left = (static_cast<float>(width) - w) * 0.5f;
        batch.rounded(left, pad, w, h, 14.0f * unit, glm::vec4(0.05f, 0.07f, 0.06f, 0.7f),
                      glm::vec4(0.02f, 0.03f, 0.02f, 0.7f));
        batch.rounded(left + 5.0f * unit, pad + 5.0f * unit, h - 10.0f * unit, h - 10.0f * unit,
                      10.0f * unit, glm::vec4(0.2f, 0.22f, 0.2f, 0.9f),
                      glm::vec4(0.1f, 0.11f, 0.1f, 0.9f));
        weapon_icon(hud.weapon, {left + h * 0.5f, pad + h * 0.5f}, h * 0.32f, batch);
        shadowed_text(batch, hud.level, {left + h + 10.0f * unit, pad + h * 0.5f}, 26.0f * unit,
                      glm::vec4(0.95f, 0.92f, 0.8f, 1.0f), Align::start, Align::middle);
    }
    for (const HealthBar& bar : scene.bars) {
        glm::vec2 p;
        // A bar whose head point cannot be projected is left out; otherwise p is the middle of the
        // bar's lower edge.
        if (!project(view, bar.head, p)) continue;
        const float w = 120.0f * unit, h = 14.0f * unit;
        // A maximum of zero or less gives an empty bar instead of a division by zero, and the
        // clamp keeps points above the maximum from overrunning the frame: 150 of 100 fills it
        // exactly.
        const float f =
            bar.most > 0 ? std::clamp(static_cast<float>(bar.points) / bar.most, 0.0f, 1.0f) : 0.0f;
        batch.rounded(p.x - w * 0.5f - 2.0f * unit, p.y - h - 2.0f * unit, w + 4.0f * unit,
                      h + 4.0f * unit, 6.0f * unit, glm::vec4(0, 0, 0, 0.75f),
                      glm::vec4(0, 0, 0, 0.75f));
        // At zero only the dark frame is drawn, not a rounded shape without width.
        if (f > 0.0f)
            batch.rounded(p.x - w * 0.5f, p.y - h, w * f, h, 5.0f * unit,
                          glm::vec4(1.0f, 0.35f, 0.25f, 1.0f), glm::vec4(0.7f, 0.08f, 0.05f, 1.0f));
        // The number shows the points as they are, not clamped like the bar, and ends 6 units
        // above it.
        shadowed_text(batch, std::to_string(bar.points), {p.x, p.y - h - 6.0f * unit}, 22.0f * unit,
                      glm::vec4(1.0f, 0.9f, 0.8f, 1.0f), Align::middle, Align::end);
    }
    for (const EdgeMarker& m : edge_markers(scene, view)) {
        const float s = 18.0f * unit;
        const glm::vec4 red{1.0f, 0.3f, 0.2f, 0.95f};
        batch.triangle(m.at, s, m.side < 0 ? Direction::left : Direction::right, red);
        // Rounded to the nearest whole number, so 12.6 reads "13 m".
        const std::string label = std::to_string(static_cast<int>(std::lround(m.distance))) + " m";
        // The minus sign sends the label inwards from either edge: 24 pixels right of a left
        // marker at 720p, 24 left of a right one.
        const glm::vec2 text_at = m.at + glm::vec2(-m.side * (s + 6.0f * unit), 0);
        const glm::vec2 size = batch.measure(label, 20.0f * unit);
        // On the right side the label must end at text_at, so its width is taken off; the plate
        // and the text then share this left edge.
        const float left = m.side < 0 ? text_at.x : text_at.x - size.x;
        batch.rounded(left - 5.0f * unit, text_at.y - size.y * 0.5f - 2.0f * unit,
                      size.x + 10.0f * unit, size.y + 4.0f * unit, 8.0f * unit,
                      glm::vec4(0, 0, 0, 0.55f), glm::vec4(0, 0, 0, 0.55f));
        batch.text(label, left, text_at.y, 20.0f * unit, glm::vec4(1, 0.85f, 0.75f, 1),
                   Align::start, Align::middle);
    }
    // When both flags are set, the win is the one shown.
    if (hud.won || hud.lost) {
        const char* word = hud.won ? "¡Victoria!" : "Caído";
        const glm::vec4 color =
            hud.won ? glm::vec4(1.0f, 0.85f, 0.25f, 1.0f) : glm::vec4(0.95f, 0.25f, 0.2f, 1.0f);
        const float px = 110.0f * unit;
        // The dark band spans the screen's width and is centred on the word; at 720p it is 187
        // pixels high for letters of 110.
        batch.rect(0, height * 0.5f - px * 0.85f, static_cast<float>(width), px * 1.7f,
                   glm::vec4(0, 0, 0, 0.45f));
        shadowed_text(batch, word, {width * 0.5f, height * 0.5f}, px, color, Align::middle,
                      Align::middle);
    }
}

}  // namespace

void build_text(const platform::UiText& t, float sx, float sy, float unit, int width, int height,
                UiBatch& batch) {
    // Draws without a banner and with no rectangles to avoid, so the text stays exactly at its
    // anchor and offset.
    text_element(t, sx, sy, unit, width, height, false, {}, batch);
}

std::vector<EdgeMarker> edge_markers(const SceneDraw& scene, const View& view) {
    std::vector<EdgeMarker> out;
    // The distance from the screen's edge, 26 pixels at a height of 720 and in proportion at
    // others.
    const float margin = 26.0f * static_cast<float>(view.height) / 720.0f;
    for (const Threat& t : scene.threats) {
        glm::vec2 p;
        const bool front = project(view, t.position, p);
        // Only the horizontal position decides: a threat that projects between the left and right
        // edges gets no marker, whatever its height.
        if (front && p.x >= 0.0f && p.x <= static_cast<float>(view.width)) continue;  // on screen
        // When the projection fails, p is not used; the side then comes from comparing the
        // threat's x with the camera's in the world.
        const int side = (front ? p.x < 0.0f : t.position.x < scene.camera.position.x) ? -1 : 1;
        // Kept above the touch controls in the bottom corners.
        const float y =
            std::clamp(front ? p.y : view.height * 0.5f, margin * 2.0f, view.height * 0.6f);
        // On a 1280 x 720 view x is 26 or 1254 and y stays between 52 and 432. Both limits of y
        // scale with the height, so they cannot cross.
        out.push_back({{side < 0 ? margin : view.width - margin, y}, side, t.distance});
    }
    return out;
}

void build_overlay(platform::Engine& engine, int width, int height, UiBatch& batch,
                   const SceneDraw* scene, const View* view, const platform::shell::Shell* shell) {
    // The floor of one keeps the divisions below defined while the engine reports a screen without
    // size.
    const int sw = std::max(engine.screen_width(), 1), sh = std::max(engine.screen_height(), 1);
    // Framebuffer pixels per screen pixel: a 1280 x 720 screen on a 2560 x 1440 framebuffer gives
    // 2 on both axes.
    const float sx = static_cast<float>(width) / sw, sy = static_cast<float>(height) / sh;
    const float unit = engine.pixels_per_unit();
    const auto* device = engine.system<platform::DeviceButtons>();
    // Holds the buttons' rectangles in framebuffer pixels, the space text_element works in. It has
    // to be complete before the loop over the objects, since texts are placed during that loop.
    std::vector<Rect> corners;
    const auto keep_clear = [&](const Rect& r) {
        corners.push_back({r.left * sx, r.top * sy, r.width * sx, r.height * sy});
    };
    if (device)
        for (const platform::DeviceButton& b : device->buttons) keep_clear(b.rect);
    if (shell) {
        // The shell may have no such button at the moment; then there is nothing to avoid.
        if (const auto r = shell->pause_button(engine)) keep_clear(*r);
        if (const auto r = shell->settings_button(engine)) keep_clear(*r);
    }

    const std::string* logo =
        scene && scene->look && !scene->look->logo.empty() ? &scene->look->logo : nullptr;
    // Types by pointer: a busy level has tens of thousands of components to look through.
    const platform::ComponentType* text_type = engine.registry().find(typeid(platform::UiText));
    // A type the registry does not know comes back null, and the loop then falls back to a
    // dynamic_cast for that type.
    const platform::ComponentType* touch_type =
        engine.registry().find(typeid(platform::TouchControls));
    // Touch layers are only collected during the walk and drawn after it, so no text covers a
    // control whatever the order of the objects.
    std::vector<const platform::TouchControls*> layers;
    for (const platform::Object* o : engine.objects()) {
        // An object that is off, itself or through a parent, shows neither its texts nor its
        // controls.
        if (!o->active_in_hierarchy()) continue;
        for (const auto& component : o->components()) {
            const platform::ComponentType* type = &component->type();
            if (text_type ? type == text_type
                          : dynamic_cast<const platform::UiText*>(component.get()) != nullptr)
                text_element(static_cast<const platform::UiText&>(*component), sx, sy, unit, width,
                             height, logo && o->name() == *logo, corners, batch);
            else if (touch_type
                         ? type == touch_type
                         : dynamic_cast<const platform::TouchControls*>(component.get()) != nullptr)
                layers.push_back(static_cast<const platform::TouchControls*>(component.get()));
        }
    }

    for (const platform::TouchControls* layer : layers) {
        for (const auto& c : layer->controls()) {
            if (c->hidden()) continue;
            // The control works out its rectangle in the engine's screen pixels; the next line
            // scales it to the framebuffer, as control expects.
            Rect r = c->screen_rect(sw, sh, engine.pixels_per_unit());
            r = {r.left * sx, r.top * sy, r.width * sx, r.height * sy};
            control(*c, r, scene ? scene->look : nullptr, batch);
        }
    }

    // The heads-up display needs both: the scene for its data and the view to project heads and
    // threats.
    if (scene && view) heads_up(*scene, *view, width, height, batch);
    // Buttons are added after the heads-up display, so the band behind the final word does not dim
    // them.
    for (const platform::GuiButton& b : engine.gui().draw_list())
        gui_button(b, sx, sy, unit, batch);
    if (device)
        for (const platform::DeviceButton& b : device->buttons)
            device_button(b, sx, sy, unit, batch);
}

}  // namespace render

#pragma once
#include <cstdint>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/fields.hpp"
#include "platform/core/gui.hpp"

namespace platform {

// A text on screen. "anchor" is one of top_left, top, top_right, center, bottom_left,
// bottom, bottom_right; "offset" moves it from there in pixels (x right, y down).
class UiText : public Component {
  public:
    static void describe(FieldList<UiText>& f) {
        f.add("text", &UiText::text)
            .add_choice(
                "anchor", &UiText::anchor,
                {"top_left", "top", "top_right", "center", "bottom_left", "bottom", "bottom_right"})
            .add("offset", &UiText::offset)
            .add("size", &UiText::size)
            .add("color", &UiText::color);
    }
    void set_text(std::string t) { text = std::move(t); }

    std::string text;
    std::string anchor = "top";
    Vec3 offset{0.0f};
    float size = 32.0f;  // pixel height of a line
    Vec3 color{1.0f};
};

enum class VisualShape : std::uint8_t { box, sphere, capsule, cylinder, cone, plane, figure };

// How an object looks: a primitive shape with a colour, for the renderers.
// "shape" is box, sphere, capsule, cylinder, cone, plane or figure (an articulated character).
class Visual : public Component {
  public:
    static void describe(FieldList<Visual>& f) {
        f.add_choice("shape", &Visual::shape,
                     {{"box", VisualShape::box},
                      {"sphere", VisualShape::sphere},
                      {"capsule", VisualShape::capsule},
                      {"cylinder", VisualShape::cylinder},
                      {"cone", VisualShape::cone},
                      {"plane", VisualShape::plane},
                      {"figure", VisualShape::figure}})
            .add("size", &Visual::size)
            .add("offset", &Visual::offset)
            .add("color", &Visual::color)
            .add("glow", &Visual::glow);
    }
    // In this order a visual keeps to 72 bytes: there are tens of thousands at times. The
    // shape is resolved from its name once, when the scene loads.
    bool glow = false;  // shots and effects: drawn bright, with a trail
    VisualShape shape = VisualShape::box;
    Vec3 size{1.0f};
    Vec3 offset{0.0f};
    Vec3 color{0.8f};
};
static_assert(sizeof(void*) != 8 || sizeof(Visual) == 72);

// The camera the renderers look through; on the scene's camera object.
class CameraView : public Component {
  public:
    static void describe(FieldList<CameraView>& f) {
        f.add("field_of_view", &CameraView::field_of_view)
            .add("min_half_width", &CameraView::min_half_width)
            .add("sky_top", &CameraView::sky_top)
            .add("sky_bottom", &CameraView::sky_bottom);
    }
    float field_of_view = 50.0f;  // vertical, degrees
    // Units seen either side of the view's centre at the distance of the play line, at the
    // least: narrow and portrait screens widen their view to keep it (0: no minimum).
    float min_half_width = 0.0f;
    Vec3 sky_top{0.35f, 0.55f, 0.85f};
    Vec3 sky_bottom{0.85f, 0.9f, 0.95f};
};

}  // namespace platform

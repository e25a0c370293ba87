// The device's own buttons over the scene: the mute button is a loudspeaker, with its waves
// while the sound is on and struck through while it is off, and no caption.
#include "render/overlay.hpp"

#include <gtest/gtest.h>

#include "platform/core/device_buttons.hpp"
#include "render/font.hpp"
#include "render/renderer.hpp"
#include "tests/support/fixture.hpp"

namespace render {
namespace {

const Font& font() {
    static const Font f(kDefaultFontFile);
    return f;
}

struct Drawn {
    int glyphs = 0;   // caption glyphs inside the button
    int outside = 0;  // icon shapes reaching outside it
    int waves = 0;    // ink right of the speaker, above its middle
    int strike = 0;   // ink above and left of the magnet
};

Drawn draw_mute_button(platform::DeviceIcon icon) {
    auto e = testing_support::make_engine();
    e->set_screen(1280, 720, 1.0f);
    auto buttons = std::make_unique<platform::DeviceButtons>();
    platform::DeviceButton b;
    b.rect = {1100, 20, 100, 100};
    b.caption = "Sonido";
    b.content_color = {1.0f, 0.55f, 0.45f, 1.0f};
    b.icon = icon;
    buttons->buttons = {b};
    e->add_system(std::move(buttons));
    UiBatch batch(&font());
    build_overlay(*e, 1280, 720, batch);

    const glm::vec2 c{1150, 70};
    const float half = 32.0f;  // the icon's half size: about a third of the button
    const glm::vec4 ink{1.0f, 0.55f, 0.45f, 1.0f};
    Drawn out;
    const auto& v = batch.vertices();
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        const glm::vec2 a = v[i].position, z = v[i + 2].position, mid = (a + z) * 0.5f;
        const int mode = static_cast<int>(v[i].shape.x);
        const bool inside = a.x >= 1099 && a.y >= 19 && z.x <= 1201 && z.y <= 125;
        if (mode == static_cast<int>(UiMode::glyph) && inside) ++out.glyphs;
        if (mode == static_cast<int>(UiMode::rounded)) continue;  // the face and its rim
        if (!inside) ++out.outside;
        if (v[i].color != ink || mode != static_cast<int>(UiMode::disc)) continue;
        const glm::vec2 d = (mid - c) / half;
        if (d.x > 0.15f && d.y < -0.3f) ++out.waves;
        if (d.x < -0.5f && d.y < -0.45f) ++out.strike;
    }
    return out;
}

TEST(Overlay, TheMuteButtonIsALoudspeakerStruckThroughWhileTheSoundIsOff) {
    const Drawn on = draw_mute_button(platform::DeviceIcon::sound_on);
    const Drawn off = draw_mute_button(platform::DeviceIcon::sound_off);
    for (const Drawn& d : {on, off}) {
        EXPECT_EQ(d.glyphs, 0) << "an icon, not a caption";
        EXPECT_EQ(d.outside, 0) << "the icon stays on its button";
    }
    EXPECT_GT(on.waves, 10);
    EXPECT_EQ(on.strike, 0);
    EXPECT_EQ(off.waves, 0);
    EXPECT_GT(off.strike, 3);
    // A device button without an icon still shows its caption.
    EXPECT_GT(draw_mute_button(platform::DeviceIcon::none).glyphs, 3);
}

}  // namespace
}  // namespace render

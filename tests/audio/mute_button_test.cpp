// The mute button sits in the top right corner of every scene at every screen size, clear of
// the menus' buttons and of the touch controls.
#include <gtest/gtest.h>

#include "audio/director.hpp"
#include "platform/core/screen_units.hpp"
#include "platform/touch/touch_controls.hpp"
#include "tests/support/fixture.hpp"

using platform::Rect;

namespace {
bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}
}  // namespace

TEST(MuteButton, StaysClearOfTheMenusAndTheControlsOnEveryScreen) {
    struct Screen {
        int width, height;
        float pixels_per_unit;
    };
    const Screen screens[] = {{640, 480, 1.0f},
                              {1280, 720, 1.0f},
                              {2400, 1080, 2.625f},
                              {1080, 2400, 2.625f},
                              // As the window and the page size them for a thumb.
                              {2400, 1080, platform::pixels_per_unit_for(2400, 1080, 1.0f)},
                              {1600, 720, platform::pixels_per_unit_for(1600, 720, 2.0f)},
                              {720, 1600, platform::pixels_per_unit_for(720, 1600, 2.0f)}};
    for (int scene : {0, 1, 2, 3, 8}) {
        for (const Screen& s : screens) {
            SCOPED_TRACE("scene " + std::to_string(scene) + " at " + std::to_string(s.width) + "x" +
                         std::to_string(s.height));
            auto engine = testing_support::make_engine(testing_support::assets_dir());
            engine->set_screen(s.width, s.height, s.pixels_per_unit);
            engine->open_scene(scene);
            engine->step_frame();
            engine->step_frame();  // the GUI pass's buttons of a whole pass
            const Rect mute = audio::AudioDirector::mute_rect(s.width, s.height, s.pixels_per_unit);
            // On screen, in its top right quarter, big enough for a thumb.
            EXPECT_GE(mute.left, s.width * 0.5f);
            EXPECT_LE(mute.left + mute.width, float(s.width));
            EXPECT_GE(mute.top, 0.0f);
            EXPECT_LE(mute.top + mute.height, s.height * 0.25f);
            EXPECT_GE(mute.width,
                      std::min(40.0f * s.pixels_per_unit, std::min(s.width, s.height) / 6.0f));
            // The start menu has its buttons and the level its controls, to keep clear of.
            if (scene == 0) {
                EXPECT_FALSE(engine->gui().draw_list().empty());
            }
            if (scene == 2) {
                EXPECT_FALSE(engine->find_components<platform::TouchControls>().empty());
            }
            for (const auto& b : engine->gui().draw_list())
                EXPECT_FALSE(overlap(mute, b.rect)) << "the menu button \"" << b.caption << "\"";
            for (const auto* layer : engine->find_components<platform::TouchControls>())
                for (const auto& c : layer->controls())
                    EXPECT_FALSE(
                        overlap(mute, c->screen_rect(s.width, s.height, s.pixels_per_unit)))
                        << "the control " << c->name();
        }
    }
}

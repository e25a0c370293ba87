// Units sized for a thumb on the screen the game is on: a phone-sized screen's buttons are a
// thumb wide whatever its pixel count, and nothing outgrows a small screen.
#include "platform/core/screen_units.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform {
namespace {

TEST(ScreenUnits, TheShorterSideAndTheDensitySayHowManyPixelsMakeAUnit) {
    struct Case {
        int width, height;
        float density;
        float expected;
    };
    const Case cases[] = {
        {1280, 720, 1.0f, 1.0f},    // the desktop window the art is drawn at: as before
        {2400, 1080, 1.0f, 1.5f},   // a phone's pixels in a window: grown with the shorter side
        {1080, 2400, 1.0f, 1.5f},   // held upright
        {640, 480, 1.0f, 0.6667f},  // a small window: the same share of it as at 720
        {1600, 720, 2.0f, 1.26f},   // a phone's page, 800x360 CSS pixels at 2 each
        {844, 390, 3.0f, 0.8125f},  // very dense, few pixels: kept to 1/480 of the shorter side
        {320, 180, 1.0f, 0.375f},   // a tiny window: everything shrinks to fit
        {1280, 720, 0.0f, 1.0f},    // no density known: one pixel a point
        {0, 0, 1.0f, 1.0f / 480.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(pixels_per_unit_for(c.width, c.height, c.density), c.expected, 1e-4f)
            << c.width << "x" << c.height << " at " << c.density;
}

TEST(ScreenUnits, APhonesButtonsAreAThumbWideAndItsStickKeepsUnderHalfTheScreen) {
    // Phones held sideways, 65 to 70 mm across, at their pixel counts and page densities.
    struct Phone {
        int width, height;
        float density;
        float shorter_mm;
    };
    for (const Phone p : {Phone{2400, 1080, 1.0f, 68.0f}, Phone{1600, 720, 2.0f, 68.0f},
                          Phone{1792, 828, 2.0f, 70.0f}, Phone{1280, 720, 1.0f, 65.0f},
                          Phone{1334, 750, 2.0f, 58.0f}}) {
        SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height));
        const float ppu = pixels_per_unit_for(p.width, p.height, p.density);
        const float mm = p.shorter_mm / static_cast<float>(std::min(p.width, p.height));
        EXPECT_GE(110.0f * ppu * mm, 9.0f) << "a level's button under a thumb";
        EXPECT_LE(220.0f * ppu, 0.5f * std::min(p.width, p.height)) << "the stick";
    }
}

}  // namespace
}  // namespace platform

/*
 * Computes pixels per unit, replacing unusable sizes and densities so that the result stays
 * positive and finite.
 */
#include "platform/core/screen_units.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

float pixels_per_unit_for(int screen_width, int screen_height, float density) {
    const float shorter = static_cast<float>(std::max(1, std::min(screen_width, screen_height)));
    const float dense = std::isfinite(density) && density > 0.0f ? density : 1.0f;
    // 1080 by 2400 at density 3 gives max(1.5, 1.89) = 1.89, under the cap of 2.25.
    const float wanted = std::max(shorter / kUnitsAcrossShorterSide, dense * kUnitsPerDensityPixel);
    return std::min(wanted, shorter / kFewestUnitsAcrossShorterSide);
}

}  // namespace platform

#pragma once
// Looking at screenshots the way a player would: colours in regions, what changed between
// two pictures.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/core/gui.hpp"
#include "render/image.hpp"

namespace desktop_testing {

// Bright cyan, as the menus' captions are drawn (anti-aliased edges left out).
inline bool cyan(const render::Image::Pixel& p) { return p.r < 90 && p.g > 190 && p.b > 190; }

template <class Pred>
int count_pixels(const render::Image& img, const platform::Rect& r, Pred pred) {
    int n = 0;
    const int x0 = std::max(0, static_cast<int>(r.left)), y0 = std::max(0, static_cast<int>(r.top));
    const int x1 = std::min(img.width, static_cast<int>(r.left + r.width));
    const int y1 = std::min(img.height, static_cast<int>(r.top + r.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += pred(img.at(x, y)) ? 1 : 0;
    return n;
}

inline platform::Rect whole(const render::Image& img) {
    return {0, 0, static_cast<float>(img.width), static_cast<float>(img.height)};
}

// Distinct colours, coarsely quantised: a blank or single-colour frame has one or two.
inline int colour_count(const render::Image& img) {
    std::set<int> colours;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            const auto p = img.at(x, y);
            colours.insert((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
        }
    return static_cast<int>(colours.size());
}

// The bounding box of the pixels that differ between two pictures of the same size; empty
// (zero width) when none do.
inline platform::Rect changed_region(const render::Image& a, const render::Image& b,
                                     int threshold = 24) {
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    if (x1 < 0) return {};
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
            static_cast<float>(y1 - y0 + 1)};
}

}  // namespace desktop_testing

/*
 * Turns rectangles, round shapes and text into one growing list of coloured quads. Each shape call
 * works out corners, texture coordinates and a mode number, and the quads are appended in call
 * order, so with indices drawn in order a later shape lies over an earlier one. Text is first
 * split into lines, and measuring uses the same split as drawing, so both agree on a block's size.
 * Shapes with no size or no opacity add nothing.
 */
#include "render/ui_batch.hpp"

#include <algorithm>

namespace render {
namespace {
// Starts with one empty line, so empty text still counts as one line and "a\n" gives two. '\r' is
// dropped wherever it stands, so "\r\n" breaks once.
std::vector<std::u32string> split_lines(std::string_view utf8) {
    std::vector<std::u32string> lines(1);
    for (char32_t c : decode_utf8(utf8)) {
        if (c == U'\n')
            lines.emplace_back();
        else if (c != U'\r')
            lines.back().push_back(c);
    }
    return lines;
}

// Moves `at` back by none, half or all of the extent: for 100 and an extent of 40 the result is
// 100, 80 or 60.
float aligned(float at, float extent, Align a) {
    switch (a) {
        case Align::start:
            return at;
        case Align::middle:
            return at - extent * 0.5f;
        case Align::end:
            return at - extent;
    }
    return at;
}
}  // namespace

// Both lists must be emptied together, since the indices are positions in the vertex list.
void UiBatch::clear() {
    vertices_.clear();
    indices_.clear();
}

void UiBatch::quad(glm::vec2 a, glm::vec2 b, glm::vec2 uv_a, glm::vec2 uv_b, glm::vec4 color,
                   glm::vec2 shape, glm::vec4 box, glm::vec4 bottom_color) {
    // Taken before the vertices are added, because the indices count from this quad's first one:
    // the second quad has base 4 and adds 4, 5, 6, 4, 6, 7.
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    // A negative alpha, the default, stands for "no second colour" and leaves the quad in one flat
    // colour.
    const glm::vec4 low = bottom_color.a < 0.0f ? color : bottom_color;
    vertices_.push_back({a, uv_a, color, shape, box});
    vertices_.push_back({{b.x, a.y}, {uv_b.x, uv_a.y}, color, shape, box});
    vertices_.push_back({b, uv_b, low, shape, box});
    vertices_.push_back({{a.x, b.y}, {uv_a.x, uv_b.y}, low, shape, box});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
}

void UiBatch::rect(float left, float top, float width, float height, glm::vec4 color) {
    if (width <= 0.0f || height <= 0.0f || color.a <= 0.0f) return;
    quad({left, top}, {left + width, top + height}, {0, 0}, {0, 0}, color,
         {static_cast<float>(UiMode::solid), 0});
}

void UiBatch::frame(float left, float top, float width, float height, float t, glm::vec4 color) {
    // The top and bottom bars take the full width and the sides fit between them, so a translucent
    // colour does not double up in the corners. With height 20 and t 3 the sides are 14 high.
    rect(left, top, width, t, color);
    rect(left, top + height - t, width, t, color);
    rect(left, top + t, t, height - 2 * t, color);
    rect(left + width - t, top + t, t, height - 2 * t, color);
}

void UiBatch::disc(glm::vec2 c, float r, glm::vec4 color) {
    if (r <= 0.0f || color.a <= 0.0f) return;
    quad(c - glm::vec2(r), c + glm::vec2(r), {-1, -1}, {1, 1}, color,
         {static_cast<float>(UiMode::disc), 0});
}

void UiBatch::rounded(float left, float top, float width, float height, float radius,
                      glm::vec4 top_color, glm::vec4 bottom_color, float border) {
    // One visible colour is enough, so a fade to or from transparent is still drawn.
    if (width <= 0.0f || height <= 0.0f || (top_color.a <= 0.0f && bottom_color.a <= 0.0f)) return;
    const glm::vec2 half{width * 0.5f, height * 0.5f};
    // A corner can't be rounder than half the shorter side: a radius of 50 on a 40 by 20 box
    // becomes 10.
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    // One pixel of room around the edge for its smoothing.
    const glm::vec2 a{left - 1.0f, top - 1.0f}, b{left + width + 1.0f, top + height + 1.0f};
    // The coordinates grow by the same pixel as the corners, which keeps one unit equal to one
    // pixel: a 40 wide box runs from -21 to 21 over 42 pixels.
    quad(a, b, -half - glm::vec2(1.0f), half + glm::vec2(1.0f), top_color,
         {static_cast<float>(UiMode::rounded), 0}, {half.x, half.y, radius, border}, bottom_color);
}

void UiBatch::triangle(glm::vec2 c, float half, Direction to, glm::vec4 color) {
    if (half <= 0.0f || color.a <= 0.0f) return;
    quad(c - glm::vec2(half), c + glm::vec2(half), {-1, -1}, {1, 1}, color,
         {static_cast<float>(UiMode::triangle), static_cast<float>(to)});
}

void UiBatch::ring(glm::vec2 c, float r, float thickness, glm::vec4 color) {
    if (r <= 0.0f || color.a <= 0.0f) return;
    // Radius 10 and thickness 2 give an inner fraction of 0.8; a thickness of the radius or more
    // gives 0, so no hole. The check above keeps r from being zero here.
    quad(c - glm::vec2(r), c + glm::vec2(r), {-1, -1}, {1, 1}, color,
         {static_cast<float>(UiMode::ring), std::clamp(1.0f - thickness / r, 0.0f, 1.0f)});
}

glm::vec2 UiBatch::measure(std::string_view utf8, float pixels) const {
    const auto lines = split_lines(utf8);
    float width = 0.0f;
    for (const auto& l : lines) width = std::max(width, font_->line_width(l, pixels));
    return {width, pixels * static_cast<float>(lines.size())};
}

void UiBatch::text(std::string_view utf8, float x, float y, float pixels, glm::vec4 color,
                   Align horizontal, Align vertical) {
    if (pixels <= 0.0f || color.a <= 0.0f) return;
    const auto lines = split_lines(utf8);
    // Scales the font's own units so that its line height comes out as `pixels`.
    const float s = pixels / font_->line_height();
    float top = aligned(y, pixels * static_cast<float>(lines.size()), vertical);
    const glm::vec2 shape{static_cast<float>(UiMode::glyph), 0};
    for (const auto& line : lines) {
        // Each line is aligned by its own width, so centred lines of different lengths share a
        // middle.
        float pen = aligned(x, font_->line_width(line, pixels), horizontal);
        const float baseline = top + font_->ascent() * s;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Glyph& g = font_->glyph(line[i]);
            // A glyph without width adds no quad but still moves the pen below.
            if (g.width > 0) {
                const glm::vec2 a{pen + g.offset_x * s, baseline + g.offset_y * s};
                const glm::vec2 b = a + glm::vec2(g.width, g.height) * s;
                quad(a, b, {g.atlas_x, g.atlas_y}, {g.atlas_x + g.width, g.atlas_y + g.height},
                     color, shape);
            }
            pen += g.advance * s;
            // Kerning belongs to a pair, so the last character of a line has none.
            if (i + 1 < line.size()) pen += font_->kerning(line[i], line[i + 1]) * s;
        }
        top += pixels;
    }
}

}  // namespace render

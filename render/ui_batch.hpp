#pragma once
// Screen-space shapes and text in one vertex list, drawn with one call: solid rectangles,
// anti-aliased discs and rings, and text from the font atlas.
#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "render/font.hpp"

namespace render {

enum class UiMode : int { solid = 0, glyph = 1, disc = 2, ring = 3, rounded = 4, triangle = 5 };

struct UiVertex {
    glm::vec2 position;  // pixels, origin top-left, y down
    glm::vec2 uv;        // atlas texels for glyphs; -1..1 across discs, rings and triangles;
                         // pixels from the centre across rounded rectangles
    glm::vec4 color;
    glm::vec2 shape;      // mode, and a ring's inner radius as a fraction of its outer one or
                          // a triangle's direction (0 up, 1 right, 2 down, 3 left)
    glm::vec4 box{0.0f};  // rounded rectangles: half width, half height, corner radius, and
                          // the border's thickness (0: filled)
};

enum class Direction { up = 0, right = 1, down = 2, left = 3 };

enum class Align { start, middle, end };

class UiBatch {
  public:
    explicit UiBatch(const Font* font) : font_(font) {}
    void clear();

    void rect(float left, float top, float width, float height, glm::vec4 color);
    void frame(float left, float top, float width, float height, float thickness, glm::vec4 color);
    void disc(glm::vec2 center, float radius, glm::vec4 color);
    void ring(glm::vec2 center, float radius, float thickness, glm::vec4 color);
    // A rounded rectangle shaded from `top` to `bottom` colour; `border` > 0 draws only its
    // outline that thick.
    void rounded(float left, float top, float width, float height, float radius,
                 glm::vec4 top_color, glm::vec4 bottom_color, float border = 0.0f);
    // A triangle filling the square of half size `half` around `center`, pointing `to`.
    void triangle(glm::vec2 center, float half, Direction to, glm::vec4 color);
    // Text with a line height of `pixels`, placed so that the point (x, y) is the block's
    // start, middle or end along each axis. Lines break at '\n'.
    void text(std::string_view utf8, float x, float y, float pixels, glm::vec4 color,
              Align horizontal, Align vertical);
    // Width and height of a text block at a line height of `pixels`.
    glm::vec2 measure(std::string_view utf8, float pixels) const;

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const Font* font() const { return font_; }

  private:
    void quad(glm::vec2 a, glm::vec2 b, glm::vec2 uv_a, glm::vec2 uv_b, glm::vec4 color,
              glm::vec2 shape, glm::vec4 box = glm::vec4(0.0f),
              glm::vec4 bottom_color = glm::vec4(-1.0f));
    const Font* font_;
    std::vector<UiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace render

#pragma once
// Screen-space shapes and text in one vertex list, drawn with one call: solid rectangles,
// anti-aliased discs and rings, and text from the font atlas.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "render/font.hpp"

namespace render {

enum class UiMode : int { solid = 0, glyph = 1, disc = 2, ring = 3 };

struct UiVertex {
    glm::vec2 position;  // pixels, origin top-left, y down
    glm::vec2 uv;        // atlas texels for glyphs; -1..1 across discs and rings
    glm::vec4 color;
    glm::vec2 shape;     // mode, and a ring's inner radius as a fraction of its outer one
};

enum class Align { start, middle, end };

class UiBatch {
public:
    explicit UiBatch(const Font* font) : font_(font) {}
    void clear();

    void rect(float left, float top, float width, float height, glm::vec4 color);
    void frame(float left, float top, float width, float height, float thickness, glm::vec4 color);
    void disc(glm::vec2 center, float radius, glm::vec4 color);
    void ring(glm::vec2 center, float radius, float thickness, glm::vec4 color);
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
              glm::vec2 shape);
    const Font* font_;
    std::vector<UiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace render

#pragma once
// A signed-distance-field font atlas baked from a TrueType file with stb_truetype, so one
// atlas draws crisp text at every size. The bake can be saved and read back as one file (the
// atlas, the glyphs and the kerning), which takes no TrueType work to read: the web build packs
// that instead of the font, so the page's start never waits for a bake.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace render {

struct Glyph {
    // Atlas rectangle in texels.
    int atlas_x = 0, atlas_y = 0, width = 0, height = 0;
    // Offset of the rectangle's top-left corner from the pen on the baseline, and the
    // advance, in baked pixels.
    float offset_x = 0.0f, offset_y = 0.0f, advance = 0.0f;
};

class Font {
  public:
    static constexpr int kAtlasSize = 512;
    static constexpr float kBakePixels = 40.0f;  // line height the atlas is baked at

    // A TrueType file, baked here, or a bake saved by save_baked. Throws std::runtime_error
    // naming the file when it cannot be read or is neither.
    explicit Font(const std::filesystem::path& file);

    // Writes the bake to `file`, for the constructor to read back exactly. Throws
    // std::runtime_error naming the file when it cannot be written.
    void save_baked(const std::filesystem::path& file) const;

    // One byte per texel: 0.5 is the glyph's edge, more is inside.
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    // Codepoints outside the baked set (ASCII and Latin-1) draw as '?'.
    const Glyph& glyph(char32_t codepoint) const;
    float kerning(char32_t left, char32_t right) const;
    // Baked pixels from the top of a line to its baseline, and from line to line.
    float ascent() const { return ascent_; }
    float line_height() const { return line_height_; }
    // Width of one line of text at a line height of `pixels`.
    float line_width(std::u32string_view line, float pixels) const;

  private:
    void bake(const std::vector<unsigned char>& font_data, const std::string& name);
    void read_baked(const std::vector<unsigned char>& data, const std::string& name);

    std::vector<std::uint8_t> atlas_;
    std::map<char32_t, Glyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, float> kerning_;
    float ascent_ = 0.0f;
    float line_height_ = kBakePixels;
};

// UTF-8 to codepoints; a malformed byte becomes U+FFFD.
std::u32string decode_utf8(std::string_view text);

}  // namespace render

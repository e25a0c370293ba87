#include "render/font.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Third-party single-file libraries: their own warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace render {
namespace {

constexpr int kPadding = 5;
constexpr unsigned char kOnEdge = 128;
constexpr float kDistanceScale = 128.0f / kPadding;

std::vector<char32_t> baked_codepoints() {
    std::vector<char32_t> out;
    for (char32_t c = 32; c < 127; ++c) out.push_back(c);
    for (char32_t c = 160; c < 256; ++c) out.push_back(c);
    return out;
}

}  // namespace

Font::Font(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the font file " + file.string());
    file_data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (file_data_.empty() || stbtt_GetFontOffsetForIndex(file_data_.data(), 0) < 0 ||
        !stbtt_InitFont(&info, file_data_.data(),
                        stbtt_GetFontOffsetForIndex(file_data_.data(), 0)))
        throw std::runtime_error("the font file " + file.string() + " is not a TrueType font");

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = kBakePixels / static_cast<float>(ascent - descent);
    ascent_ = static_cast<float>(ascent) * scale;
    line_height_ = static_cast<float>(ascent - descent + gap) * scale;

    atlas_.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    int pen_x = 1, pen_y = 1, row_height = 0;
    const auto codepoints = baked_codepoints();
    for (char32_t cp : codepoints) {
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &advance, &lsb);
        Glyph g;
        g.advance = static_cast<float>(advance) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), kPadding,
                                                   kOnEdge, kDistanceScale, &w, &h, &xoff, &yoff);
        if (sdf) {
            if (pen_x + w + 1 > kAtlasSize) {
                pen_x = 1;
                pen_y += row_height + 1;
                row_height = 0;
            }
            if (pen_y + h + 1 > kAtlasSize) {
                stbtt_FreeSDF(sdf, nullptr);
                throw std::runtime_error("the font atlas is too small for " + file.string());
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    atlas_[static_cast<std::size_t>(pen_y + y) * kAtlasSize + pen_x + x] =
                        sdf[y * w + x];
            stbtt_FreeSDF(sdf, nullptr);
            g.atlas_x = pen_x;
            g.atlas_y = pen_y;
            g.width = w;
            g.height = h;
            g.offset_x = static_cast<float>(xoff);
            g.offset_y = static_cast<float>(yoff);
            pen_x += w + 1;
            row_height = std::max(row_height, h);
        }
        glyphs_[cp] = g;
    }
    for (char32_t a : codepoints)
        for (char32_t b : codepoints) {
            const int k =
                stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b));
            if (k != 0) kerning_[{a, b}] = static_cast<float>(k) * scale;
        }
}

const Glyph& Font::glyph(char32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    if (it == glyphs_.end()) it = glyphs_.find(U'?');
    return it->second;
}

float Font::kerning(char32_t left, char32_t right) const {
    auto it = kerning_.find({left, right});
    return it == kerning_.end() ? 0.0f : it->second;
}

float Font::line_width(std::u32string_view line, float pixels) const {
    float width = 0.0f;
    for (std::size_t i = 0; i < line.size(); ++i) {
        width += glyph(line[i]).advance;
        if (i + 1 < line.size()) width += kerning(line[i], line[i + 1]);
    }
    return width * pixels / line_height_;
}

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

}  // namespace render

/*
 * Turns a font file into one distance-field atlas with glyph and kerning tables, and measures text
 * with them. The constructor loads the whole file and lets its first bytes choose between
 * rasterising with stb_truetype and parsing a saved bake; both paths fill the same members.
 * save_baked writes those members in the order read_baked consumes them, so the two must change
 * together. Stored metrics are in baked pixels, and line_width scales them to the height asked
 * for. decode_utf8 touches no font and yields the codepoints that the lookups take.
 */
#include "render/font.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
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
// Field steps per pixel of distance, 25.6 here: from 128 on the outline the value falls to 0 five
// pixels outside, just where the padding ends.
constexpr float kDistanceScale = 128.0f / kPadding;

// Printable ASCII and Latin-1 without the control ranges: 95 + 96 = 191 codepoints. The range has
// to keep '?', which glyph() falls back to.
std::vector<char32_t> baked_codepoints() {
    std::vector<char32_t> out;
    for (char32_t c = 32; c < 127; ++c) out.push_back(c);
    for (char32_t c = 160; c < 256; ++c) out.push_back(c);
    return out;
}

// The saved bake: the magic, then little-endian 32-bit words: atlas size, bake pixels, ascent,
// line height (floats as their bits), the glyph count and per glyph its codepoint, x, y, width,
// height, offset x, offset y and advance, the kerning count and per pair left, right and
// advance; then the atlas, a byte per texel.
constexpr char kBakedMagic[8] = {'T', 'R', 'C', 'H', 'F', 'N', 'T', '1'};
// Words per record, used to check the file's length before a table is read. They must match the
// number of reads in the loops of read_baked: a glyph is 8 words, so 32 bytes.
constexpr std::size_t kGlyphWords = 8, kKerningWords = 3;

// The size test comes first, so a file shorter than the magic is never compared past its end.
bool starts_with_magic(const std::vector<unsigned char>& data) {
    return data.size() >= sizeof kBakedMagic &&
           std::equal(std::begin(kBakedMagic), std::end(kBakedMagic), data.begin(),
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

// A cursor over a saved bake that throws, naming the file, when the data runs out. It starts just
// past the magic, so starts_with_magic must have accepted the data first; from then on at_ must
// not pass the end, or the subtractions below would wrap. It holds references, so the data and the
// name must outlive it.
class BakedReader {
  public:
    BakedReader(const std::vector<unsigned char>& data, const std::string& name)
        : data_(data), name_(name), at_(sizeof kBakedMagic) {}

    // Puts the lowest byte first whatever the host's byte order: 40 0 0 0 gives 40, and 0 2 0 0
    // gives 512. Widening before the shift keeps the top byte out of an int's sign bit.
    std::uint32_t word() {
        need(4);
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= static_cast<std::uint32_t>(data_[at_ + i]) << (8 * i);
        at_ += 4;
        return w;
    }
    int integer() { return static_cast<int>(word()); }
    // The bits are copied, not converted, so a saved float comes back exactly. NaN and infinity
    // stop here, before they can spread through the metrics.
    float number() {
        const std::uint32_t bits = word();
        float f = 0.0f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f)) fail("holds a number that is not finite");
        return f;
    }
    // Fails unless `count` records of `words` words each are left, before anything is
    // reserved for them.
    void expect_records(std::uint32_t count, std::size_t words) {
        // The product is taken in 64 bits, so a huge count cannot wrap to a small one where size_t
        // is 32 bits.
        if (static_cast<std::uint64_t>(count) * words * 4 > data_.size() - at_)
            fail("is cut short");
    }
    void need(std::size_t bytes) {
        if (data_.size() - at_ < bytes) fail("is cut short");
    }
    std::size_t at() const { return at_; }
    // Does not check the length; call need() for the same bytes first.
    void skip(std::size_t bytes) { at_ += bytes; }
    std::size_t left() const { return data_.size() - at_; }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("the baked font " + name_ + " " + what);
    }

  private:
    const std::vector<unsigned char>& data_;
    const std::string& name_;
    std::size_t at_;
};

std::string codepoint_name(char32_t cp) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

void put_word(std::vector<unsigned char>& out, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(w >> (8 * i)));
}
// Stores the float's bit pattern as a word, the reverse of BakedReader::number.
void put_number(std::vector<unsigned char>& out, float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    put_word(out, bits);
}

}  // namespace

Font::Font(const std::filesystem::path& file) {
    // Opened at its end, so tellg gives the size of the buffer; a failed tellg returns -1 and is
    // clamped to 0.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot open the font file " + file.string());
    // In one read: byte by byte it was a good part of the web page's start.
    std::vector<unsigned char> data(
        static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
        throw std::runtime_error("cannot read the font file " + file.string());
    // An empty file gets this far too, as reading zero bytes succeeds; it has no magic, so bake
    // rejects it.
    if (starts_with_magic(data))
        read_baked(data, file.string());
    else
        bake(data, file.string());
}

// Renders each codepoint's distance field and packs the results in rows from left to right, a new
// row starting below the tallest glyph of the last. It then asks the font for the kerning of every
// pair.
void Font::bake(const std::vector<unsigned char>& font_data, const std::string& name) {
    stbtt_fontinfo info;
    // The empty test must come first, since stb reads the header straight from the pointer without
    // knowing the length.
    if (font_data.empty() || stbtt_GetFontOffsetForIndex(font_data.data(), 0) < 0 ||
        !stbtt_InitFont(&info, font_data.data(), stbtt_GetFontOffsetForIndex(font_data.data(), 0)))
        throw std::runtime_error("the font file " + name + " is not a TrueType font");

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Descent is normally negative, so the difference is the full height from top to bottom. With
    // ascent 800, descent -200 and gap 100 the scale is 40 / 1000 = 0.04, the ascent 32 and the
    // line height 44: the gap comes on top of kBakePixels.
    const float scale = kBakePixels / static_cast<float>(ascent - descent);
    ascent_ = static_cast<float>(ascent) * scale;
    line_height_ = static_cast<float>(ascent - descent + gap) * scale;

    atlas_.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    // Starting at 1 and stepping one texel further than each glyph leaves an empty texel around
    // every rectangle, so filtered sampling does not pick up a neighbour.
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
        // A glyph without an outline, such as the space, gives no bitmap. It keeps an empty
        // rectangle but is still stored below for its advance.
        if (sdf) {
            // A glyph 21 wide still fits at pen_x 490, as 490 + 21 + 1 = 512; one 22 wide starts a
            // new row.
            if (pen_x + w + 1 > kAtlasSize) {
                pen_x = 1;
                pen_y += row_height + 1;
                row_height = 0;
            }
            if (pen_y + h + 1 > kAtlasSize) {
                // The bitmap belongs to stb and has no owner here, so it is freed by hand before
                // the throw.
                stbtt_FreeSDF(sdf, nullptr);
                throw std::runtime_error("the font atlas is too small for " + name);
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
    // Tries all 191 x 191 = 36481 ordered pairs and keeps those that are not zero; kerning()
    // returns 0 for the rest.
    for (char32_t a : codepoints)
        for (char32_t b : codepoints) {
            const int k =
                stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b));
            if (k != 0) kerning_[{a, b}] = static_cast<float>(k) * scale;
        }
}

// Reads the fields in exactly the order save_baked writes them. It runs inside the constructor, so
// a throw midway leaves no half-filled Font behind.
void Font::read_baked(const std::vector<unsigned char>& data, const std::string& name) {
    BakedReader r(data, name);
    const int size = r.integer();
    if (size != kAtlasSize)
        r.fail("was baked for an atlas of " + std::to_string(size) + " texels a side, not " +
               std::to_string(kAtlasSize));
    // An exact comparison works because the float was saved as its bits.
    if (const float pixels = r.number(); pixels != kBakePixels)
        r.fail("was baked at " + std::to_string(pixels) + " pixels a line, not " +
               std::to_string(kBakePixels));
    ascent_ = r.number();
    line_height_ = r.number();
    // line_width divides by this.
    if (!(line_height_ > 0.0f)) r.fail("has a line height that is not above zero");

    const std::uint32_t glyph_count = r.word();
    r.expect_records(glyph_count, kGlyphWords);
    for (std::uint32_t i = 0; i < glyph_count; ++i) {
        const char32_t cp = r.word();
        Glyph g;
        g.atlas_x = r.integer();
        g.atlas_y = r.integer();
        g.width = r.integer();
        g.height = r.integer();
        g.offset_x = r.number();
        g.offset_y = r.number();
        g.advance = r.number();
        // The signs are tested first, so the subtractions cannot overflow as atlas_x + width could
        // with values from a file. A glyph 20 wide may start at 492 at most.
        if (g.width < 0 || g.height < 0 || g.atlas_x < 0 || g.atlas_y < 0 ||
            g.atlas_x > kAtlasSize - g.width || g.atlas_y > kAtlasSize - g.height)
            r.fail("has glyph " + codepoint_name(cp) + " outside its atlas");
        if (!glyphs_.emplace(cp, g).second) r.fail("has glyph " + codepoint_name(cp) + " twice");
    }
    // Every codepoint the font lacks draws as '?'.
    if (!glyphs_.contains(U'?')) r.fail("has no '?' glyph");

    const std::uint32_t kerning_count = r.word();
    r.expect_records(kerning_count, kKerningWords);
    for (std::uint32_t i = 0; i < kerning_count; ++i) {
        // The declarators are evaluated in order, so left is read before right, as they were
        // written.
        const char32_t a = r.word(), b = r.word();
        // A pair listed twice keeps its last value, while a repeated glyph is an error.
        kerning_[{a, b}] = r.number();
    }

    const std::size_t texels = static_cast<std::size_t>(kAtlasSize) * kAtlasSize;
    // Must pass before the iterators below are formed, or they could point past the data.
    r.need(texels);
    atlas_.assign(data.begin() + static_cast<std::ptrdiff_t>(r.at()),
                  data.begin() + static_cast<std::ptrdiff_t>(r.at() + texels));
    r.skip(texels);
    if (r.left() != 0) r.fail("has " + std::to_string(r.left()) + " bytes past its atlas");
}

// Both maps iterate in key order, so the same font gives the same bytes each time.
void Font::save_baked(const std::filesystem::path& file) const {
    std::vector<unsigned char> out(std::begin(kBakedMagic), std::end(kBakedMagic));
    put_word(out, static_cast<std::uint32_t>(kAtlasSize));
    put_number(out, kBakePixels);
    put_number(out, ascent_);
    put_number(out, line_height_);
    put_word(out, static_cast<std::uint32_t>(glyphs_.size()));
    for (const auto& [cp, g] : glyphs_) {
        put_word(out, cp);
        for (int v : {g.atlas_x, g.atlas_y, g.width, g.height})
            put_word(out, static_cast<std::uint32_t>(v));
        for (float v : {g.offset_x, g.offset_y, g.advance}) put_number(out, v);
    }
    put_word(out, static_cast<std::uint32_t>(kerning_.size()));
    for (const auto& [pair, k] : kerning_) {
        put_word(out, pair.first);
        put_word(out, pair.second);
        put_number(out, k);
    }
    out.insert(out.end(), atlas_.begin(), atlas_.end());
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Closing flushes what is still buffered, so the test after it also catches a late write
    // failure, as well as a file that never opened.
    f.close();
    if (!f) throw std::runtime_error("cannot write the baked font " + file.string());
}

// The fallback always finds its entry: bake stores '?' with the other codepoints and read_baked
// refuses a file without it. The reference points into the map, so it is good only as long as the
// Font.
const Glyph& Font::glyph(char32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    if (it == glyphs_.end()) it = glyphs_.find(U'?');
    return it->second;
}

float Font::kerning(char32_t left, char32_t right) const {
    auto it = kerning_.find({left, right});
    return it == kerning_.end() ? 0.0f : it->second;
}

// Adds advances and the kerning between neighbours in baked pixels, then scales once. With a line
// height of 44, a sum of 88 drawn at 22 pixels is 44 wide. An empty line is 0.
float Font::line_width(std::u32string_view line, float pixels) const {
    float width = 0.0f;
    for (std::size_t i = 0; i < line.size(); ++i) {
        width += glyph(line[i]).advance;
        if (i + 1 < line.size()) width += kerning(line[i], line[i + 1]);
    }
    return width * pixels / line_height_;
}

// The lead byte tells how many bytes follow and gives the top bits; each following byte adds six
// more. E2 82 AC starts with 2, becomes 0x82 and ends as U+20AC.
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
            // A continuation byte with no lead before it, or a byte from 0xF8 up, which starts no
            // sequence.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last byte of the sequence is at i + extra and must lie inside the text, or the loop
        // would read past it.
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
            // Skips only the lead byte, so what follows is decoded afresh: E2 41 gives U+FFFD and
            // then 'A', not one lost letter.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

}  // namespace render

/*
 * Checks text from bytes to pixels: UTF-8 decoding, glyph metrics and kerning, the baked font
 * format, and the quads that the overlay puts into a UiBatch. The batch is the common ground of
 * the layout tests: each quad is four vertices in a row, with vertices 0 and 2 at opposite corners
 * and the drawing mode in shape.x. The later tests load the shipped scenes at many screen sizes,
 * step a few frames so that texts and controls settle, build the quads and compare their corners
 * with the screen or with buttons.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "backends/headless/control_driver.hpp"
#include "platform/core/screen_units.hpp"
#include "platform/core/ui_text.hpp"
#include "platform/shell/shell.hpp"
#include "platform/touch/touch_controls.hpp"
#include "render/font.hpp"
#include "render/overlay.hpp"
#include "render/renderer.hpp"
#include "render/ui_batch.hpp"
#include "tests/support/fixture.hpp"

namespace render {
namespace {

using platform::pixels_per_unit_for;

// A screen the overlay lays out for: its size in pixels and its pixels per unit.
struct Screen {
    int width, height;
    // The factor that turns layout units into pixels; at 1 the two are the same.
    float pixels_per_unit;
};

const Font& font() {
    // Made on the first call and shared by the tests of this file, so the font is baked once.
    // Batches hold a pointer to it, which stays valid because a static lives until the program
    // ends.
    static const Font f(kDefaultFontFile);
    return f;
}

TEST(Text, Utf8DecodesAndMalformedBytesBecomeReplacementCharacters) {
    // The two bytes C3 B1 join into one character: the low bits 3 and 0x31 give 3 * 64 + 49 = 241,
    // which is U+00F1.
    EXPECT_EQ(decode_utf8("ca\xc3\xb1on"), U"cañon");
    // The literal is split in two because b is a hexadecimal digit: written together, the escape
    // would take it in as part of the number.
    EXPECT_EQ(decode_utf8("a\xff"
                          "b"),
              U"a\uFFFDb");
    EXPECT_EQ(decode_utf8("\xc3"), U"\uFFFD") << "cut short";
    // E2 announces a three-byte character, but the text ends after two. Each leftover byte becomes
    // its own replacement character, so the result has two and not one.
    EXPECT_EQ(decode_utf8("\xe2\x82"), U"\uFFFD\uFFFD");
}

TEST(Text, TheFontBakesTheLatinLettersAndAMissingFontIsAClearError) {
    EXPECT_GT(font().glyph(U'J').width, 0);
    EXPECT_GT(font().glyph(U'ñ').width, 0);
    // A character that was not baked borrows the glyph of '?', so unknown text still takes up room
    // on its line.
    EXPECT_EQ(font().glyph(U'\u4e2d').advance, font().glyph(U'?').advance);
    // Width scales with the line height.
    const float w = font().line_width(U"Jugar", 40.0f);
    EXPECT_GT(w, 60.0f);
    EXPECT_NEAR(font().line_width(U"Jugar", 80.0f), 2.0f * w, 1e-3f);

    try {
        Font missing("/nonexistent/font.ttf");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttf"), std::string::npos);
    }
    // This file exists and can be read, so the error has to come from its contents, unlike the
    // missing path above.
    testing_support::TempFile junk("not a font", ".ttf");
    EXPECT_THROW(Font bad(junk.path()), std::runtime_error);
}

// The printable characters of ASCII and Latin-1: 95 from 32 to 126 and 96 from 160 to 255, 191 in
// all. The control codes between the two ranges are skipped.
std::vector<char32_t> latin_codepoints() {
    std::vector<char32_t> out;
    for (char32_t c = 32; c < 127; ++c) out.push_back(c);
    for (char32_t c = 160; c < 256; ++c) out.push_back(c);
    return out;
}

std::string file_bytes(const std::string& path) {
    // Opened as binary so that no byte is changed on the way in; the tests below cut and patch the
    // data at exact offsets.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites four bytes with w, lowest byte first: 256 becomes 00 01 00 00. The string must
// already reach at least to at + 4, as nothing is appended.
void put_word(std::string& bytes, std::size_t at, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(w >> (8 * i));
}

TEST(Text, ABakedFontReadsBackAsTheSameAtlasGlyphsAndKerning) {
    // The temporary file starts empty and only supplies a path. The same constructor that reads a
    // TrueType file must then recognise the baked one.
    testing_support::TempFile baked("", ".font");
    font().save_baked(baked.path());
    const Font back(baked.path());
    EXPECT_TRUE(back.atlas() == font().atlas());
    EXPECT_EQ(back.ascent(), font().ascent());
    EXPECT_EQ(back.line_height(), font().line_height());
    int kerned = 0;
    for (char32_t a : latin_codepoints()) {
        const Glyph &x = back.glyph(a), &y = font().glyph(a);
        // Metrics are compared exactly, without a tolerance, because the bake must return the very
        // same values and not merely close ones.
        EXPECT_EQ(
            std::tie(x.atlas_x, x.atlas_y, x.width, x.height, x.offset_x, x.offset_y, x.advance),
            std::tie(y.atlas_x, y.atlas_y, y.width, y.height, y.offset_x, y.offset_y, y.advance))
            << "U+" << std::hex << static_cast<unsigned>(a);
        // All ordered pairs are tried, 191 * 191 = 36481, because kerning depends on which letter
        // comes first.
        for (char32_t b : latin_codepoints()) {
            EXPECT_EQ(back.kerning(a, b), font().kerning(a, b));
            kerned += font().kerning(a, b) != 0.0f;
        }
    }
    // Without this count, two fonts that both answered 0 for every pair would pass the comparison
    // above.
    EXPECT_GT(kerned, 100) << "the font's kerning pairs are in the bake";
    EXPECT_EQ(back.glyph(U'\u4e2d').advance, back.glyph(U'?').advance);

    try {
        font().save_baked("/nonexistent/dir/game.font");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/game.font"), std::string::npos);
    }
}

TEST(Text, ABrokenBakeIsAClearErrorNamingTheFile) {
    testing_support::TempFile baked("", ".font");
    font().save_baked(baked.path());
    const std::string good = file_bytes(baked.path());
    // The layout: 8 bytes of magic, atlas size, bake pixels, ascent, line height, the glyph
    // count at 24, then 32 bytes a glyph in codepoint order from 28 (the first is the space).
    constexpr std::size_t kGlyphs = 28, kGlyph = 32;
    // Records follow codepoint order from the space, 32, so '?', 63, is record 31 and begins at 28
    // + 32 * 31 = 1020. Its first word is the codepoint.
    const std::size_t question = kGlyphs + kGlyph * (U'?' - U' ');
    // One byte a texel: 512 * 512 = 262144. The atlas ends the file, so removing half of this from
    // the end cuts into the atlas and nothing before it.
    const std::size_t atlas_bytes = static_cast<std::size_t>(Font::kAtlasSize) * Font::kAtlasSize;
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
        const char* message;
    };
    // Each case spoils one thing. Cutting to 18 bytes ends inside the ascent at 16, and 28 + 100
    // bytes ends inside the fourth glyph record. The count 0xFFFFFFFF must be found too large for
    // the file, although its product with 32 does not fit in 32 bits. 0x7FC00000 is a NaN in IEEE
    // 754, placed over the ascent.
    const std::vector<Case> cases{
        {"cut in the header", [](std::string& b) { b.resize(18); }, "is cut short"},
        {"cut in the glyphs", [](std::string& b) { b.resize(kGlyphs + 100); }, "is cut short"},
        {"cut in the atlas", [&](std::string& b) { b.resize(b.size() - atlas_bytes / 2); },
         "is cut short"},
        {"bytes past the atlas", [](std::string& b) { b += "xyz"; }, "3 bytes past its atlas"},
        {"another atlas size", [](std::string& b) { put_word(b, 8, 256); },
         "atlas of 256 texels a side, not 512"},
        {"a glyph outside the atlas",
         [&](std::string& b) { put_word(b, question + 4, Font::kAtlasSize - 2); },
         "glyph U+003F outside its atlas"},
        {"a huge glyph count", [](std::string& b) { put_word(b, 24, 0xFFFFFFFFu); },
         "is cut short"},
        {"no '?' to draw what is missing", [&](std::string& b) { put_word(b, question, 0x4E2D); },
         "has no '?' glyph"},
        {"a number that is not a number", [](std::string& b) { put_word(b, 16, 0x7FC00000u); },
         "not finite"},
    };
    for (const Case& c : cases) {
        // Spoiling works on a fresh copy, so the damage of one case never carries over into the
        // next.
        std::string bytes = good;
        c.spoil(bytes);
        testing_support::TempFile spoilt(bytes, ".font");
        try {
            Font f(spoilt.path());
            // Records the failure without leaving the loop, so one accepted file does not hide the
            // cases after it.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(spoilt.path()), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
        }
    }
}

TEST(Text, BlocksAlignOnTheirAnchorPoint) {
    UiBatch batch(&font());
    batch.text("Salir", 300.0f, 200.0f, 40.0f, glm::vec4(1), Align::middle, Align::middle);
    ASSERT_FALSE(batch.vertices().empty());
    // The extremes start far outside the screen, so the first vertex replaces all four.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const auto& v : batch.vertices()) {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
    }
    EXPECT_NEAR((left + right) * 0.5f, 300.0f, 4.0f);
    // The vertical tolerance is wider because the block is centred by its line, while \"Salir\"
    // has tall letters and nothing below the baseline.
    EXPECT_NEAR((top + bottom) * 0.5f, 200.0f, 8.0f);
    EXPECT_LT(bottom - top, 44.0f);
}

// Quads of the overlay whose centres fall inside `r`, by drawing mode.
int quads_inside(const UiBatch& b, const platform::Rect& r, UiMode mode) {
    int n = 0;
    const auto& v = b.vertices();
    // Steps quad by quad. Writing i + 3 < size also copes with an empty batch, where size - 3
    // would wrap round to a huge unsigned number.
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        const glm::vec2 c = (v[i].position + v[i + 2].position) * 0.5f;
        if (static_cast<int>(v[i].shape.x) == static_cast<int>(mode) && r.contains(c.x, c.y)) ++n;
    }
    return n;
}

TEST(Overlay, ButtonsCaptionsTextsAndShownControlsOnly) {
    // A folder of small scenes made for these tests, so the expected controls and counts do not
    // depend on the shipped levels.
    auto e = testing_support::make_engine(testing_support::fixtures_dir() / "render");
    e->open_scene(1);
    e->step_frame();
    UiBatch batch(&font());
    build_overlay(*e, 1280, 720, batch);
    auto* hud = e->find_object("HUD")->get_component<platform::TouchControls>();
    // Looks a control up by name and gives its rectangle in pixels for a 1280x720 screen at one
    // pixel a unit. It asks the control each time, so it stays right after changes to the layer.
    auto rect = [&](const char* name) {
        for (const auto& c : hud->controls())
            if (c->name() == name) return c->screen_rect(1280, 720, 1.0f);
        return platform::Rect{};
    };
    EXPECT_GE(quads_inside(batch, rect("LeftThumbStick"), UiMode::ring), 1);
    EXPECT_GE(quads_inside(batch, rect("LeftThumbStick"), UiMode::disc), 2) << "base and knob";
    EXPECT_GE(quads_inside(batch, rect("ButtonA"), UiMode::disc), 1);
    EXPECT_EQ(quads_inside(batch, rect("RightThumbStick"), UiMode::ring), 0) << "hidden";
    // The level label's glyphs, top left.
    EXPECT_GE(quads_inside(batch, {0, 0, 300, 80}, UiMode::glyph), 7);

    hud->find_button("ButtonA")->set_hidden(true);
    // Emptied before building again, so that the count covers the new layout alone and not the
    // disc drawn while the button was visible.
    batch.clear();
    build_overlay(*e, 1280, 720, batch);
    EXPECT_EQ(quads_inside(batch, rect("ButtonA"), UiMode::disc), 0);

    // On a framebuffer twice the engine's screen, everything doubles.
    batch.clear();
    // The engine's own screen is left as it was and only the target size is doubled, so the
    // expected rectangle is the old one with its four numbers multiplied by 2.
    build_overlay(*e, 2560, 1440, batch);
    const platform::Rect r = rect("LeftThumbStick");
    EXPECT_GE(quads_inside(batch, {r.left * 2, r.top * 2, r.width * 2, r.height * 2}, UiMode::ring),
              1);
}

TEST(Overlay, GuiButtonsGetTheirCaptionInsideInTheContentColour) {
    auto e = testing_support::make_engine(testing_support::fixtures_dir() / "render");
    e->open_scene(0);
    e->step_frame();
    // A fixed count first, because the loop below would check nothing if the list were empty.
    ASSERT_EQ(e->gui().draw_list().size(), 3u);
    UiBatch batch(&font());
    build_overlay(*e, 1280, 720, batch);
    for (const auto& b : e->gui().draw_list()) {
        int glyphs = 0;
        for (std::size_t i = 0; i + 3 < batch.vertices().size(); i += 4) {
            const auto& v = batch.vertices()[i];
            if (static_cast<int>(v.shape.x) != static_cast<int>(UiMode::glyph)) continue;
            const glm::vec2 c = (v.position + batch.vertices()[i + 2].position) * 0.5f;
            // A glyph centred outside is not counted for this button, so a caption that strays
            // shows up as too few glyphs below.
            if (!b.rect.contains(c.x, c.y)) continue;
            ++glyphs;
            EXPECT_EQ(v.color, glm::vec4(0, 1, 1, 1)) << b.caption;
            // Every glyph stays inside its button.
            EXPECT_GE(v.position.x, b.rect.left);
            EXPECT_LE(batch.vertices()[i + 2].position.x, b.rect.left + b.rect.width);
        }
        // Spaces draw no quad, so they are left out. This counts bytes, which equals letters as
        // long as the captions are plain ASCII.
        int letters = 0;
        for (char ch : b.caption) letters += ch != ' ';
        EXPECT_EQ(glyphs, letters) << b.caption;
    }
}

// Every UI text of every shipped scene, as drawn after the scene's first frames, lies wholly
// on the screen at a phone's sizes either way up and at the desktop's: a text pushed past an
// edge is cut off for the player.
// At one pixel a unit, and sized as a window of that size sizes its units.
TEST(Overlay, EveryTextOfEveryShippedSceneLiesWhollyOnScreen) {
    const Screen screens[] = {{640, 480, 1.0f},
                              {1280, 720, 1.0f},
                              {2400, 1080, 1.0f},
                              {1080, 2400, 1.0f},
                              {640, 480, pixels_per_unit_for(640, 480, 1.0f)},
                              {2400, 1080, pixels_per_unit_for(2400, 1080, 1.0f)},
                              {1080, 2400, pixels_per_unit_for(1080, 2400, 1.0f)},
                              {1600, 720, pixels_per_unit_for(1600, 720, 2.0f)},
                              {720, 1600, pixels_per_unit_for(720, 1600, 2.0f)}};
    std::vector<std::filesystem::path> scenes;
    for (const auto& entry :
         std::filesystem::directory_iterator(testing_support::assets_dir() / "scenes"))
        if (entry.path().extension() == ".json") scenes.push_back(entry.path());
    // A directory is listed in no particular order; sorting makes the scenes run in the same order
    // everywhere.
    std::sort(scenes.begin(), scenes.end());
    ASSERT_FALSE(scenes.empty());
    for (const auto& file : scenes) {
        for (const auto& [width, height, unit] : screens) {
            SCOPED_TRACE(file.filename().string() + " at " + std::to_string(width) + "x" +
                         std::to_string(height) + ", " + std::to_string(unit) + " a unit");
            auto e = testing_support::make_engine(testing_support::assets_dir());
            // Set before the scene opens, so that whatever the scene lays out as it starts already
            // sees the final size.
            e->set_screen(width, height, unit);
            e->open_scene_file(file);
            for (int i = 0; i < 3; ++i) e->step_frame();
            for (const platform::Object* o : e->objects()) {
                // Worked out over all components before any text is examined, because the text may
                // stand earlier in the list than the component that marks the object as a label.
                bool label = false;
                for (const auto& c : o->components())
                    label = label || c->type().name == "textnivel";
                for (const auto& c : o->components()) {
                    const auto* t = dynamic_cast<const platform::UiText*>(c.get());
                    if (!t) continue;
                    SCOPED_TRACE("\"" + o->name() + "\": \"" + t->text + "\"");
                    // A label has its text by now; any other text may wait to be shown.
                    if (label) {
                        EXPECT_FALSE(t->text.empty());
                    }
                    UiBatch batch(&font());
                    // Each text goes through build_text into a batch of its own, so its edges can
                    // be measured apart from the rest of the overlay, even while it is waiting to
                    // be shown.
                    build_text(*t, 1.0f, 1.0f, unit, width, height, batch);
                    int letters = 0;
                    for (char32_t ch : decode_utf8(t->text)) letters += ch != U' ' && ch != U'\n';
                    // Four vertices a letter, none for spaces and line breaks: \"Hola 2\" has five
                    // letters and needs 20. This rules out a text that fits on screen only because
                    // some of its letters were dropped.
                    EXPECT_EQ(static_cast<int>(batch.vertices().size()), 4 * letters);
                    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
                    for (const auto& v : batch.vertices()) {
                        left = std::min(left, v.position.x);
                        right = std::max(right, v.position.x);
                        top = std::min(top, v.position.y);
                        bottom = std::max(bottom, v.position.y);
                    }
                    // A text without letters leaves the starting extremes untouched, so there are
                    // no edges to compare.
                    if (batch.vertices().empty()) continue;
                    EXPECT_GE(left, 0.0f);
                    EXPECT_LE(right, static_cast<float>(width));
                    EXPECT_GE(top, 0.0f);
                    EXPECT_LE(bottom, static_cast<float>(height));
                }
            }
        }
    }
}

// The menus' texts at the top (the titles) keep clear of the shell's corner button, also on a
// phone held upright where the title would run under "Controles"; on the desktop's 1280 x 720
// they stay where the scene puts them.
TEST(Overlay, TheMenusTitlesKeepClearOfTheCornerButtons) {
    const Screen screens[] = {{1280, 720, 1.0f},
                              {2400, 1080, pixels_per_unit_for(2400, 1080, 1.0f)},
                              {1080, 2400, pixels_per_unit_for(1080, 2400, 1.0f)},
                              {720, 1600, pixels_per_unit_for(720, 1600, 2.0f)},
                              {720, 1600, 1.0f}};
    // Turns the glyph quads back into rectangles: vertex 0 is the left top corner, and vertex 2
    // less vertex 0 gives width and height.
    const auto glyph_boxes = [](const UiBatch& batch) {
        std::vector<platform::Rect> out;
        const auto& v = batch.vertices();
        for (std::size_t i = 0; i + 3 < v.size(); i += 4)
            if (static_cast<int>(v[i].shape.x) == static_cast<int>(UiMode::glyph))
                out.push_back({v[i].position.x, v[i].position.y,
                               v[i + 2].position.x - v[i].position.x,
                               v[i + 2].position.y - v[i].position.y});
        return out;
    };
    // The comparisons are strict, so rectangles that only touch do not overlap: one spanning 0 to
    // 10 and one starting at 10 are clear of each other.
    const auto overlap = [](const platform::Rect& a, const platform::Rect& b) {
        return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
               b.top < a.top + a.height;
    };
    for (const auto& [width, height, unit] : screens) {
        for (int scene : {0, 1, 8}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at " +
                         std::to_string(unit) + ", scene " + std::to_string(scene));
            auto e = testing_support::make_engine(testing_support::assets_dir());
            e->set_screen(width, height, unit);
            e->open_scene(scene);
            for (int i = 0; i < 3; ++i) e->step_frame();
            platform::shell::Shell shell;
            std::vector<platform::Rect> corners;
            // Each call may return no button, depending on the scene, and then there is nothing to
            // keep clear of.
            for (const auto& r : {shell.settings_button(*e), shell.pause_button(*e)})
                if (r) corners.push_back(*r);
            // The same engine state is laid out twice, once with the shell and once without, so
            // any difference between the glyphs is due to the shell alone.
            UiBatch with(&font()), without(&font());
            build_overlay(*e, width, height, with, nullptr, nullptr, &shell);
            build_overlay(*e, width, height, without);
            const auto glyphs = glyph_boxes(with);
            // Guards the loops below, which would pass without checking anything if no glyph had
            // been drawn.
            ASSERT_FALSE(glyphs.empty());
            for (const auto& g : glyphs)
                for (const auto& c : corners)
                    EXPECT_FALSE(overlap(g, c)) << g.left << ", " << g.top;
            // Where nothing is in the way, the shell changes nothing.
            if (width == 1280) {
                // Rectangles are compared exactly and in drawing order. At the other sizes the
                // titles may be moved, so there the two layouts are allowed to differ.
                EXPECT_EQ(glyphs, glyph_boxes(without));
            }
        }
    }
}

// Every control of every shipped scene, shown, with its stick pushed to full travel every
// way, is drawn wholly on screen, at the desktop's sizes and at a phone's either way up and
// at its density.
TEST(Overlay, EveryControlOfEveryShippedSceneStaysOnScreenKnobsAtFullTravelIncluded) {
    const Screen screens[] = {{640, 480, 1.0f},
                              {1280, 720, 1.0f},
                              {2400, 1080, 1.0f},
                              {1080, 2400, 1.0f},
                              {2400, 1080, 2.75f},
                              {1080, 2400, 2.75f},
                              // As the window and the page size them for a thumb.
                              {2400, 1080, pixels_per_unit_for(2400, 1080, 1.0f)},
                              {1080, 2400, pixels_per_unit_for(1080, 2400, 1.0f)},
                              {1600, 720, pixels_per_unit_for(1600, 720, 2.0f)},
                              {720, 1600, pixels_per_unit_for(720, 1600, 2.0f)},
                              {640, 480, pixels_per_unit_for(640, 480, 2.0f)}};
    // A diagonal push of (0.7071, 0.7071) has length 1, the same as a straight one, so all eight
    // directions ask for exactly full travel.
    const float d = std::sqrt(0.5f);
    const glm::vec2 pushes[] = {{-1, 0}, {1, 0},  {0, 1},  {0, -1},
                                {d, d},  {-d, d}, {d, -d}, {-d, -d}};
    int controls_seen = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(testing_support::assets_dir() / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        for (const Screen& screen : screens) {
            SCOPED_TRACE(entry.path().filename().string() + " at " + std::to_string(screen.width) +
                         "x" + std::to_string(screen.height) + ", " +
                         std::to_string(screen.pixels_per_unit) + " pixels a unit");
            auto e = testing_support::make_engine(testing_support::assets_dir());
            e->set_screen(screen.width, screen.height, screen.pixels_per_unit);
            e->open_scene_file(entry.path());
            const auto layers = e->find_components<platform::TouchControls>();
            if (layers.empty()) continue;
            std::vector<std::string> sticks;
            for (const auto* layer : layers)
                for (const auto& c : layer->controls()) {
                    // Controls that the scene hides or disables are switched on as well, since the
                    // game may show them later and they must fit then too.
                    c->set_hidden(false);
                    c->set_user_interaction(true);
                    // Counts a control again at each screen size. Only whether the total is above
                    // zero matters, as proof that the test had something to check.
                    ++controls_seen;
                    if (c->kind() == platform::ControlKind::thumbstick) sticks.push_back(c->name());
                }
            for (const glm::vec2 push : pushes) {
                SCOPED_TRACE("pushed " + std::to_string(push.x) + ", " + std::to_string(push.y));
                headless::ControlDriver driver;
                for (const auto& name : sticks)
                    ASSERT_EQ(driver.hold_stick(*e, name, push.x, push.y), "");
                // The sticks are held first and the frame is run afterwards, so the controls take
                // in the push before the overlay reads where the knobs are.
                e->step_frame();
                UiBatch batch(&font());
                build_overlay(*e, screen.width, screen.height, batch);
                const auto& v = batch.vertices();
                for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
                    const int mode = static_cast<int>(v[i].shape.x);
                    // Only discs and rings are checked, the shapes that the sticks and buttons are
                    // drawn with; glyphs have their own tests above.
                    if (mode != static_cast<int>(UiMode::disc) &&
                        mode != static_cast<int>(UiMode::ring))
                        continue;
                    // A disc's quad is the disc's own square: inside means the whole disc is
                    // (to a thousandth of a pixel: a knob may touch the edge).
                    constexpr float kSlack = 1e-3f;
                    EXPECT_GE(v[i].position.x, -kSlack);
                    EXPECT_GE(v[i].position.y, -kSlack);
                    EXPECT_LE(v[i + 2].position.x, screen.width + kSlack);
                    EXPECT_LE(v[i + 2].position.y, screen.height + kSlack);
                }
                // Letting go and running one more frame ends this push before the next direction
                // begins, so each one starts from released sticks.
                for (const auto& name : sticks) driver.release_stick(*e, name);
                e->step_frame();
            }
        }
    }
    EXPECT_GT(controls_seen, 0) << "the levels have controls";
}

}  // namespace
}  // namespace render

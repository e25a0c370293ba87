// Fixed frames of every shipped scene, drawn off screen at a laptop's 1280x720 and a
// phone's 2400x1080 and compared with the committed pictures under references/. After a
// change to the look (or to a scene), `bash scripts/references.sh` writes them anew and
// a contact sheet of them all for a person to look at.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "backends/sdl/window.hpp"
#include "platform/core/screen_units.hpp"
#include "render/gl.hpp"
#include "render/renderer.hpp"
#include "tests/backends/sdl/window_suite.hpp"
#include "tests/support/fixture.hpp"

namespace render {
namespace {

namespace fs = std::filesystem;

constexpr int kFrame = 45;          // logic frames run before the picture
constexpr int kTolerance = 8;       // out of 255, per channel
constexpr double kMostOff = 0.001;  // of the pixels

struct Size {
    int width, height;
    int shrink = 1;  // references are kept this many times smaller, to stay small
};
constexpr Size kSizes[] = {{1280, 720, 5}, {2400, 1080, 8}};

fs::path references_dir() {
    return fs::path(TRINCHERA_TEST_FIXTURES).parent_path() / "render" / "references";
}
bool writing() {
    const char* w = std::getenv("TRINCHERA_WRITE_REFERENCES");
    return w && *w && std::string(w) != "0";
}

// A box filter: each pixel the mean of a block of kShrink x kShrink.
Image shrink(const Image& big, int kShrink) {
    Image small{big.width / kShrink, big.height / kShrink, {}};
    small.rgba.resize(static_cast<std::size_t>(small.width) * small.height * 4);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < kShrink; ++dy)
                    for (int dx = 0; dx < kShrink; ++dx)
                        sum += big.rgba[(static_cast<std::size_t>(y * kShrink + dy) * big.width +
                                         x * kShrink + dx) *
                                            4 +
                                        c];
                small.rgba[(static_cast<std::size_t>(y) * small.width + x) * 4 + c] =
                    static_cast<std::uint8_t>(sum / (kShrink * kShrink));
            }
    return small;
}

// The share of pixels off by more than the tolerance in any channel.
double off_share(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    std::size_t off = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > kTolerance) {
                ++off;
                break;
            }
    return static_cast<double>(off) / (a.rgba.size() / 4);
}

// Pictures laid out in rows of `columns`, in the order given.
Image contact_sheet(const std::vector<Image>& images, int columns) {
    int cell_w = 0, cell_h = 0;
    for (const Image& i : images) {
        cell_w = std::max(cell_w, i.width);
        cell_h = std::max(cell_h, i.height);
    }
    const int rows = (static_cast<int>(images.size()) + columns - 1) / columns;
    Image sheet{cell_w * columns + 4 * (columns + 1), cell_h * rows + 4 * (rows + 1), {}};
    sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 40);
    for (std::size_t n = 0; n < images.size(); ++n) {
        const int ox = 4 + (static_cast<int>(n) % columns) * (cell_w + 4),
                  oy = 4 + (static_cast<int>(n) / columns) * (cell_h + 4);
        const Image& i = images[n];
        for (int y = 0; y < i.height; ++y)
            std::copy_n(
                i.rgba.begin() + static_cast<std::ptrdiff_t>(y) * i.width * 4, i.width * 4,
                sheet.rgba.begin() + (static_cast<std::ptrdiff_t>(oy + y) * sheet.width + ox) * 4);
    }
    return sheet;
}

class References : public desktop_testing::WindowSuite<References> {
  public:
    static sdl::WindowOptions window_options() { return {320, 180, false, "Trinchera references"}; }

  protected:
    // The engine's frame drawn into an off-screen framebuffer of `s`.
    Image draw(platform::Engine& engine, Size s) {
        GLuint fbo = 0, color = 0, depth = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, s.width, s.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, s.width, s.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        renderer->render(engine, s.width, s.height);
        Image image = renderer->read_pixels();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
        glDeleteFramebuffers(1, &fbo);
        return image;
    }
};

TEST_F(References, EveryShippedSceneLooksAsItsPicture) {
    const bool write = writing();
    if (write) fs::create_directories(references_dir());
    std::vector<Image> sheet;
    int scenes = 0;
    for (int index = 0;; ++index) {
        auto e = testing_support::make_engine(testing_support::assets_dir());
        const auto file = e->scene_file(index);
        if (!file) break;
        ++scenes;
        for (const Size s : kSizes) {
            // The game sees the screen it is drawn on, its controls sized as a window of that
            // size sizes them; every frame depends on logic frames only.
            e->set_screen(s.width, s.height,
                          platform::pixels_per_unit_for(s.width, s.height, 1.0f));
            e->open_scene(index);
            for (int f = 0; f < kFrame; ++f) e->step_frame();
            const Image picture = shrink(draw(*e, s), s.shrink);
            const fs::path reference =
                references_dir() / (file->stem().string() + "-" + std::to_string(s.width) + "x" +
                                    std::to_string(s.height) + ".png");
            sheet.push_back(picture);
            if (write) {
                save_png(picture, reference);
                continue;
            }
            ASSERT_TRUE(fs::exists(reference))
                << reference << " is missing: bash scripts/references.sh writes it";
            const double off = off_share(picture, load_png(reference));
            if (off > kMostOff)
                save_png(picture, testing::TempDir() + reference.filename().string());
            EXPECT_LE(off, kMostOff) << reference.filename()
                                     << " differs (the frame drawn now is in " << testing::TempDir()
                                     << "); after a change to the look, bash scripts/references.sh "
                                        "writes the references anew";
        }
    }
    EXPECT_GE(scenes, 9);
    if (write) {
        const fs::path out =
            fs::path(TRINCHERA_BINARY).parent_path() / "references-contact-sheet.png";
        save_png(contact_sheet(sheet, 2), out);
        std::printf("contact sheet: %s\n", out.string().c_str());
    }
}

TEST_F(References, ALevelFrameStaysWithinThirtyDrawCalls) {
    auto e = testing_support::make_engine(testing_support::assets_dir());
    e->open_scene(2);
    for (int f = 0; f < kFrame; ++f) e->step_frame();
    draw(*e, {1280, 720});
    EXPECT_LE(renderer->stats().draw_calls, 30);
    EXPECT_GT(renderer->stats().instances, 500) << "a level is a busy scene";
}

// Two references told apart only by the tolerance: a few pixels off pass, a patch fails.
TEST(ReferenceCompare, AFewPixelsOffPassAndAPatchFails) {
    Image a{200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 100)};
    Image b = a;
    for (int i = 0; i < 15; ++i)
        b.rgba[static_cast<std::size_t>(i) * 400] = 200;  // 15 pixels of 20000
    EXPECT_LE(off_share(a, b), kMostOff);
    for (std::size_t i = 0; i < 4 * 400; i += 4) b.rgba[i + 1] = 100 + kTolerance + 1;
    EXPECT_GT(off_share(a, b), kMostOff);
    for (std::size_t i = 0; i < b.rgba.size(); i += 4)
        b.rgba[i + 1] = 100 + kTolerance;  // within the tolerance
    EXPECT_LE(off_share(a, b), kMostOff);
    EXPECT_EQ(off_share(a, Image{100, 100, std::vector<std::uint8_t>(100 * 100 * 4, 100)}), 1.0)
        << "another size";
}

}  // namespace
}  // namespace render

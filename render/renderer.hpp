#pragma once
// The OpenGL ES 3.0 renderer shared by the desktop and the web builds. It reads the engine's
// objects, GUI and touch controls and draws one frame; no GL type shows outside render/.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "render/image.hpp"

namespace platform::shell {
class Shell;
}

namespace render {

inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct FrameStats {
    int draw_calls = 0;
    int instances = 0;  // primitive instances in the scene pass
    int sprites = 0;    // glow, trail and particle sprites
    int shadows = 0;
    int ui_vertices = 0;
};

class Renderer {
  public:
    // Told the name of each step of the construction as it ends ("font", "shaders", ...), so
    // a start-up can be timed step by step.
    using StepObserver = std::function<void(const char* step)>;

    // Needs a current OpenGL ES 3.0 (or WebGL2) context. Throws std::runtime_error when the
    // font cannot be read. The shaders build meanwhile, until the first render, which throws
    // std::runtime_error when one does not build.
    explicit Renderer(const std::filesystem::path& font_file = kDefaultFontFile,
                      const StepObserver& after_step = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the engine's current state into the bound framebuffer of `width` x `height` pixels.
    void render(platform::Engine& engine, int width, int height);
    // The pause and the menus' focus, drawn over the game (none: not drawn). It must outlive
    // its registration.
    void set_shell(const platform::shell::Shell* shell);
    // What the latest frame took.
    const FrameStats& stats() const;
    // The latest frame, read back from the framebuffer (call before presenting it).
    Image read_pixels() const;
    // Draws trigger volumes too (a debug view; the game never shows them).
    void set_show_triggers(bool show);
    // Problems in the scene's draw data found since the last call, each reported once.
    std::vector<std::string> take_warnings();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render

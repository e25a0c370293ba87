#pragma once
// The browser game: the engine, the renderer on a WebGL2 canvas, and the page's touch, mouse
// and keyboard, run on the browser's animation frames with fixed-length logic frames through
// the same accumulator as the desktop loop.
//
// A page cannot quit itself: when the game asks to quit ("Salir", Escape in a menu) it starts
// afresh at the start screen, as a relaunch would. While the page is hidden the game pauses
// and every control is released; after a lost WebGL context the renderer is built again.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "audio/director.hpp"
#include "audio/openal_output.hpp"
#include "backends/sdl/frame_clock.hpp"
#include "backends/web/frame_pacer.hpp"
#include "backends/web/web_input.hpp"
#include "platform/core/device_prefs.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/registry.hpp"
#include "platform/setup/game.hpp"
#include "platform/shell/shell.hpp"
#include "render/renderer.hpp"

namespace web {

struct WebOptions {
    std::filesystem::path assets_dir = "/assets";  // packed into the build
    std::filesystem::path font_file = "/fonts/game.ttf";
    std::string canvas = "#canvas";  // CSS selector of the page's canvas
    float max_pixel_ratio = 2.0f;    // framebuffer pixels per CSS pixel, at most
};

class WebGame {
  public:
    // Creates the WebGL2 context, the renderer and the game at its start screen. Throws
    // std::runtime_error when there is no WebGL2 or a scene or the font cannot be read.
    WebGame(const platform::Game& game, WebOptions options);
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // Registers the page's event handlers and runs the game on every animation frame.
    void start();

    // One animation frame at `now_ms` (the page's clock): logic frames, then a picture.
    // Returns false once the game has stopped on an error.
    bool animation_frame(double now_ms);

    // What a page or a test may read: frame counts, scene, state hash, the screen, the GUI
    // buttons and touch controls (in CSS pixels), where the first object of that name stands
    // and how many there are.
    std::string state_json(const std::string& object_name) const;

    // Event handlers, called by the page's callbacks.
    void on_touch(int phase, long identifier, double css_x, double css_y);
    void on_mouse(int phase, double css_x, double css_y);
    bool on_key(const std::string& code, const std::string& key, bool down, bool repeat,
                bool shift = false);
    void on_resize();
    void on_visibility(bool hidden);
    void on_blur();
    void on_context_lost();
    void on_context_restored();

  private:
    class Feeder;
    void new_game();
    void start_sound();
    void sync_screen();
    float css_to_pixels() const;
    // Pixels per unit for the engine on this screen.
    float pixels_per_unit() const;

    const platform::Game& game_;
    WebOptions options_;
    platform::ComponentRegistry registry_;
    std::unique_ptr<platform::Engine> engine_;
    platform::shell::Shell shell_;
    std::function<int()> haptics_;  // the game's vibration cues
    WebInput input_;
    std::unique_ptr<render::Renderer> renderer_;
    // Sound outlives the games: the page's audio starts once, on its first touch or key.
    platform::DevicePrefs prefs_;
    std::unique_ptr<audio::AudioDirector> sound_;
    std::unique_ptr<audio::OpenAlOutput> speaker_;
    long context_ = 0;
    bool context_lost_ = false;
    FramePacer clock_;
    std::optional<double> last_ms_;
    bool paused_ = false;
    bool stopped_ = false;
    bool first_frame_ = true;
    unsigned long long logic_frames_ = 0;  // over every game since the page opened
    unsigned long long rendered_ = 0;
    unsigned long long games_ = 0;
    std::uint64_t scene_generation_ = 0;
    std::uint64_t scene_first_frame_ = 1;  // the engine's frame in which the scene began
    int pixel_width_ = 1, pixel_height_ = 1;
    double css_width_ = 1.0, css_height_ = 1.0;
    float pixel_ratio_ = 1.0f;
};

}  // namespace web

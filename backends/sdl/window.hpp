#pragma once
// The desktop window with its OpenGL ES 3.0 context.
#include <memory>
#include <string>

struct SDL_Window;

namespace sdl {

struct WindowOptions {
    int width = 1280;  // in the desktop's points
    int height = 720;
    bool fullscreen = false;
    std::string title = "Trinchera";
};

// Window and framebuffer sizes: SDL's events come in window points, the game's screen is in
// framebuffer pixels (more than the points on a high-density display).
struct ScreenMetrics {
    int window_width = 1, window_height = 1;
    int pixel_width = 1, pixel_height = 1;
    float pixels_per_point() const {
        return window_width > 0 ? static_cast<float>(pixel_width) / window_width : 1.0f;
    }
};

class Window {
  public:
    // Needs SDL's video subsystem. Throws std::runtime_error with SDL's reason.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    ScreenMetrics metrics() const;
    bool fullscreen() const;
    void set_fullscreen(bool on);
    bool vsync() const { return vsync_; }
    void present();

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
};

}  // namespace sdl

/*
 * Owns the SDL window and its OpenGL ES 3.0 context, from creation to release. The context
 * attributes are set first because SDL applies them when it creates the window and context.
 * Failure of either throws, so a constructed Window has both.
 */
#include "backends/sdl/window.hpp"

#include <SDL2/SDL.h>

#include <stdexcept>

namespace sdl {

Window::Window(const WindowOptions& options) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        // The error text is copied before another SDL call can replace it. The window is destroyed
        // by hand, as a constructor that throws never runs its destructor.
        const std::string reason = SDL_GetError();
        SDL_DestroyWindow(window_);
        throw std::runtime_error("cannot create an OpenGL ES 3.0 context: " + reason);
    }
    // Adaptive vsync where the driver has it, else plain vsync.
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

ScreenMetrics Window::metrics() const {
    ScreenMetrics m;
    SDL_GetWindowSize(window_, &m.window_width, &m.window_height);
    // On a high-density screen this can exceed the window size.
    SDL_GL_GetDrawableSize(window_, &m.pixel_width, &m.pixel_height);
    if (m.pixel_width <= 0 || m.pixel_height <= 0) {
        m.pixel_width = m.window_width;
        m.pixel_height = m.window_height;
    }
    return m;
}

bool Window::fullscreen() const {
    // The desktop flag includes the plain fullscreen bit, so either mode counts.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::set_fullscreen(bool on) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::present() { SDL_GL_SwapWindow(window_); }

}  // namespace sdl

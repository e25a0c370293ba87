/*
 * Runs the game in a window against real time. Each pass of run polls SDL's events, asks the
 * FrameClock how many logic frames are due, runs them and draws once if the window can be seen.
 * Events go to the input as they are polled, while held controls are read later, when the engine
 * calls the Feeder during a logic frame. One Shell is shared with the input and the renderer, and
 * its paused state stops the logic frames but not the drawing.
 */
#include "backends/sdl/desktop_loop.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

#include "backends/sdl/frame_clock.hpp"
#include "platform/core/screen_units.hpp"
#include "platform/setup/game.hpp"

namespace sdl {

// Engine systems live as long as the engine; this one forgets the loop when the loop ends.
class DesktopLoop::Feeder : public platform::System {
  public:
    explicit Feeder(DesktopLoop* loop) : loop_(loop) {}
    void feed_input(platform::Engine&) override {
        if (loop_) loop_->feed_input();
    }
    DesktopLoop* loop_;
};

DesktopLoop::DesktopLoop(platform::Engine& engine, Window& window, render::Renderer& renderer)
    : engine_(engine), window_(window), renderer_(renderer) {
    input_.set_shell(&shell_);
    renderer_.set_shell(&shell_);
    auto feeder = std::make_unique<Feeder>(this);
    // Taken before the move, which leaves the unique_ptr empty.
    feeder_ = feeder.get();
    engine_.add_system(std::move(feeder));
}

DesktopLoop::~DesktopLoop() {
    // The feeder belongs to the engine, so the engine must still exist here, and so must the
    // renderer.
    feeder_->loop_ = nullptr;
    renderer_.set_shell(nullptr);
}

void DesktopLoop::feed_input() {
    if (player_)
        player_->before_input(engine_, player_driver_, frame_);
    else
        input_.drive_controls(engine_);
}

void DesktopLoop::sync_screen() {
    screen_ = window_.metrics();
    // The controls sized for the screen the window is (see screen_units.hpp); the window's
    // own density counts as the page's does.
    const float units = platform::pixels_per_unit_for(screen_.pixel_width, screen_.pixel_height,
                                                      screen_.pixels_per_point());
    // The engine is told only when a value differs, so calling this again for the same screen has
    // no effect on it.
    if (screen_.pixel_width != engine_.screen_width() ||
        screen_.pixel_height != engine_.screen_height() || units != engine_.pixels_per_unit())
        engine_.set_screen(screen_.pixel_width, screen_.pixel_height, units);
}

void DesktopLoop::render_frame(LoopResult& result, std::ostream& warnings) {
    const Uint64 start = SDL_GetPerformanceCounter();
    renderer_.render(engine_, screen_.pixel_width, screen_.pixel_height);
    result.render_seconds += static_cast<double>(SDL_GetPerformanceCounter() - start) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
    result.max_draw_calls = std::max(result.max_draw_calls, renderer_.stats().draw_calls);
    ++result.rendered;
    for (const auto& w : renderer_.take_warnings()) warnings << "trinchera: " << w << "\n";
}

LoopResult DesktopLoop::run(const LoopOptions& options, std::ostream& warnings) {
    LoopResult result;
    sync_screen();
    FrameClock clock(engine_.frame_seconds(), options.max_frames_per_render);
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 began = SDL_GetPerformanceCounter();
    Uint64 previous = began;
    bool running = true;
    bool first = true;
    while (running) {
        WindowRequests requests;
        SDL_Event event;
        while (SDL_PollEvent(&event)) input_.handle(event, engine_, screen_, requests);
        if (requests.toggle_fullscreen) window_.set_fullscreen(!window_.fullscreen());
        // A fullscreen switch is checked at once, without waiting for SDL's resize event.
        if (requests.resized || requests.toggle_fullscreen) {
            const ScreenMetrics now = window_.metrics();
            if (now.pixel_width != screen_.pixel_width ||
                now.pixel_height != screen_.pixel_height) {
                // Pointer positions are in pixels of the old size, so held ones are dropped. This
                // must come before sync_screen, which overwrites the size compared above.
                input_.release_all(engine_);
                // release_all resets only the input's own driver; the player's is kept here and
                // would still believe it holds its controls.
                player_driver_ = headless::ControlDriver();
            }
            sync_screen();
        }
        if (requests.close) {
            result.closed = true;
            running = false;
        }

        const Uint64 now = SDL_GetPerformanceCounter();
        // With 1/60 s frames and a cap of 4, a 110 ms stall has 6 frames due: 4 run, and of the 43
        // ms left only the 10 ms part frame is kept.
        const double elapsed = static_cast<double>(now - previous) / frequency;
        previous = now;
        // The first frame runs at once, so a run of N frames never waits for the clock to start.
        int steps = !running ? 0 : first ? 1 : clock.advance(elapsed);
        first = false;
        // Paused: no logic frame, and no backlog of them for the resume.
        if (shell_.paused())
            steps = 0, clock = FrameClock(engine_.frame_seconds(), options.max_frames_per_render);
        for (int i = 0; i < steps && running; ++i) {
            if (options.frames && result.frames >= *options.frames) break;
            // Set before the logic frame, because feed_input passes it to the player from inside
            // that call.
            frame_ = result.frames + 1;
            const bool playing = platform::run_logic_frame(engine_);
            if (observer_) observer_->after_frame(engine_);
            ++result.frames;
            // The cue is asked after every logic frame, even with vibration switched off; the
            // switch only decides whether the pads buzz.
            if (const int ms = haptic_cue_ ? haptic_cue_() : 0; ms > 0 && shell_.vibration())
                input_.rumble(ms);
            if (!playing || (player_ && player_->finished())) {
                result.quit = engine_.quit_requested();
                running = false;
            }
        }
        if (options.frames && result.frames >= *options.frames) running = false;
        // Counts the frame about to be drawn below: with renders = 1 the first pass stops the loop
        // and still draws its one frame.
        if (options.renders && result.rendered + 1 >= *options.renders) running = false;

        const Uint32 flags = SDL_GetWindowFlags(window_.handle());
        const bool visible = !(flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
        // The last pass draws even when the window is hidden, so a screenshot has a picture to
        // save.
        if (visible || !running) {
            render_frame(result, warnings);
            // Read before present, since a swap leaves the back buffer's contents undefined.
            if (!running && !options.screenshot.empty())
                render::save_png(renderer_.read_pixels(), options.screenshot);
            window_.present();
        } else {
            // Nothing is presented here, so no vsync wait slows the loop; the delay keeps it from
            // spinning.
            SDL_Delay(10);
        }
    }
    result.pauses = shell_.pauses();
    result.paused = shell_.paused();
    result.seconds = static_cast<double>(SDL_GetPerformanceCounter() - began) / frequency;
    return result;
}

}  // namespace sdl

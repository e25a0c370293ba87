#pragma once
// The windowed frame loop: SDL events into the engine, fixed 60 Hz logic frames through an
// accumulator (a few at most per rendered frame), then one rendered frame, until the game
// quits, the window closes or the frame budget is spent.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "backends/headless/runner.hpp"
#include "backends/sdl/input.hpp"
#include "backends/sdl/window.hpp"
#include "platform/core/engine.hpp"
#include "render/renderer.hpp"

namespace sdl {

struct LoopOptions {
    std::optional<std::uint64_t> frames;  // logic frames to run, else until the game quits
    std::filesystem::path screenshot;     // PNG of the last frame, when set
    int max_frames_per_render = 4;
    std::optional<std::uint64_t> renders;  // frames to draw at most (a paused game draws on)
};

struct LoopResult {
    std::uint64_t frames = 0;    // logic frames run
    std::uint64_t rendered = 0;  // frames drawn
    bool quit = false;           // the game asked to quit
    bool closed = false;         // the window was closed
    int max_draw_calls = 0;
    double render_seconds = 0.0;  // real time spent drawing, in total
    double seconds = 0.0;         // real time the loop ran
    std::uint64_t pauses = 0;     // times the game paused
    bool paused = false;          // paused when the loop ended
};

class DesktopLoop {
  public:
    DesktopLoop(platform::Engine& engine, Window& window, render::Renderer& renderer);
    ~DesktopLoop();
    DesktopLoop(const DesktopLoop&) = delete;
    DesktopLoop& operator=(const DesktopLoop&) = delete;
    // With a player (the autoplay) the keyboard and gamepads leave the controls alone.
    void set_player(headless::Player* player) { player_ = player; }
    // Told after each logic frame (the sound); it must outlive the run.
    void set_frame_observer(platform::FrameObserver* observer) { observer_ = observer; }
    platform::shell::Shell& shell() { return shell_; }
    // After each logic frame: milliseconds to vibrate for (0: none); the gamepads buzz when the
    // player's vibration switch is on.
    void set_haptics(std::function<int()> cue) { haptic_cue_ = std::move(cue); }
    // Writes warnings about the scene's draw data (once each) to `warnings`.
    LoopResult run(const LoopOptions& options, std::ostream& warnings);

    // The engine's input step, after a requested scene load has taken effect, so the devices
    // and the player always meet the scene they act on.
    void feed_input();

  private:
    class Feeder;
    void sync_screen();
    void render_frame(LoopResult& result, std::ostream& warnings);

    platform::Engine& engine_;
    Window& window_;
    render::Renderer& renderer_;
    platform::shell::Shell shell_;
    std::function<int()> haptic_cue_;
    DesktopInput input_;
    headless::ControlDriver player_driver_;
    headless::Player* player_ = nullptr;
    platform::FrameObserver* observer_ = nullptr;
    Feeder* feeder_ = nullptr;  // owned by the engine
    std::uint64_t frame_ = 0;   // the logic frame being run, from 1 as the headless runner counts
    ScreenMetrics screen_;
};

}  // namespace sdl

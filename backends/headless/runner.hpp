#pragma once
// Runs logic frames as fast as it can, from a scripted input, writing a per-frame trace.
#include <cstdint>
#include <optional>
#include <ostream>

#include "backends/headless/control_driver.hpp"
#include "backends/headless/input_script.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/frame_observer.hpp"
#include "platform/shell/shell.hpp"

namespace headless {

// Plays instead of (or beside) a script: drives the controls before each frame's input.
class Player {
  public:
    virtual ~Player() = default;
    virtual void before_input(platform::Engine& engine, ControlDriver& controls,
                              std::uint64_t frame) = 0;
    // The player has seen enough: the run ends after this frame.
    virtual bool finished() const { return false; }
};

struct RunResult {
    std::uint64_t frames = 0;
    bool quit = false;
    std::uint64_t paused_ticks = 0;  // screen refreshes without a logic frame, while paused
    bool ended_paused = false;       // the input left the game paused: nothing more could run
};

class HeadlessRunner {
  public:
    HeadlessRunner(platform::Engine& engine, InputScript script, std::ostream* trace);
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;
    void set_player(Player* player) { player_ = player; }
    // Each trace line also lists every component's fields (see trace_line).
    void set_trace_fields(bool on) { trace_fields_ = on; }
    // Told after each frame (the sound); it must outlive the run.
    void set_frame_observer(platform::FrameObserver* observer) { observer_ = observer; }
    // Frames until the application quits, or at most `frames` frames.
    //
    // The pause: "nav" and "focus" lines, and pointer lines, go to the shell first, as a
    // window's devices do. Once the game is paused, each further line of that frame is one
    // screen refresh without a logic frame (the trace gets a line with "paused_after" and the
    // unchanged hash); after the resume, the frame's remaining lines feed the frame.
    RunResult run(std::optional<std::uint64_t> frames);
    const platform::shell::Shell& shell() const { return shell_; }

  private:
    friend class ScriptFeeder;
    void feed(platform::Engine& engine);
    // What the shell makes of a line; true when it took it.
    bool offer_to_shell(const ScriptLine& line);
    [[noreturn]] void fail(const ScriptLine& line, const std::string& problem) const;

    platform::Engine& engine_;
    platform::System* feeder_ = nullptr;  // in the engine's systems while the runner lives
    InputScript script_;
    std::ostream* trace_;
    Player* player_ = nullptr;
    bool trace_fields_ = false;
    platform::FrameObserver* observer_ = nullptr;
    ControlDriver controls_;
    platform::shell::Shell shell_;
    std::vector<bool> taken_;  // this frame's lines that the shell took
    std::uint64_t frame_ = 0;
    // frame_'s lines, looked up once a frame (the script does not change while the runner lives)
    const std::vector<ScriptLine>* lines_ = nullptr;
};

}  // namespace headless

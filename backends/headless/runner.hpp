#pragma once
// Runs logic frames as fast as it can, from a scripted input, writing a per-frame trace.
#include <cstdint>
#include <optional>
#include <ostream>

#include "backends/headless/control_driver.hpp"
#include "backends/headless/input_script.hpp"
#include "platform/core/engine.hpp"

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
};

class HeadlessRunner {
public:
    HeadlessRunner(platform::Engine& engine, InputScript script, std::ostream* trace);
    void set_player(Player* player) { player_ = player; }
    // Each trace line also lists every component's fields (see trace_line).
    void set_trace_fields(bool on) { trace_fields_ = on; }
    // Frames until the application quits, or at most `frames` frames.
    RunResult run(std::optional<std::uint64_t> frames);

private:
    friend class ScriptFeeder;
    void feed(platform::Engine& engine);

    platform::Engine& engine_;
    InputScript script_;
    std::ostream* trace_;
    Player* player_ = nullptr;
    bool trace_fields_ = false;
    ControlDriver controls_;
    std::uint64_t frame_ = 0;
};

}  // namespace headless

#include "backends/headless/runner.hpp"

#include "backends/headless/trace.hpp"
#include "platform/setup/game.hpp"

namespace headless {
using namespace platform;

// Hands the frame's scripted actions to the engine at the start of its input step, after a
// requested scene load has taken effect, so actions always meet the scene they act on.
class ScriptFeeder : public System {
public:
    explicit ScriptFeeder(HeadlessRunner& runner) : runner_(runner) {}
    void feed_input(Engine& engine) override { runner_.feed(engine); }

private:
    HeadlessRunner& runner_;
};

HeadlessRunner::HeadlessRunner(Engine& engine, InputScript script, std::ostream* trace)
    : engine_(engine), script_(std::move(script)), trace_(trace) {
    engine_.add_system(std::make_unique<ScriptFeeder>(*this));
    if (trace_) engine_.events().set_enabled(true);
}

void HeadlessRunner::feed(Engine& engine) {
    for (const ScriptLine& line : script_.actions_for(frame_)) {
        std::string problem;
        std::visit(
            [&](const auto& a) {
                using T = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<T, SetFrameLength>) {
                    // Applied before the frame started (see run); nothing to do here.
                } else if constexpr (std::is_same_v<T, KeyAction>) {
                    engine.input().queue_key(a.key, a.down);
                } else if constexpr (std::is_same_v<T, PointerAction>) {
                    engine.input().queue_pointer(a.event);
                } else if constexpr (std::is_same_v<T, StickAction>) {
                    problem = a.release ? controls_.release_stick(engine, a.name)
                                        : controls_.hold_stick(engine, a.name, a.x, a.y);
                } else if constexpr (std::is_same_v<T, ButtonAction>) {
                    problem = controls_.hold_button(engine, a.name, a.held);
                } else if constexpr (std::is_same_v<T, ClickAction>) {
                    problem = controls_.click(engine, a.caption);
                }
            },
            line.action);
        if (!problem.empty())
            throw InputScriptError(script_.source() + ":" + std::to_string(line.line_number) +
                                   ": frame " + std::to_string(frame_) + ": " + problem);
    }
    if (player_) player_->before_input(engine, controls_, frame_);
}

RunResult HeadlessRunner::run(std::optional<std::uint64_t> frames) {
    RunResult result;
    while (!engine_.quit_requested() && (!frames || result.frames < *frames)) {
        ++frame_;
        for (const ScriptLine& line : script_.actions_for(frame_))
            if (auto* dt = std::get_if<SetFrameLength>(&line.action))
                engine_.set_frame_seconds(dt->seconds);
        run_logic_frame(engine_);
        ++result.frames;
        if (trace_) *trace_ << trace_line(engine_, frame_, trace_fields_) << '\n';
        if (player_ && player_->finished()) break;
    }
    if (trace_) trace_->flush();
    result.quit = engine_.quit_requested();
    return result;
}

}  // namespace headless

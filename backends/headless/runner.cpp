/*
 * Plays a script against the engine, one logic frame per loop turn, with pauses handled between
 * frames. For each frame, run() applies the frame length, offers every line to the shell and marks
 * those it took. The engine then calls back through the feeder during its input step, and feed()
 * queues the unmarked lines. The frame number, the current lines and the taken marks are shared
 * between these steps, so they must be set before the logic frame starts. A line that cannot be
 * carried out throws InputScriptError.
 */
#include "backends/headless/runner.hpp"

#include "backends/headless/trace.hpp"
#include "platform/core/json_line.hpp"
#include "platform/core/state_hash.hpp"
#include "platform/setup/game.hpp"

namespace headless {
using namespace platform;
using shell::kNavPointer;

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
    // The engine takes ownership of the feeder; the raw pointer is kept so that the destructor can
    // name the system to remove.
    auto feeder = std::make_unique<ScriptFeeder>(*this);
    feeder_ = feeder.get();
    engine_.add_system(std::move(feeder));
    if (trace_) engine_.events().set_enabled(true);
}

// The engine may outlive the runner (a test or the fuzzer plays several scripts on one engine):
// the feeder that points back here leaves with it.
HeadlessRunner::~HeadlessRunner() { engine_.remove_system(*feeder_); }

// The message starts with source and line number, as in "input:3: frame 12: ", followed by the
// problem.
void HeadlessRunner::fail(const ScriptLine& line, const std::string& problem) const {
    throw InputScriptError(script_.source() + ":" + std::to_string(line.line_number) + ": frame " +
                           std::to_string(frame_) + ": " + problem);
}

bool HeadlessRunner::offer_to_shell(const ScriptLine& line) {
    const bool was_paused = !shell_.may_step();
    bool taken = false;
    if (auto* n = std::get_if<NavAction>(&line.action)) {
        taken = true;
        // The shell is asked first in either state. A refused move is an error only when the game
        // was running; on a paused screen it simply does nothing.
        if (!shell_.nav(engine_, n->nav) && !was_paused)
            fail(line,
                 "nothing on this screen answers that menu move (no GUI button, not a level)");
    } else if (std::holds_alternative<FocusLostAction>(line.action)) {
        taken = true;
        shell_.focus_lost(engine_);
    } else if (auto* p = std::get_if<PointerAction>(&line.action)) {
        taken = shell_.pointer(engine_, p->event);
    } else if (auto* c = std::get_if<ClickAction>(&line.action); c && was_paused) {
        taken = true;
        bool found = false;
        auto buttons = shell_.overlay(engine_);
        for (auto& b : shell_.settings_buttons(engine_)) buttons.push_back(std::move(b));
        // Overlay buttons come before settings buttons, and just the first with the caption is
        // pressed, by a pointer down and up at its centre.
        for (const auto& b : buttons)
            if (b.caption == c->caption && !found) {
                found = true;
                const float x = b.rect.center_x(), y = b.rect.center_y();
                shell_.pointer(engine_, {kNavPointer, PointerPhase::down, x, y});
                shell_.pointer(engine_, {kNavPointer, PointerPhase::up, x, y});
            }
        if (!found)
            fail(line, "the pause overlay or settings screen has no button \"" + c->caption + "\"");
    } else if (was_paused && !std::holds_alternative<SetFrameLength>(line.action)) {
        fail(line,
             "the game is paused: only \"nav\", \"focus\", \"pointer\" and \"click\" lines reach "
             "the pause overlay");
    }
    // What the fingers and keys of the script held was let go with the pause.
    if (!was_paused && !shell_.may_step()) controls_ = ControlDriver();
    return taken;
}

void HeadlessRunner::feed(Engine& engine) {
    // Before the first run() no lines have been looked up, so the script is asked directly. The
    // bounds check on the marks below covers that case too, as they are still empty.
    const auto& lines = lines_ ? *lines_ : script_.actions_for(frame_);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i < taken_.size() && taken_[i]) continue;
        const ScriptLine& line = lines[i];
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
                } else if constexpr (std::is_same_v<T, CancelAction>) {
                    engine.input().queue_cancel_all();
                    // A fresh driver goes with the cancel, so sticks and buttons held by earlier
                    // lines do not carry over.
                    controls_ = ControlDriver();
                } else if constexpr (std::is_same_v<T, LayoutAction>) {
                    engine.input().queue_control_layout(a.json);
                } else if constexpr (std::is_same_v<T, CommandAction>) {
                    if (!engine.config().commands.count(a.name))
                        problem = "the game has no command \"" + a.name + "\"";
                    else
                        engine.input().queue_command(a.name);
                }
            },
            line.action);
        // An empty string means success. The first problem throws, so later lines of the frame are
        // not fed.
        if (!problem.empty()) fail(line, problem);
    }
    // The player acts after the script's lines, through the same control driver, so both can be
    // used in one frame.
    if (player_) player_->before_input(engine, controls_, frame_);
}

RunResult HeadlessRunner::run(std::optional<std::uint64_t> frames) {
    RunResult result;
    // The limit counts logic frames of this call, while frame_ goes on from the previous call: two
    // calls of 10 play script frames 1 to 20.
    while (!engine_.quit_requested() && (!frames || result.frames < *frames)) {
        ++frame_;
        const auto& lines = script_.actions_for(frame_);
        lines_ = &lines;
        // The length must be in place before the engine starts the frame. If a frame has several
        // such lines, the last one holds.
        for (const ScriptLine& line : lines)
            if (auto* dt = std::get_if<SetFrameLength>(&line.action))
                engine_.set_frame_seconds(dt->seconds);
        taken_.assign(lines.size(), false);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Read before the line is offered, so the line that pauses is no tick but the one that
            // resumes is. If frame 5 has a focus line that pauses, a move that leaves it paused
            // and a press that resumes, that makes 2 ticks, both traced with paused_after 4.
            const bool was_paused = !shell_.may_step();
            taken_[i] = offer_to_shell(lines[i]);
            if (was_paused) {
                // A refresh of the paused screen: no logic frame, the state as it stood.
                ++result.paused_ticks;
                if (trace_)
                    *trace_ << JsonLine()
                                   .field("paused_after", frame_ - 1)
                                   .field("hash", to_hex(state_hash(engine_)))
                                   .str()
                            << '\n';
            }
        }
        // Still paused after the frame's last line: the run stops without a logic frame, and this
        // frame is not counted in the result.
        if (!shell_.may_step()) {
            result.ended_paused = true;
            break;
        }
        run_logic_frame(engine_);
        if (observer_) observer_->after_frame(engine_);
        ++result.frames;
        if (trace_) *trace_ << trace_line(engine_, frame_, trace_fields_) << '\n';
        // Checked after the frame has been observed, counted and traced, so the player's last
        // frame is part of the result.
        if (player_ && player_->finished()) break;
    }
    if (trace_) trace_->flush();
    result.quit = engine_.quit_requested();
    return result;
}

}  // namespace headless

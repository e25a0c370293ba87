/*
 * Routes pointer, menu and key events to the shell first and passes on to the engine what the
 * shell leaves. A stroke updates two records, the held level keys and the engine codes that are
 * down, which later decide whether a release still matters and what has to be let go.
 */
#include "backends/headless/keyboard.hpp"

namespace headless {

ShellAnswer offer_pointer(platform::shell::Shell* shell, platform::Engine& engine,
                          const platform::PointerEvent& event) {
    ShellAnswer answer;
    if (shell) {
        // Comparing the pause count before and after shows whether this very event paused the
        // game.
        const auto pauses = shell->pauses();
        answer.taken = shell->pointer(engine, event);
        answer.paused = shell->pauses() != pauses;
    }
    if (!answer.taken) engine.input().queue_pointer(event);
    return answer;
}

ShellAnswer offer_nav(platform::shell::Shell* shell, platform::Engine& engine,
                      platform::shell::Nav nav) {
    ShellAnswer answer;
    if (!shell) return answer;
    const auto pauses = shell->pauses();
    answer.taken = shell->nav(engine, nav);
    answer.paused = shell->pauses() != pauses;
    return answer;
}

Keyboard::Outcome Keyboard::stroke(platform::Engine& engine, const KeyStroke& s) {
    Outcome out;
    out.used = s.key && (plays_a_level(*s.key) || *s.key == Key::escape);
    // A repeat changes no state, but it still reports the key as used, decided above.
    if (s.repeat) return out;
    if (s.down && s.key)
        if (const auto nav = menu_nav(*s.key, s.shift)) {
            out.shell = offer_nav(shell_, engine, *nav);
            if (out.shell.taken) {
                out.used = true;
                return out;
            }
        }
    const bool held = (s.key && held_.test(static_cast<std::size_t>(*s.key))) ||
                      (s.engine_code && engine_keys_.count(s.engine_code));
    // With no logic frame allowed, a release passes if either record has the key down; otherwise
    // it would stay held after the resume.
    if (shell_ && !shell_->may_step() && (s.down || !held)) {
        out.used = true;
        return out;
    }
    if (s.key) held_.set(static_cast<std::size_t>(*s.key), s.down);
    if (s.engine_code) {
        if (s.down)
            engine_keys_.insert(s.engine_code);
        else
            engine_keys_.erase(s.engine_code);
        engine.input().queue_key(s.engine_code, s.down);
    }
    return out;
}

void Keyboard::let_go(platform::Engine& engine) {
    // The releases are queued before forget() empties the set they are read from.
    for (int code : engine_keys_) engine.input().queue_key(code, false);
    forget();
}

void Keyboard::forget() {
    held_.reset();
    engine_keys_.clear();
}

}  // namespace headless

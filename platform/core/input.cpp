/*
 * Turns the input queued since the last call into one frame's fixed state. The observer is shown
 * the queues while they are still full; then keys update the held and went-down sets, and the rest
 * is swapped across.
 */
#include "platform/core/input.hpp"

namespace platform {

void Input::begin_frame() {
    if (observer_) {
        observer_->on_frame_input(pending_keys_, pending_pointers_, pending_cancel_);
        observer_->on_frame_commands(pending_commands_);
        if (has_pending_layout_) observer_->on_frame_layout(pending_layout_);
    }
    went_down_.clear();
    for (const auto& k : pending_keys_) {
        if (k.down) {
            if (!held_.count(k.key)) went_down_.insert(k.key);  // key repeat is not a new press
            held_.insert(k.key);
        } else {
            // went_down_ keeps the key, so a tap queued whole within one frame still counts as a
            // press.
            held_.erase(k.key);
        }
    }
    pending_keys_.clear();
    pointers_.swap(pending_pointers_);
    pending_pointers_.clear();
    has_layout_ = has_pending_layout_;
    layout_.swap(pending_layout_);
    has_pending_layout_ = false;
    pending_layout_.clear();
    commands_.swap(pending_commands_);
    pending_commands_.clear();
    cancel_ = pending_cancel_;
    pending_cancel_ = false;
}

}  // namespace platform

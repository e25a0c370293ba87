#pragma once
// Keys and pointers for one logic frame. Backends queue events at any time; the engine moves
// them into the frame at its input step, so every reader in the frame sees the same input.
#include <set>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kKeyEscape = 27;

enum class PointerPhase { down, move, up, cancel };

// A finger or the mouse, in screen pixels with the origin at the top-left corner.
struct PointerEvent {
    int pointer = 0;
    PointerPhase phase = PointerPhase::down;
    float x = 0.0f;
    float y = 0.0f;
};

struct KeyEvent {
    int key = 0;
    bool down = false;
};

// Sees every frame's input as the engine takes it in (a recorder of games, for one).
class InputObserver {
  public:
    virtual ~InputObserver() = default;
    // Frame step 2, as the queued events become the frame's input: keys and pointers each in
    // the order they were queued, and whether every control was sent back to rest.
    virtual void on_frame_input(const std::vector<KeyEvent>& keys,
                                const std::vector<PointerEvent>& pointers, bool cancel_all) = 0;
    // Right after on_frame_input: the frame's commands, in the order they were queued.
    virtual void on_frame_commands(const std::vector<std::string>& commands) {}
    // The player's control layout that takes effect in the frame, as JSON text.
    virtual void on_frame_layout(const std::string& layout) {}
};

class Input {
  public:
    // Backend side.
    void queue_key(int key, bool down) { pending_keys_.push_back({key, down}); }
    void queue_pointer(const PointerEvent& e) { pending_pointers_.push_back(e); }
    // Window focus lost, screen resized: every control returns to rest.
    void queue_cancel_all() { pending_cancel_ = true; }
    // A request of the player's that is no key or pointer (the pause overlay's "Menú"): the
    // engine runs the command of that name, registered in its configuration, in the frame.
    void queue_command(std::string name) { pending_commands_.push_back(std::move(name)); }
    // The player's control layout, as JSON text, for the touch controls from this frame on.
    void queue_control_layout(std::string json) {
        pending_layout_ = std::move(json);
        has_pending_layout_ = true;
    }

    // Engine side: the frame's input step.
    void begin_frame();

    // Game side.
    bool key_went_down(int key) const { return went_down_.count(key) > 0; }
    bool key_held(int key) const { return held_.count(key) > 0; }
    const std::set<int>& held_keys() const { return held_; }
    const std::vector<PointerEvent>& pointer_events() const { return pointers_; }
    bool cancelled_all() const { return cancel_; }
    const std::vector<std::string>& commands() const { return commands_; }
    const std::string* control_layout() const { return has_layout_ ? &layout_ : nullptr; }

    // One observer at most; nullptr removes it. It must outlive its registration.
    void set_observer(InputObserver* observer) { observer_ = observer; }

  private:
    InputObserver* observer_ = nullptr;
    std::vector<KeyEvent> pending_keys_;
    std::vector<PointerEvent> pending_pointers_;
    bool pending_cancel_ = false;
    std::vector<std::string> pending_commands_;
    std::vector<std::string> commands_;
    std::string pending_layout_, layout_;
    bool has_pending_layout_ = false, has_layout_ = false;
    std::set<int> held_;
    std::set<int> went_down_;
    std::vector<PointerEvent> pointers_;
    bool cancel_ = false;
};

}  // namespace platform

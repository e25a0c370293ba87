#pragma once
// What surrounds the game rather than being part of it: the pause (its button, its overlay and
// what pauses it), and the menus' focus for the keyboard and gamepad. Backends hand it their
// devices' events before the engine sees them; it keeps what is its own and lets the rest through.
//
// It never changes what the logic does. While paused no logic frame runs (the backend asks
// may_step() before each one) and nothing reaches the engine, so a paused game and one never
// paused give the same trace. Two things do reach the game, as input that a recording keeps:
// every control let go when the game pauses (a cancel), and the overlay's "Menú" (a command).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/touch/player_layout.hpp"
#include "platform/touch/touch_controls.hpp"

namespace platform::shell {

// A menu move or press, whichever device asked for it: the backends map their keys and
// gamepad buttons to these, each in its own table.
enum class Nav {
    up,        // arrow up, d-pad or stick up
    down,      // arrow down, d-pad or stick down
    next,      // Tab
    previous,  // Shift+Tab
    press,     // Enter, Space, the gamepad's south button
    back,      // Escape, the gamepad's Back
    pause,     // P, the gamepad's Start
};
std::optional<Nav> nav_from_string(std::string_view text);

// The command the pause overlay's "Menú" sends the game.
inline constexpr std::string_view kMenuCommand = "menu";
// The pointer a menu press from the keyboard or gamepad taps with; no device uses it.
inline constexpr int kNavPointer = 2000000000;

inline constexpr std::string_view kContinue = "Continuar";
inline constexpr std::string_view kMenu = "Menú";
inline constexpr std::string_view kControls = "Controles";
inline constexpr std::string_view kDone = "Listo";

struct OverlayButton {
    Rect rect;
    std::string caption;
    bool held = false;  // a press that began on it is still down
};

// Screen insets the page or the device keeps for itself (notches, rounded corners), in pixels.
struct SafeArea {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// A control as the settings screen shows it, where the player's layout puts it.
struct PreviewControl {
    std::string name;
    ControlKind kind = ControlKind::button;
    Rect rect;
    Color color;
    bool selected = false;
};

class Shell {
  public:
    // --- pause --------------------------------------------------------------------------
    bool paused() const { return paused_; }
    bool may_step() const { return !paused_ && !settings_open_; }
    // A level can be paused: a scene played with the on-screen controls.
    static bool pausable(const Engine& engine);
    // Pauses a level (a menu plays on). Returns true when it paused now: the backend then lets
    // go of everything its devices hold (the engine already has the cancel queued).
    bool pause(Engine& engine);
    // Window or page focus lost, minimised, hidden: pauses a level (see pause()).
    bool focus_lost(Engine& engine) { return pause(engine); }

    // --- device events, before the engine sees them -------------------------------------
    // Each returns true when the shell took the event (then the engine must not see it).
    bool nav(Engine& engine, Nav nav);
    // A finger or the mouse, in screen pixels.
    bool pointer(Engine& engine, const PointerEvent& event);

    // --- for the renderers and tests (screen pixels) ------------------------------------
    // The pause button of a level being played.
    std::optional<Rect> pause_button(const Engine& engine) const;
    // The overlay's buttons while paused, in focus order.
    std::vector<OverlayButton> overlay(const Engine& engine) const;
    // Where the keyboard's and gamepad's focus stands now, if it shows.
    std::optional<Rect> focus_rect(const Engine& engine) const;
    // The caption of the focused button, empty when none shows.
    std::string focused_caption(const Engine& engine) const;

    // --- the controls' settings screen (from the start screen and the pause overlay) ------
    bool settings_open() const { return settings_open_; }
    // The player's layout and vibration switch as the device keeps them: the backend sets them
    // at start; the layout reaches the controls through the engine's input (so recordings keep it).
    void set_player_layout(Engine& engine, const PlayerLayout& layout);
    const PlayerLayout& player_layout() const { return layout_; }
    void set_vibration(bool on) { vibration_ = on; }
    bool vibration() const { return vibration_; }
    // Called when the screen closes with something changed, so the backend keeps it.
    std::function<void(const PlayerLayout&, bool vibration)> on_settings_saved;
    // The start screen's way in.
    std::optional<Rect> settings_button(const Engine& engine) const;
    // The screen's buttons, in focus order, and the controls it shows.
    std::vector<OverlayButton> settings_buttons(const Engine& engine) const;
    std::vector<PreviewControl> settings_controls(const Engine& engine) const;

    void set_safe_area(SafeArea area) { safe_ = area; }
    const SafeArea& safe_area() const { return safe_; }

    // Times the game paused and resumed, for the logs and tests.
    std::uint64_t pauses() const { return pauses_; }

  private:
    void open_settings(Engine& engine);
    void close_settings(Engine& engine);
    void settings_choose(Engine& engine, int index);
    bool settings_pointer(Engine& engine, const PointerEvent& event);
    // The controls the settings screen lays out: the scene's own, else those of the first
    // scene that has any.
    const std::vector<std::unique_ptr<TouchControl>>& preview_source(const Engine& engine) const;
    void resume(Engine& engine);
    void choose(Engine& engine, std::string_view caption);
    bool menu_nav(Engine& engine, Nav nav);
    bool overlay_pointer(Engine& engine, const PointerEvent& event);

    bool paused_ = false;
    std::uint64_t pauses_ = 0;
    SafeArea safe_;
    // The overlay's focus: an index into overlay(), always shown.
    int overlay_focus_ = 0;
    // The menus' focus: an index into the GUI pass's buttons, for the scene it was set in.
    int menu_focus_ = -1;
    std::uint64_t menu_scene_ = 0;
    // Fingers that landed on the pause button or the overlay: the shell follows them to the end.
    struct Press {
        int pointer;
        float x, y;
    };
    std::vector<Press> presses_;

    PlayerLayout layout_;
    bool vibration_ = true;
    bool settings_open_ = false;
    PlayerLayout layout_at_open_;
    bool vibration_at_open_ = true;
    int settings_focus_ = 0;
    bool settings_focus_shown_ = false;
    std::string selected_;         // the control being fitted
    std::optional<int> dragging_;  // the finger moving it
    mutable std::vector<std::unique_ptr<TouchControl>> preview_;
    mutable bool preview_loaded_ = false;
};

}  // namespace platform::shell

#pragma once
// Turns "hold this stick here", "hold this button" and "click this caption" into pointer
// events at the control's place on screen, so the whole touch and GUI path runs.
#include <map>
#include <string>

#include "platform/core/engine.hpp"

namespace headless {

class ControlDriver {
  public:
    // Each returns an empty text on success, else what is wrong.
    std::string hold_stick(platform::Engine& engine, const std::string& name, float x, float y);
    std::string release_stick(platform::Engine& engine, const std::string& name);
    std::string hold_button(platform::Engine& engine, const std::string& name, bool held);
    std::string click(platform::Engine& engine, const std::string& caption);
    // The level's controls as a keyboard or gamepad drives them, by the names the game gives
    // (EngineConfig::level_controls): the stick held at `stick` (x right, y up) and let go when
    // it is zero, the jump and fire buttons held or not. Scenes without these controls (the
    // menus) simply have nothing to hold.
    void drive_level_controls(platform::Engine& engine, platform::Vec2 stick, bool button_a,
                              bool button_b);

  private:
    // A new scene: fingers that held the old scene's controls are gone with it.
    void follow_scene(const platform::Engine& engine);
    struct Finger {
        int pointer;
        float x, y;
    };
    int pointer_for(const std::string& name);
    std::map<std::string, Finger> fingers_;
    std::map<std::string, int> pointer_ids_;
    int next_pointer_ = 1000000;
    std::uint64_t scene_generation_ = 0;
};

}  // namespace headless

#pragma once
// Buttons of the player's device rather than of the game (the mute button): drawn over every
// scene beside the GUI pass's buttons, pressed outside the logic, never in the trace.
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/gui.hpp"

namespace platform {

class DeviceButtons : public System {
  public:
    std::vector<GuiButton> buttons;
};

}  // namespace platform

#pragma once
// Buttons of the player's device rather than of the game (the mute button): drawn over every
// scene beside the GUI pass's buttons, pressed outside the logic, never in the trace.
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/gui.hpp"

namespace platform {

// What a device button shows in place of its caption (the caption still names it).
enum class DeviceIcon { none, sound_on, sound_off };

struct DeviceButton : GuiButton {
    DeviceIcon icon = DeviceIcon::none;
};

class DeviceButtons : public System {
  public:
    std::vector<DeviceButton> buttons;
};

}  // namespace platform

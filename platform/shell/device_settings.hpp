#pragma once
// The shell's settings as the device keeps them: the player's control layout and the
// vibration switch, read at start and written when the settings screen closes with a change.
#include <memory>
#include <ostream>

#include "platform/core/device_prefs.hpp"
#include "platform/shell/shell.hpp"

namespace platform::shell {

inline constexpr std::string_view kLayoutKey = "controls.layout";
inline constexpr std::string_view kVibrationKey = "haptics.enabled";

// Gives `shell` (and through the input, the engine's controls) the device's layout: the
// player's own when one is kept and sound, else the device default (a broken one is named on
// `warnings` and kept in the file until the player saves another). Hooks the shell so that its
// settings screen writes back to `prefs`.
void use_device_settings(Shell& shell, Engine& engine, std::shared_ptr<DevicePrefs> prefs,
                         std::ostream& warnings);

}  // namespace platform::shell

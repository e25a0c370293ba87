#pragma once
// The names of the level's on-screen controls, as the level scenes' touch controls declare
// them. The soldier, the turret, the autoplay and (through the game's interface) the keyboard
// and gamepad drivers all read them from here.
namespace game::controls {

inline constexpr const char* kMove = "LeftThumbStick";
inline constexpr const char* kAim = "RightThumbStick";  // the turret's; optional
inline constexpr const char* kJump = "ButtonA";
inline constexpr const char* kFire = "ButtonB";

}  // namespace game::controls

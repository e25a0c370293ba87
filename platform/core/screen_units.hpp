#pragma once
// How many pixels make a unit (the density-independent size the touch controls, the pause and
// the mute buttons are laid out in) on a given screen, for the backends that know the screen.
//
// A unit is meant as about a tenth of a millimetre on a phone held sideways, so that a 110-unit
// button is a thumb (about 9 mm) with a little room and a 220-unit stick about two. Two ways of
// knowing the millimetre, the larger wins: a phone's shorter side is about 65 to 70 mm whatever
// its pixel count, so a unit is at least 1/720 of the shorter side; and a device that counts
// `density` pixels per CSS pixel or window point (the page's devicePixelRatio, a high-density
// window) has about 6.3 of them in a millimetre. No unit is larger than 1/480 of the shorter
// side, so the stick always keeps under half of it and the controls fit on every screen.
namespace platform {

inline constexpr float kUnitsAcrossShorterSide = 720.0f;
inline constexpr float kFewestUnitsAcrossShorterSide = 480.0f;
// A CSS pixel on a phone is about 1/160 inch (0.16 mm): 0.63 of it makes a unit.
inline constexpr float kUnitsPerDensityPixel = 0.63f;

float pixels_per_unit_for(int screen_width, int screen_height, float density);

}  // namespace platform

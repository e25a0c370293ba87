#pragma once
// Vector and rotation helpers on top of glm, in the game's coordinate convention:
// x right, y up, z away from the camera; an object's forward is local +z, its up local +y.
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

inline constexpr Vec3 kWorldUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kWorldForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kWorldRight{1.0f, 0.0f, 0.0f};

inline Quat identity_rotation() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees: roll about z, then pitch about x, then yaw about y
// (the order a level designer expects: yaw 90 makes an object face +x).
Quat rotation_from_euler_degrees(Vec3 degrees);

// A turn of `degrees` about a unit axis. Half turns use the exact form, so turning a
// character around twice gives back exactly the rotation it had.
Quat angle_axis_degrees(float degrees, Vec3 unit_axis);

// Rotation whose forward (+z) points along `forward` and whose up is as close to `up_hint`
// as the forward allows. A zero forward gives the identity; a forward parallel to the
// hint picks any up perpendicular to it.
Quat look_rotation(Vec3 forward, Vec3 up_hint = kWorldUp);

// Spherical interpolation along the shorter arc; the fraction is clamped to [0, 1].
Quat slerp_clamped(Quat from, Quat to, float fraction);

inline Vec3 rotate(Quat q, Vec3 v) { return q * v; }

bool is_zero(Vec3 v);

// Whether two values hold the very same bits (unlike ==, 0 and -0 differ and a NaN equals
// itself): what a pure function gives for one it gives for the other, so a result kept from
// an earlier call can stand for a new one.
inline bool same_bits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool same_bits(Quat a, Quat b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace platform

#include "platform/core/math.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

Quat angle_axis_degrees(float degrees, Vec3 unit_axis) {
    if (degrees == 180.0f || degrees == -180.0f) {
        const float sign = degrees > 0.0f ? 1.0f : -1.0f;
        return Quat(0.0f, sign * unit_axis.x, sign * unit_axis.y, sign * unit_axis.z);
    }
    if (degrees == 0.0f) return identity_rotation();
    const double half = static_cast<double>(degrees) * (3.14159265358979323846 / 360.0);
    const float s = static_cast<float>(std::sin(half));
    return Quat(static_cast<float>(std::cos(half)), unit_axis.x * s, unit_axis.y * s,
                unit_axis.z * s);
}

Quat rotation_from_euler_degrees(Vec3 degrees) {
    const Quat yaw = angle_axis_degrees(degrees.y, kWorldUp);
    const Quat pitch = angle_axis_degrees(degrees.x, kWorldRight);
    const Quat roll = angle_axis_degrees(degrees.z, kWorldForward);
    return glm::normalize(yaw * pitch * roll);
}

bool is_zero(Vec3 v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

Quat look_rotation(Vec3 forward, Vec3 up_hint) {
    if (is_zero(forward)) return identity_rotation();
    const Vec3 f = glm::normalize(forward);
    Vec3 right = glm::cross(up_hint, f);
    if (glm::dot(right, right) < 1e-12f) {
        // Forward along the hint: any perpendicular up will do; pick one deterministically.
        const Vec3 other = std::fabs(f.z) < 0.9f ? kWorldForward : kWorldRight;
        right = glm::cross(other, f);
    }
    right = glm::normalize(right);
    const Vec3 up = glm::cross(f, right);
    const glm::mat3 basis(right, up, f);  // columns: local x, y, z in world space
    return glm::normalize(glm::quat_cast(basis));
}

Quat slerp_clamped(Quat from, Quat to, float fraction) {
    const float t = std::clamp(fraction, 0.0f, 1.0f);
    if (t <= 0.0f) return from;
    if (t >= 1.0f) return to;
    float cos_angle = glm::dot(from, to);
    if (cos_angle < 0.0f) {
        to = -to;
        cos_angle = -cos_angle;
    }
    if (cos_angle > 0.9995f) return glm::normalize(from * (1.0f - t) + to * t);
    // In double precision: C libraries round their float acos and sin differently, while
    // their double results agree once rounded to float, so every build turns alike.
    const double angle = std::acos(static_cast<double>(std::min(cos_angle, 1.0f)));
    const double sin_angle = std::sin(angle);
    const float a = static_cast<float>(std::sin((1.0 - t) * angle) / sin_angle);
    const float b = static_cast<float>(std::sin(t * angle) / sin_angle);
    return glm::normalize(from * a + to * b);
}

}  // namespace platform

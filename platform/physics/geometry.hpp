#pragma once
// Exact tests between the collision shapes in world space. Two kinds cover every collider:
// a "round" shape (a vertical segment swept by a radius: a sphere has a segment of length
// 0, an upright capsule a longer one) and an oriented box. Round shapes never tilt: the
// colliders are upright capsules by definition.
#include <cstdint>

#include "platform/core/math.hpp"

namespace platform::collision {

struct Aabb {
    Vec3 lo{0.0f};
    Vec3 hi{0.0f};

    bool overlaps_yz(const Aabb& o) const {
        return lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z && o.lo.z <= hi.z;
    }
    Aabb merged(const Aabb& o) const { return {glm::min(lo, o.lo), glm::max(hi, o.hi)}; }
    Aabb grown(float by) const { return {lo - Vec3(by), hi + Vec3(by)}; }
};

struct Shape {
    enum class Kind : std::uint8_t { round, box };
    Kind kind = Kind::round;
    Vec3 center{0.0f};
    // round: the segment runs from center - half_height to center + half_height along y.
    float half_height = 0.0f;
    float radius = 0.0f;
    // box: unit axes (the box's local x, y, z in world space) and half extents along them.
    Vec3 axis[3] = {kWorldRight, kWorldUp, kWorldForward};
    Vec3 half{0.0f};

    static Shape round(Vec3 center, float half_height, float radius) {
        Shape s;
        s.kind = Kind::round;
        s.center = center;
        s.half_height = half_height;
        s.radius = radius;
        return s;
    }
    static Shape box(Vec3 center, Quat rotation, Vec3 half) {
        Shape s;
        s.kind = Kind::box;
        s.center = center;
        const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
        for (int i = 0; i < 3; ++i) s.axis[i] = m[i];
        s.half = half;
        return s;
    }

    Aabb bounds() const {
        if (kind == Kind::round) {
            const Vec3 e(radius, half_height + radius, radius);
            return {center - e, center + e};
        }
        Vec3 e(0.0f);
        for (int i = 0; i < 3; ++i) e += glm::abs(axis[i]) * half[i];
        return {center - e, center + e};
    }
    Shape moved(Vec3 by) const {
        Shape s = *this;
        s.center += by;
        return s;
    }
    Shape inflated(float by) const;  // round shapes only: a larger radius
};

// Nearest distance between two shapes (negative: how deep they overlap) and the direction
// in which `a` leaves `b` fastest (unit, from b towards a). Box against box has no distance
// here (nothing needs it): use boxes_overlap / sweep.
struct Separation {
    float distance = 0.0f;
    Vec3 normal{0.0f, 1.0f, 0.0f};
};
Separation separation(const Shape& a, const Shape& b);

// Whether two boxes overlap or touch (separating-axis test).
bool boxes_overlap(const Shape& a, const Shape& b);

// `a` moves by `t * motion` for t in [0, 1] while `b` stays: the first t at which they come
// within `kTouchTolerance` of touching, and the separation direction there.
struct Sweep {
    bool hit = false;
    float t = 0.0f;
    Vec3 normal{0.0f, 1.0f, 0.0f};
};
Sweep sweep(const Shape& a, Vec3 motion, const Shape& b);

// Whether the shapes touch where they stand (same tolerance as sweep).
bool touching(const Shape& a, const Shape& b);

// Shapes this close count as touching. Far below any skin width, well above float noise at
// the coordinates of a long level.
inline constexpr float kTouchTolerance = 1e-4f;

}  // namespace platform::collision

/*
 * Checks shape separation, box overlap and swept movement against answers worked out by hand.
 * Small builders turn centres, half sizes and angles in degrees into shapes, and each test walks a
 * table of named cases, tracing the name so that a failure says which case broke. Separation and
 * overlap are asked with the shapes both ways round, so symmetry is tested along with the value.
 * Sweeps run one moving shape at a time against the same fixed slab.
 */
#include "platform/physics/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

using platform::Quat;
using platform::Vec3;
using platform::collision::Shape;

namespace {

const float kRoot2 = std::sqrt(2.0f);
const float kRoot3 = std::sqrt(3.0f);

Quat euler(float x, float y, float z) {
    return platform::rotation_from_euler_degrees(Vec3(x, y, z));
}
// A sphere is a round shape whose inner segment has no length.
Shape sphere(Vec3 c, float r) { return Shape::round(c, 0.0f, r); }
// `half` is half the inner segment along y, without the caps. With half 0.5 and radius 0.4, a
// capsule at y = 3 reaches down to 2.1, which is 1.1 above a box top at y = 1.
Shape capsule(Vec3 c, float half, float r) { return Shape::round(c, half, r); }
Shape box(Vec3 c, Vec3 half, Quat q = platform::identity_rotation()) {
    return Shape::box(c, q, half);
}
// Used as half extents, so such a box is 2 wide with its faces at -1 and 1.
const Vec3 kUnit(1.0f);

struct DistanceCase {
    const char* name;
    Shape a, b;
    // Gap between the surfaces, negative when the shapes overlap. A sphere centre 0.5 below a
    // box's top face with radius 0.5 gives -(0.5 + 0.5) = -1.
    float distance;
};

TEST(Geometry, DistancesBetweenShapes) {
    const DistanceCase cases[] = {
        {"spheres", sphere({0, 0, 0}, 0.5f), sphere({2, 0, 0}, 0.5f), 1.0f},
        {"sphere over a box face", sphere({0, 2, 0}, 0.5f), box({0, 0, 0}, kUnit), 0.5f},
        {"sphere by a box edge", sphere({2, 2, 0}, 0.5f), box({0, 0, 0}, kUnit), kRoot2 - 0.5f},
        {"sphere by a box corner", sphere({2, 2, 2}, 0.5f), box({0, 0, 0}, kUnit), kRoot3 - 0.5f},
        {"sphere centre inside a box", sphere({0, 0.5f, 0}, 0.5f), box({0, 0, 0}, kUnit), -1.0f},
        {"capsule end over a box", capsule({0, 3, 0}, 0.5f, 0.4f), box({0, 0, 0}, kUnit), 1.1f},
        {"capsule side by a box", capsule({1.9f, 0, 0}, 0.5f, 0.4f), box({0, 0, 0}, kUnit), 0.5f},
        {"capsules end to end", capsule({0, 0, 0}, 0.5f, 0.4f), capsule({0, 3, 0}, 0.5f, 0.4f),
         1.2f},
        {"capsules side by side", capsule({0, 0, 0}, 0.5f, 0.4f), capsule({1, 0.3f, 0}, 0.5f, 0.4f),
         0.2f},
        {"sphere over a box turned onto its edge", sphere({0, 2, 0}, 0.5f),
         box({0, 0, 0}, kUnit, euler(0, 0, 45)), 2.0f - kRoot2 - 0.5f},
        {"sphere by a long box turned about y", sphere({0, 0, 2.6f}, 0.5f),
         box({0, 0, 0}, {2, 0.5f, 0.5f}, euler(0, 90, 0)), 0.1f},
        // The nearest point of the capsule is the middle of its segment, not an end.
        {"capsule beside the corner of a turned box", capsule({1.6f, 0, 0}, 2.0f, 0.1f),
         box({0, 0, 0}, kUnit, euler(0, 0, 45)), 1.6f - kRoot2 - 0.1f},
        {"capsule through the corner of a turned box", capsule({1.2f, 0, 0}, 2.0f, 0.1f),
         box({0, 0, 0}, kUnit, euler(0, 0, 45)), -(kRoot2 - 1.2f) - 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ab = platform::collision::separation(c.a, c.b);
        EXPECT_NEAR(ab.distance, c.distance, 1e-5f);
        const auto ba = platform::collision::separation(c.b, c.a);
        EXPECT_NEAR(ba.distance, c.distance, 1e-5f);
        // Moving `a` along the normal by the distance brings it to touching.
        EXPECT_NEAR(glm::length(ab.normal), 1.0f, 1e-5f);
        // The normal for (a, b) points from b towards a, hence the minus sign. For overlapping
        // shapes the distance is negative, which turns the step round and pushes `a` out instead.
        const auto touching =
            platform::collision::separation(c.a.moved(-ab.normal * c.distance), c.b);
        EXPECT_NEAR(touching.distance, 0.0f, 1e-4f);
    }
}

TEST(Geometry, BoxesOverlapOnlyWhenNoAxisSeparatesThem) {
    struct Case {
        const char* name;
        Shape a, b;
        bool overlap;
    };
    const Vec3 half(0.5f);
    // The numbers bracket the touching point. A half size of 0.5 turned by 45 degrees reaches
    // 0.707, so against an upright box contact ends at 1.207, between 1.1 and 1.25. Two crossed
    // edges part at 1.414, between 1.40 and 1.45.
    const Case cases[] = {
        {"side by side, overlapping", box({0, 0, 0}, half), box({0.9f, 0, 0}, half), true},
        {"side by side, apart", box({0, 0, 0}, half), box({1.1f, 0, 0}, half), false},
        {"turned box reaching over", box({0, 0, 0}, half, euler(0, 0, 45)), box({1.1f, 0, 0}, half),
         true},
        {"turned box falling short", box({0, 0, 0}, half, euler(0, 0, 45)),
         box({1.25f, 0, 0}, half), false},
        // Edge on edge, crossed: only the axis across both edges separates them.
        {"crossed edges apart", box({0, 0, 0}, half, euler(45, 0, 0)),
         box({0, 1.45f, 0}, half, euler(0, 0, 45)), false},
        {"crossed edges meeting", box({0, 0, 0}, half, euler(45, 0, 0)),
         box({0, 1.40f, 0}, half, euler(0, 0, 45)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::collision::boxes_overlap(c.a, c.b), c.overlap);
        EXPECT_EQ(platform::collision::boxes_overlap(c.b, c.a), c.overlap);
    }
}

TEST(Geometry, SweepsFindTheFirstTouchAndMissWhatIsBeside) {
    // The near face is at x = 0.35, so a sphere of radius 0.1 starting at x = 0 touches after
    // 0.25.
    const Shape slab = box({0.5f, 0, 0}, {0.15f, 1, 1});
    struct Case {
        const char* name;
        Shape moving;
        Vec3 motion;
        bool hit;
        // Fraction of `motion` covered at first touch, not a length: the capsule travels 0.95 of
        // its 2 units, giving 0.475. Not compared for a miss.
        float t;
    };
    const Case cases[] = {
        {"sphere through a thin slab", sphere({0, 0, 0}, 0.1f), {1, 0, 0}, true, 0.25f},
        {"box through a thin slab", box({0, 0, 0}, Vec3(0.1f)), {1, 0, 0}, true, 0.25f},
        {"capsule into a thin slab",
         capsule({-1, 0, 0}, 0.5f, 0.4f),
         {2, 0, 0},
         true,
         (1.5f - 0.15f - 0.4f) / 2.0f},
        {"sphere passing beside", sphere({0, 0, 1.5f}, 0.1f), {1, 0, 0}, false, 0.0f},
        {"sphere stopping short", sphere({-1, 0, 0}, 0.1f), {1, 0, 0}, false, 0.0f},
        {"sphere moving away", sphere({0, 0, 0}, 0.1f), {-1, 0, 0}, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = platform::collision::sweep(c.moving, c.motion, slab);
        ASSERT_EQ(s.hit, c.hit);
        if (c.hit) {
            EXPECT_NEAR(s.t, c.t, 1e-3f);
            // Every hit here comes from the -x side, so the normal faces back against the motion.
            EXPECT_NEAR(s.normal.x, -1.0f, 1e-4f);
        }
    }
}

}  // namespace

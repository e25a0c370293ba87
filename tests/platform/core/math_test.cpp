/*
 * Checks rotations by their effect: most tests build a quaternion, turn the world's forward or up
 * axis with it and compare the result within a tolerance. Exact comparison is kept for results
 * that must carry no rounding.
 */
#include "platform/core/math.hpp"

#include <gtest/gtest.h>

using namespace platform;

static void expect_near(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, YawNinetyFacesPlusX) {
    expect_near(rotate(rotation_from_euler_degrees({0, 90, 0}), kWorldForward), {1, 0, 0});
}

TEST(Math, HalfTurnTwiceIsExact) {
    const Quat start = rotation_from_euler_degrees({0, -90, 0});
    // A half turn about up has w 0 and y 1, and its square is -1, hence the flipped signs.
    const Quat turned =
        start * angle_axis_degrees(180.0f, kWorldUp) * angle_axis_degrees(180.0f, kWorldUp);
    // Two exact half turns negate the quaternion: the same rotation, bit for bit up to sign.
    EXPECT_EQ(turned.w, -start.w);
    EXPECT_EQ(turned.y, -start.y);
}

TEST(Math, LookRotationTable) {
    struct Case {
        Vec3 forward;
        Vec3 expected_forward;
        Vec3 expected_up;
    };
    // The sloped case expects an up at right angles to its forward: 0.6 * -0.8 + 0.8 * 0.6 = 0.
    // The last shows that length does not matter.
    const Case cases[] = {
        {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{-1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
        {{0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}},
        {{0, 0, 5}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        const Quat q = look_rotation(c.forward);
        expect_near(rotate(q, kWorldForward), c.expected_forward);
        expect_near(rotate(q, kWorldUp), c.expected_up);
    }
}

TEST(Math, LookRotationAlongUpStillPointsForward) {
    // Forward parallel to up leaves the roll open, so only forward is checked.
    const Quat q = look_rotation({0, 1, 0});
    expect_near(rotate(q, kWorldForward), {0, 1, 0});
    EXPECT_EQ(look_rotation({0, 0, 0}), identity_rotation());
}

TEST(Math, SlerpClampsItsFraction) {
    const Quat a = identity_rotation();
    const Quat b = rotation_from_euler_degrees({0, 90, 0});
    EXPECT_EQ(slerp_clamped(a, b, -1.0f), a);
    EXPECT_EQ(slerp_clamped(a, b, 7.0f), b);
    expect_near(rotate(slerp_clamped(a, b, 0.5f), kWorldForward),
                rotate(rotation_from_euler_degrees({0, 45, 0}), kWorldForward));
}

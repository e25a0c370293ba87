#include "game/enemies/variants.hpp"

#include <gtest/gtest.h>

#include "game/enemies/roll.hpp"
#include "game/player/girasoldier.hpp"
#include "tests/game/enemies/shooter_scene.hpp"

using game_tests::ShooterLevel;

namespace {

// Each member of the family, as the roll declares it.
template <class T>
struct Member {
    using type = T;
    // Frames of 0.25 s from one shot to the next: the first sum beyond the cooldown (a 2 s
    // cooldown ends after nine frames, a 1 s one after five).
    static constexpr std::uint64_t gap = static_cast<std::uint64_t>(T::cooldown / 0.25f) + 1;
};

template <class M>
class VariantFamily : public ::testing::Test {};

template <class... T>
using MemberTypes = ::testing::Types<Member<T>...>;
using Members = game::EnemyRoll::only<game::IsVariant>::as<MemberTypes>;
TYPED_TEST_SUITE(VariantFamily, Members);

TYPED_TEST(VariantFamily, StaysDormantWhileEveryOtherClassIsAwake) {
    // Far on its right: it would walk and turn if awake.
    ShooterLevel<typename TypeParam::type> level(500.0f);
    game_tests::expect_sleeps_among_awake_classes(level, 20);
}

TYPED_TEST(VariantFamily, FiresAgainOnceItsCooldownHasPassed) {
    ShooterLevel<typename TypeParam::type> level(10.0f);
    const std::uint64_t gap = TypeParam::gap;
    level.events->step(static_cast<int>(2 * gap + 1));
    EXPECT_EQ(level.shots(), (std::vector<std::uint64_t>{1, 1 + gap, 1 + 2 * gap}));
}

TYPED_TEST(VariantFamily, WalksFastBeyondTwentyAndStandsAtTwenty) {
    struct Case {
        float soldier_x;
        float step;  // per frame
        bool fires;  // only a walk toward -x holds fire
    };
    for (const Case c : {Case{3.0f + 20.0f, 0.0f, true}, Case{3.0f - 20.0f, 0.0f, true},
                         Case{3.0f + 40.0f, 0.3f, true}, Case{3.0f - 40.0f, -0.3f, false}}) {
        ShooterLevel<typename TypeParam::type> level(c.soldier_x);
        level.events->step(10);
        EXPECT_NEAR(level.enemy_x(), 3.0f + 10 * c.step, 1e-4f) << c.soldier_x;
        EXPECT_EQ(level.shots().empty(), !c.fires) << c.soldier_x;
        // An animator on the object is never driven, walking, turning or firing.
        for (const auto& e : level.events->all()) EXPECT_NE(e.event["type"], "animator");
    }
}

}  // namespace

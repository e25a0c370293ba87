#include <gtest/gtest.h>

#include "game/player/girasoldier.hpp"
#include "platform/core/state_hash.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/probes.hpp"

using namespace testing_support;

TEST(StateHash, FollowsClassWideFieldsTransformsAndSceneFields) {
    auto e = make_engine(fixtures_dir() / "core");
    open_scene_text(*e, R"({"objects":[{"name":"A","components":[{"type":"FieldProbe","needed":1}]}]})");
    const std::uint64_t start = platform::state_hash(*e);
    EXPECT_EQ(platform::state_hash(*e), start);

    game::girasoldier::x = 3.0f;
    const std::uint64_t moved_soldier = platform::state_hash(*e);
    EXPECT_NE(moved_soldier, start);

    platform::Object* a = e->find_object("A");
    a->set_local_position({0, 1, 0});
    const std::uint64_t moved_object = platform::state_hash(*e);
    EXPECT_NE(moved_object, moved_soldier);

    a->get_component<FieldProbe>()->needed = 2.0f;
    EXPECT_NE(platform::state_hash(*e), moved_object);

    EXPECT_EQ(platform::to_hex(0x00ab), "00000000000000ab");
}

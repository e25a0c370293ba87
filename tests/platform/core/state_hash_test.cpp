/*
 * Checks platform::state_hash by changing one thing at a time and asking for a different number.
 * The changes are a class-wide game field, an object's position, a component's field, the passing
 * of frames, and single words of the scene text.
 */
#include "platform/core/state_hash.hpp"

#include <gtest/gtest.h>

#include "game/player/girasoldier.hpp"
#include "platform/setup/game.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/probes.hpp"

using namespace testing_support;

TEST(StateHash, FollowsClassWideFieldsTransformsAndSceneFields) {
    auto e = make_engine(fixtures_dir() / "core");
    open_scene_text(
        *e, R"({"objects":[{"name":"A","components":[{"type":"FieldProbe","needed":1}]}]})");
    // Hashing twice with nothing changed has to repeat, or the inequalities below would prove
    // nothing.
    const std::uint64_t start = platform::state_hash(*e);
    EXPECT_EQ(platform::state_hash(*e), start);

    // Written through the class name, not through an object of this scene, so the hash must look
    // beyond the scene's objects.
    game::girasoldier::x = 3.0f;
    const std::uint64_t moved_soldier = platform::state_hash(*e);
    EXPECT_NE(moved_soldier, start);

    // Each step compares with the hash taken just before it, so one change cannot hide behind an
    // earlier one.
    platform::Object* a = e->find_object("A");
    a->set_local_position({0, 1, 0});
    const std::uint64_t moved_object = platform::state_hash(*e);
    EXPECT_NE(moved_object, moved_soldier);

    a->get_component<FieldProbe>()->needed = 2.0f;
    EXPECT_NE(platform::state_hash(*e), moved_object);

    EXPECT_EQ(platform::to_hex(0x00ab), "00000000000000ab");
}

TEST(StateHash, FollowsRuntimeFieldsTheSceneCannotSet) {
    // A shot that does not move still ages: two frames of it are two states.
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[{"name":"Shot","components":[
        {"type":"ProjectileEffect","speed":0,"lifetime":10}]}]})");
    std::vector<std::uint64_t> hashes{platform::state_hash(*e)};
    for (int frame = 0; frame < 5; ++frame) {
        platform::run_logic_frame(*e);
        // Checked each frame so that a new hash cannot be put down to movement.
        ASSERT_EQ(e->find_object("Shot")->world_position(), platform::Vec3(0.0f));
        hashes.push_back(platform::state_hash(*e));
    }
    for (std::size_t i = 1; i < hashes.size(); ++i) EXPECT_NE(hashes[i], hashes[i - 1]) << i;
}

TEST(StateHash, FollowsFieldsThatReadBackAsTheirSceneValue) {
    // The same object in two scenes that differ in one field each: the hashes tell them apart.
    const std::string base = R"({"type":"Collider","shape":"box","layer":"enemy"},
        {"type":"ProjectileEffect","stopped_by":["ground"]},
        {"type":"Visual","shape":"sphere"},
        {"type":"UiText","anchor":"top"})";
    // Every call makes its own engine, so the repeated base hash also shows that nothing tied to
    // one engine instance gets in.
    auto hash_of = [](const std::string& components) {
        auto e = make_engine();
        open_scene_text(*e, R"({"objects":[{"name":"A","components":[)" + components + "]}]}");
        return platform::state_hash(*e);
    };
    const std::uint64_t reference = hash_of(base);
    EXPECT_EQ(hash_of(base), reference);
    const std::pair<std::string, std::string> changes[] = {
        {R"("layer":"enemy")", R"("layer":"player")"},
        {R"("shape":"box")", R"("shape":"capsule")"},
        {R"(["ground"])", R"(["ground","barrier"])"},
        {R"("shape":"sphere")", R"("shape":"plane")"},
        {R"("anchor":"top")", R"("anchor":"bottom")"},
    };
    for (const auto& [from, to] : changes) {
        std::string changed = base;
        // Each `from` must stand in the base text: a failed find gives npos, and replace then
        // throws.
        changed.replace(changed.find(from), from.size(), to);
        EXPECT_NE(hash_of(changed), reference) << to;
    }
}

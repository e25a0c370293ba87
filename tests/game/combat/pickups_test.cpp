/*
 * Follows a pickup from the soldier's touch to its burst, and checks what else the soldier's
 * collisions do. The soldier's handler sets girasoldier::Arma and raises a static flag belonging
 * to the pickup's class, but removes nothing itself. Objects of that class see the flag in their
 * own update, spawn an explosion and go, so a test must step a frame between touch and burst. The
 * flag lasts beyond the scene, which makes the same kind burst again in the next one.
 */
#include "game/combat/pickups.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/combat/colisionplayer.hpp"
#include "game/player/girasoldier.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::Object;

namespace {

using game::girasoldier;

// The four pickup flags in the order of their classes.
std::array<bool*, 4> taken() {
    // Each class has a static flag of its own, all called arma. The weapon number is not an index
    // here: "arma0" raises the flag at position 3.
    return {&game::Armadestruir::arma, &game::armadestruir2::arma, &game::armadestruir3::arma,
            &game::armadestruir4::arma};
}

// The soldier at (1, 2, 0) with his collision handler, and objects of the given names.
TestEngine soldier_scene(const std::vector<std::string>& others, const std::string& more = "") {
    auto e = make_engine();
    // The pieces join without stray commas only if `more` ends in one, as it goes before the
    // soldier, while each entry of `others` starts with one. The 45 degree turn of the template
    // shows whether an explosion takes its rotation.
    std::string json = R"({"templates":[{"name":"Boom","rotation":[0,0,45]}],"objects":[)" + more +
                       R"({"name":"Soldier","position":[1,2,0],"components":[
                           {"type":"colisionplayer","sexplo2":"Boom"}]})";
    for (std::size_t i = 0; i < others.size(); ++i)
        json += R"(,{"id":"o)" + std::to_string(i) + R"(","name":")" + others[i] + R"("})";
    open_scene_text(*e, json + "]}");
    return e;
}

// Expects a soldier in the scene and does not check for one. The handler is found by its type, so
// this also works on the scenes loaded from the combat fixture.
void touch(TestEngine& e, const std::string& name) {
    Object* soldier = e->find_object("Soldier");
    for (Object* o : e->objects())
        if (o->name() == name) {
            soldier->get_component<game::colisionplayer>()->on_collision_begin(*o);
            return;
        }
    FAIL() << "no object " << name;
}

std::size_t count(TestEngine& e, const std::string& name) {
    std::size_t n = 0;
    // The comparison adds 1 for a matching name and 0 otherwise.
    for (Object* o : e->objects()) n += o->name() == name;
    return n;
}

TEST(SoldierCollisions, EachPickupSelectsItsWeaponAndRaisesItsKindsFlag) {
    struct Case {
        const char* name;
        std::int32_t weapon;
        int flag;  // index into taken(): "arma0" is armadestruir4's, "arma1" Armadestruir's
    };
    for (const Case c :
         {Case{"arma0", 0, 3}, Case{"arma1", 1, 0}, Case{"arma2", 2, 1}, Case{"arma3", 3, 2}}) {
        auto e = soldier_scene({c.name});
        // Gives 3 before "arma2" and 2 before the others, so the expected weapon is never in hand
        // already. Without this "arma0" would prove nothing, because a new engine starts with
        // weapon 0.
        girasoldier::Arma = 2 + (c.weapon == 2);  // some other weapon before
        touch(e, c.name);
        EXPECT_EQ(girasoldier::Arma, c.weapon) << c.name;
        for (int f = 0; f < 4; ++f) EXPECT_EQ(*taken()[f], f == c.flag) << c.name << " " << f;
        EXPECT_FALSE(girasoldier::perdio);
        EXPECT_EQ(count(e, c.name), 1u) << "the soldier's handler removes nothing";
        EXPECT_EQ(count(e, "Boom(Clone)"), 0u);
    }
}

TEST(SoldierCollisions, EnemyShotsAndTheGroundLoseTheLevelWithAnExplosionEachTime) {
    // Two enemy shots and the ground have the same effect, so one body checks all three, each in a
    // new scene where perdio starts out false.
    for (const std::string name : {"InfernoRocket(Clone)", "PhotonShotMobile(Clone)", "suelo"}) {
        auto e = soldier_scene({name});
        touch(e, name);
        EXPECT_TRUE(girasoldier::perdio) << name;
        ASSERT_EQ(count(e, "Boom(Clone)"), 1u) << name;
        const Object* boom = e->find_object("Boom(Clone)");
        // The explosion appears exactly where the soldier stands, with no height added.
        EXPECT_EQ(boom->world_position(), platform::Vec3(1, 2, 0));
        EXPECT_EQ(boom->world_rotation(), e->find_template("Boom")->rotation());
        // Already lost: another hit still spawns another explosion.
        touch(e, name);
        EXPECT_EQ(count(e, "Boom(Clone)"), 2u) << name;
        EXPECT_EQ(count(e, name), 1u);
        EXPECT_NE(e->find_object("Soldier"), nullptr);
        EXPECT_EQ(girasoldier::Arma, 0);
    }
}

TEST(SoldierCollisions, NamesCountOnlyWhenExact) {
    // Most of these are near misses in case, spacing or suffix. The last two are exact names of
    // the player's own shots, which must not harm him.
    const std::vector<std::string> others{"Arma1",
                                          "arma1 ",
                                          " arma1",
                                          "ARMA0",
                                          "Suelo",
                                          "InfernoRocket",
                                          "PhotonShotMobile(clone)",
                                          "Rocket1Mobile(Clone)",
                                          "LightningBall(Clone)"};
    auto e = soldier_scene(others);
    for (const auto& name : others) touch(e, name);
    EXPECT_EQ(girasoldier::Arma, 0);
    EXPECT_FALSE(girasoldier::perdio);
    for (bool* f : taken()) EXPECT_FALSE(*f);
    EXPECT_EQ(count(e, "Boom(Clone)"), 0u);
}

TEST(SoldierCollisions, APickupTakenAfterTheLossStillChangesTheWeapon) {
    auto e = soldier_scene({"suelo", "arma3"});
    // The loss has to come first: the test shows that perdio does not stop the handler from taking
    // a pickup.
    touch(e, "suelo");
    touch(e, "arma3");
    EXPECT_TRUE(girasoldier::perdio);
    EXPECT_EQ(girasoldier::Arma, 3);
}

TEST(PickupBursts, EveryObjectOfTheTakenKindBurstsOnItsNextUpdate) {
    // Two armadestruir4 far apart, one armadestruir2; the soldier carries weapon 2.
    auto e = soldier_scene(
        {"arma0"},
        R"({"id":"p1","name":"arma0","position":[40,1,0],"components":[{"type":"armadestruir4","sexplo":"Boom"}]},
           {"id":"p2","name":"arma0","position":[-80,5,2],"components":[{"type":"armadestruir4","sexplo":"Boom"}]},
           {"id":"p3","name":"arma2","position":[7,1,0],"components":[{"type":"armadestruir2","sexplo":"Boom"}]},)");
    // Carrying weapon 2 without having touched "arma2" shows that armadestruir2 waits for its flag
    // and not for the weapon in hand.
    girasoldier::Arma = 2;
    // A frame with no flag raised, to show that pickups do not burst merely by being updated.
    e->step_frame();
    EXPECT_EQ(count(e, "Boom(Clone)"), 0u);
    // Just one object is touched, but the flag belongs to the class, so p1 and p2 both burst
    // however far apart they are.
    touch(e, "arma0");
    EXPECT_EQ(girasoldier::Arma, 0);
    EXPECT_EQ(count(e, "arma0"), 3u) << "nothing bursts before its update";
    e->step_frame();
    EXPECT_EQ(count(e, "arma0"), 1u);  // the plain object without a pickup class stays
    EXPECT_EQ(count(e, "arma2"), 1u);
    std::vector<platform::Vec3> at;
    for (Object* o : e->objects())
        if (o->name() == "Boom(Clone)") {
            at.push_back(o->world_position());
            EXPECT_EQ(o->world_rotation(), e->find_template("Boom")->rotation());
        }
    // The comparison includes the order: p1 comes before p2 in the scene and bursts first.
    EXPECT_EQ(at, (std::vector<platform::Vec3>{{40, 1, 0}, {-80, 5, 2}}));
    // One more frame adds no explosion, because the two that burst are gone and p3 belongs to a
    // kind not taken.
    e->step_frame();
    EXPECT_EQ(count(e, "Boom(Clone)"), 2u);
}

TEST(PickupBursts, AKindOnceTakenBurstsInEveryLaterScene) {
    auto e = make_engine(fixtures_dir() / "combat");
    e->open_scene(0);
    e->step_frame();
    // Raises Armadestruir's flag in scene 0. Nothing touches a pickup after this, so what bursts
    // in scene 1 does so through the flag alone.
    touch(e, "arma1");
    e->step_frame();
    EXPECT_EQ(count(e, "arma1"), 0u);
    EXPECT_EQ(count(e, "arma2"), 1u);
    EXPECT_EQ(count(e, "Boom(Clone)"), 1u);

    e->load_scene(1);
    e->step_frame();  // the load, then the first update of the new scene
    EXPECT_EQ(e->scene_index(), 1);
    EXPECT_EQ(count(e, "arma1"), 0u) << "both Armadestruir burst in their first frame";
    // Both explosions come from the new scene. The one counted in scene 0 went with it, or there
    // would be three.
    EXPECT_EQ(count(e, "Boom(Clone)"), 2u);
    EXPECT_EQ(count(e, "arma0"), 1u) << "another kind is still offered";
    // The weapon in hand is kept across the scene change just as the flag is.
    EXPECT_EQ(girasoldier::Arma, 1);
}

TEST(PickupBursts, SceneWithoutExplosionTemplateDoesNotLoad) {
    auto e = make_engine();
    for (const char* type : {"Armadestruir", "armadestruir4", "colisionplayer"}) {
        // The soldier's handler calls its explosion field sexplo2, the pickups call theirs sexplo,
        // and the error must name the right one.
        const std::string field = std::string(type) == "colisionplayer" ? "sexplo2" : "sexplo";
        try {
            open_scene_text(*e, std::string(R"({"objects":[{"name":"P","components":[{"type":")") +
                                    type + R"("}]}]})");
            // Reached only when the load did not throw, which is the failure this test looks for.
            ADD_FAILURE() << type << " loaded without " << field;
        } catch (const platform::SceneError& err) {
            EXPECT_NE(
                std::string(err.what()).find("field \"" + field + "\": required field is missing"),
                std::string::npos)
                << err.what();
        }
    }
}

}  // namespace

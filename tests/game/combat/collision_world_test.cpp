/*
 * Plays two shots through to their hits, one into an enemy and one into the soldier, and checks
 * what each leaves behind. Both tests build a scene from inline templates, step frames until the
 * expected result appears or sixty have passed, then check the class-wide flags, the single
 * explosion and its exact place.
 */
#include <gtest/gtest.h>

#include "game/enemies/infantry.hpp"
#include "game/player/girasoldier.hpp"
#include "platform/physics/physics.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::Object;

namespace {

// Counts exact name matches, which shows that a hit spawned one explosion and not several; finding
// an object by name could not tell.
std::size_t count(TestEngine& e, const std::string& name) {
    std::size_t n = 0;
    for (Object* o : e->objects()) n += o->name() == name;
    return n;
}

// Through the real collision world: shots fly by their projectile effect and the handlers
// hear of the contact in the collision step.
TEST(CollisionWorld, APlayerShotFlyingIntoAnEnemyMakesItBurst) {
    auto e = make_engine();
    open_scene_text(*e, R"({"templates":[
        {"name":"Boom"},
        {"name":"LightningBall","components":[{"type":"Collider","shape":"sphere","radius":0.2},
          {"type":"ProjectileEffect","speed":30,"lifetime":5}]}],
      "objects":[{"name":"Enemy","position":[8,0,0],"components":[
        {"type":"Collider","shape":"box","size":[0.3,2,1]},
        {"type":"colisionenemy","sexplo":"Boom"}]}]})");
    Object& shot = e->spawn(*e->find_template("LightningBall"), {0, 0.5f, 0});
    // The template gives speed and lifetime, and the direction is set here, along +x towards the
    // enemy at 8.
    shot.get_component<platform::ProjectileEffect>()->set_move_vector({1, 0, 0});
    for (int frame = 0; frame < 60 && e->find_object("Enemy"); ++frame) e->step_frame();
    EXPECT_EQ(e->find_object("Enemy"), nullptr);
    EXPECT_TRUE(game::girasoldier::maquina1);
    ASSERT_EQ(count(e, "Boom(Clone)"), 1u);
    // The explosion appears one unit above the enemy's position, not where the shot touched it.
    EXPECT_EQ(e->find_object("Boom(Clone)")->world_position(), platform::Vec3(8, 1, 0));
}

TEST(CollisionWorld, AnInfantryShotReachesTheSoldierAndLosesTheLevel) {
    auto e = make_engine();
    // Turned by -90 degrees about y, the enemy faces -x, which puts its muzzle at (2.5, 1, 0),
    // pointing at the soldier.
    open_scene_text(*e, R"({"templates":[
        {"name":"Boom"},
        {"name":"InfernoRocket","components":[{"type":"Collider","shape":"sphere","radius":0.2},
          {"type":"ProjectileEffect","speed":20,"lifetime":5}]}],
      "objects":[
        {"name":"Soldier","position":[-5,0,0],"components":[
          {"type":"Collider","shape":"box","size":[1,4,1]},
          {"type":"colisionplayer","sexplo2":"Boom"}]},
        {"name":"Enemy","position":[3,0,0],"rotation":[0,-90,0],"components":[
          {"type":"enemy1","spoder":"InfernoRocket","bala":"Muzzle"}],
          "children":[{"name":"Muzzle","position":[0,1,0.5]}]}]})");
    game::girasoldier::x = -5.0f;
    game::enemy1::activa = true;
    for (int frame = 0; frame < 60 && !game::girasoldier::perdio; ++frame) e->step_frame();
    EXPECT_TRUE(game::girasoldier::perdio);
    ASSERT_EQ(count(e, "Boom(Clone)"), 1u);
    EXPECT_EQ(e->find_object("Boom(Clone)")->world_position(), platform::Vec3(-5, 0, 0));
    // Unlike the enemy in the test above, the soldier's object stays in the scene after the hit.
    EXPECT_NE(e->find_object("Soldier"), nullptr);
}

}  // namespace

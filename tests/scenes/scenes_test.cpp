#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "backends/headless/control_driver.hpp"
#include "game/player/girasoldier.hpp"
#include "game/registry.hpp"
#include "platform/core/ui_text.hpp"
#include "platform/touch/touch_controls.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using nlohmann::json;
using platform::Object;

namespace {

std::vector<std::string> component_types(const Object& o) {
    std::vector<std::string> out;
    for (const auto& c : o.components()) out.push_back(c->type().name);
    return out;
}

bool has(const Object& o, const std::string& type) {
    const auto types = component_types(o);
    return std::find(types.begin(), types.end(), type) != types.end();
}

std::vector<Object*> carrying(platform::Engine& e, const std::string& type) {
    std::vector<Object*> out;
    for (Object* o : e.objects())
        if (has(*o, type)) out.push_back(o);
    return out;
}

TestEngine game_engine() { return make_engine(assets_dir()); }

}  // namespace

TEST(Scenes, EverySceneLoadsAndRunsForFiveSeconds) {
    for (int index = 0; index <= 8; ++index) {
        SCOPED_TRACE(index);
        auto e = game_engine();
        ASSERT_NO_THROW(e->open_scene(index));
        EXPECT_FALSE(e->scene_title().empty());
        for (int i = 0; i < 300; ++i) ASSERT_NO_THROW(e->step_frame()) << "frame " << i;
        // A menu waits for its player; a level may already have been lost.
        if (index == 0 || index == 1 || index == 8) {
            EXPECT_EQ(e->scene_index(), index);
        }
        EXPECT_FALSE(e->quit_requested());
    }
}

TEST(Scenes, EveryLevelDeclaresTheControlsTheGameNames) {
    // The names the keyboard, the gamepads, the autoplay and the soldier use: a control renamed
    // in a scene would leave the soldier deaf to it, silently.
    const platform::LevelControlNames names = game::trinchera().level_controls();
    int levels = 0;
    for (int index = 0; index <= 8; ++index) {
        SCOPED_TRACE(index);
        auto e = game_engine();
        e->open_scene(index);
        for (platform::TouchControls* tc : e->find_components<platform::TouchControls>()) {
            ++levels;
            EXPECT_NE(tc->find_thumbstick(names.move), nullptr) << names.move;
            EXPECT_NE(tc->find_button(names.jump), nullptr) << names.jump;
            EXPECT_NE(tc->find_button(names.fire), nullptr) << names.fire;
        }
    }
    EXPECT_GE(levels, 6);  // every level and the turret range carry touch controls
}

TEST(Scenes, TheSceneMapHasNoHoles) {
    auto e = game_engine();
    for (int index = 0; index <= 8; ++index) EXPECT_TRUE(e->scene_file(index)) << index;
    EXPECT_FALSE(e->scene_file(9));
}

TEST(Scenes, MenusHoldTheirMenuAndLabel) {
    const std::pair<int, std::string> menus[] = {{0, "inicio"}, {1, "nivel"}, {8, "gameover"}};
    for (const auto& [index, menu] : menus) {
        SCOPED_TRACE(index);
        auto e = game_engine();
        e->open_scene(index);
        EXPECT_EQ(carrying(*e, menu).size(), 1u);
        EXPECT_FALSE(carrying(*e, "UiText").empty());  // a title at least
        EXPECT_FALSE(carrying(*e, "Visual").empty());  // and a backdrop
    }
    auto e = game_engine();
    e->open_scene(1);
    const auto labels = carrying(*e, "textnivel");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(has(*labels[0], "UiText"));
    e->step_frame();
    e->step_frame();
    EXPECT_EQ(labels[0]->get_component<platform::UiText>()->text, "Nivel=1");
}

// What makes level 1 the whole game.
TEST(Scenes, LevelOneHoldsTheWholeGame) {
    auto e = game_engine();
    e->open_scene(2);

    const auto soldiers = carrying(*e, "girasoldier");
    ASSERT_EQ(soldiers.size(), 1u);
    EXPECT_LT(soldiers[0]->world_position().x, -20.0f);
    for (const char* c : {"colisionplayer", "CharacterMover", "AnimationPlayer", "Visual"})
        EXPECT_TRUE(has(*soldiers[0], c)) << c;

    // Every class of the activation table, each past its threshold.
    const std::pair<std::string, float> woken[] = {
        {"enemy1", -20},  {"enemy2", 50},   {"enemy3", -15},  {"enemy4", -10},  {"enemy5", 100},
        {"enemy6", 115},  {"enemy7", 120},  {"Denemy2", 100}, {"Denemy3", 215}, {"Denemy4", 25},
        {"Denemy5", 300}, {"Denemy6", 300}, {"Denemy7", 300}, {"Denemy8", 300}, {"cañon", 205},
        {"cañon2", 205},  {"canon3", 205}};
    for (const auto& [cls, threshold] : woken) {
        SCOPED_TRACE(cls);
        const auto members = carrying(*e, cls);
        ASSERT_FALSE(members.empty());
        for (const Object* m : members) {
            EXPECT_GT(m->world_position().x, threshold);
            // Each can be shot down.
            bool handler = false;
            for (const auto& t : component_types(*m))
                handler = handler || t.rfind("colision", 0) == 0 || t == "ColisionEnemyM";
            EXPECT_TRUE(handler);
        }
    }
    EXPECT_TRUE(carrying(*e, "enemy10").empty());

    for (const char* cannon : {"cañon", "cañon2", "canon3"}) {
        const Object* c = carrying(*e, cannon).front();
        EXPECT_GT(c->world_position().x, 205.0f);
        ASSERT_FALSE(c->children().empty());
        EXPECT_TRUE(has(*c->children().front(), "armaenemygira")) << cannon;
    }
    const auto bosses = carrying(*e, "ColisionEnemyM");
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_GT(bosses[0]->world_position().x, 300.0f);

    const std::pair<std::string, std::string> pickups[] = {{"arma0", "armadestruir4"},
                                                           {"arma1", "Armadestruir"},
                                                           {"arma2", "armadestruir2"},
                                                           {"arma3", "armadestruir3"}};
    for (const auto& [name, cls] : pickups) {
        const Object* p = e->find_object(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_TRUE(has(*p, cls)) << name;
        EXPECT_TRUE(has(*p, "Rotator")) << name;
        EXPECT_TRUE(has(*p, "Collider")) << name;
    }
    // The boss falls only to weapon 0: its pickup lies after the others, before the boss.
    EXPECT_LT(e->find_object("arma3")->world_position().x,
              e->find_object("arma0")->world_position().x);
    EXPECT_LT(e->find_object("arma0")->world_position().x, bosses[0]->world_position().x);

    int pits = 0;
    for (const Object* o : e->objects()) pits += o->name() == "suelo";
    EXPECT_GE(pits, 3);
    EXPECT_EQ(carrying(*e, "movebarrera").size(), 1u);
    const auto cameras = carrying(*e, "CameraView");
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_TRUE(has(*cameras[0], "movecamera"));

    const auto huds = e->find_components<platform::TouchControls>();
    ASSERT_EQ(huds.size(), 1u);
    for (const char* stick : {"LeftThumbStick", "RightThumbStick"})
        EXPECT_NE(huds[0]->find_thumbstick(stick), nullptr) << stick;
    for (const char* button : {"ButtonA", "ButtonB"}) {
        ASSERT_NE(huds[0]->find_button(button), nullptr) << button;
        EXPECT_FALSE(huds[0]->find_button(button)->hidden());
    }
    EXPECT_TRUE(huds[0]->find_thumbstick("RightThumbStick")->hidden());
    EXPECT_FALSE(huds[0]->find_thumbstick("RightThumbStick")->user_interaction());

    // Everything the player meets can be seen.
    const std::set<std::string> unseen = {"HUD", "Juego", "mira"};
    for (const Object* o : e->objects()) {
        if (o->parent() || o->components().empty() || unseen.count(o->name())) continue;
        EXPECT_TRUE(has(*o, "Visual") || has(*o, "CameraView")) << o->name() << " is invisible";
    }
}

TEST(Scenes, TurretRangeSwapsTheControls) {
    auto e = game_engine();
    e->open_scene(3);
    EXPECT_EQ(carrying(*e, "GiraArma").size(), 1u);
    int triggers = 0;
    for (const Object* o : e->objects())
        if (has(*o, "Collider") && o->name().rfind("cambio", 0) == 0) ++triggers;
    EXPECT_GE(triggers, 2);
}

TEST(Scenes, SharedTemplatesFlyAndBurstAway) {
    auto e = game_engine();
    for (const char* shot : {"LightningBall", "SlimeBallMobile", "PurpleTrailParticlesMobile",
                             "Rocket1Mobile", "InfernoRocket", "PhotonShotMobile"}) {
        const platform::Template* t = e->find_template(shot);
        ASSERT_NE(t, nullptr) << shot;
        std::set<std::string> types;
        for (const auto& c : t->root().components) types.insert(c.type->name);
        EXPECT_TRUE(types.count("ProjectileEffect") && types.count("Collider")) << shot;
    }
    // Every explosion removes itself: spawn each and let a few seconds pass.
    open_scene_text(*e, R"({"objects":[]})");
    for (const char* burst : {"Explosion", "Destello", "Chispa"}) {
        const platform::Template* t = e->find_template(burst);
        ASSERT_NE(t, nullptr) << burst;
        e->spawn(*t, {0, 0, 0});
    }
    EXPECT_EQ(e->objects().size(), 3u);
    for (int i = 0; i < 180; ++i) e->step_frame();
    EXPECT_TRUE(e->objects().empty());
}

// After a win, a new game from the game-over menu is played, not won by itself.
TEST(Scenes, ANewGameAfterAWinIsPlayedOut) {
    auto e = game_engine();
    e->open_scene(8);
    game::girasoldier::gano = true;
    headless::ControlDriver driver;
    e->step_frame();
    ASSERT_EQ(driver.click(*e, "Jugar"), "");
    e->step_frame();
    e->step_frame();
    ASSERT_EQ(e->scene_index(), 1);
    ASSERT_EQ(driver.click(*e, "Jugar"), "");
    e->step_frame();
    e->step_frame();
    ASSERT_EQ(e->scene_index(), 2);
    for (int i = 0; i < 180; ++i) e->step_frame();
    EXPECT_EQ(e->scene_index(), 2);
    EXPECT_FALSE(game::girasoldier::gano);
}

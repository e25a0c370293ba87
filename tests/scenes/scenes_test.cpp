#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
        std::ostringstream log;
        e->log().set_sink(&log);
        ASSERT_NO_THROW(e->open_scene(index));
        EXPECT_FALSE(e->scene_title().empty());
        for (int i = 0; i < 300; ++i) ASSERT_NO_THROW(e->step_frame()) << "frame " << i;
        // Nothing to warn about: the log holds the soldier's own line and nothing else.
        e->log().flush();
        std::istringstream lines(log.str());
        std::string line;
        int others = 0;
        while (std::getline(lines, line))
            others += line.rfind("maquina1", 0) != 0 || line.find("maquina2") == std::string::npos;
        EXPECT_EQ(others, 0) << log.str().substr(0, 2000);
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

bool is_enemy(const Object& o) {
    for (const auto& t : component_types(o))
        if ((t.rfind("colisionenemy", 0) == 0) || t == "ColisionEnemyM") return true;
    return false;
}

// A weapon-0 pickup that stays where it is: no pickup class makes it burst.
bool is_weapon0_rack(const Object& o) {
    return o.name() == "arma0" && !has(o, "armadestruir4") && has(o, "Collider");
}

// What makes each of the five levels a level, and the five together the whole game.
TEST(Scenes, LevelsHoldTheWholeGameBetweenThem) {
    const int level_scenes[] = {2, 4, 5, 6, 7};
    std::map<std::string, int> classes_seen;
    std::vector<std::size_t> enemy_counts;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto e = game_engine();
        e->open_scene(level_scenes[level - 1]);

        const auto soldiers = carrying(*e, "girasoldier");
        ASSERT_EQ(soldiers.size(), 1u);
        const float start = soldiers[0]->world_position().x;
        for (const char* c : {"colisionplayer", "CharacterMover", "AnimationPlayer", "Visual"})
            EXPECT_TRUE(has(*soldiers[0], c)) << c;

        // Every enemy can be shot down; the boss is the last of them and the only one.
        const auto bosses = carrying(*e, "ColisionEnemyM");
        ASSERT_EQ(bosses.size(), 1u);
        const float boss_x = bosses[0]->world_position().x;
        std::size_t enemies = 0;
        for (const Object* o : e->objects()) {
            if (o->parent() || !is_enemy(*o)) continue;
            ++enemies;
            EXPECT_GT(o->world_position().x, start) << o->name() << " stands behind the start";
            EXPECT_LE(o->world_position().x, boss_x) << o->name() << " stands beyond the boss";
        }
        enemy_counts.push_back(enemies);

        const std::pair<std::string, float> woken[] = {
            {"enemy1", -20},  {"enemy2", 50},   {"enemy3", -15},  {"enemy4", -10},  {"enemy5", 100},
            {"enemy6", 115},  {"enemy7", 120},  {"Denemy2", 100}, {"Denemy3", 215}, {"Denemy4", 25},
            {"Denemy5", 300}, {"Denemy6", 300}, {"Denemy7", 300}, {"Denemy8", 300}, {"cañon", 205},
            {"cañon2", 205},  {"canon3", 205}};
        for (const auto& [cls, threshold] : woken) {
            for (const Object* m : carrying(*e, cls)) {
                ++classes_seen[cls];
                // Placed where the soldier wakes its class before he reaches it.
                EXPECT_GT(m->world_position().x, threshold) << m->name();
                EXPECT_TRUE(is_enemy(*m)) << m->name();
            }
        }
        EXPECT_TRUE(carrying(*e, "enemy10").empty());
        for (const char* cannon : {"cañon", "cañon2", "canon3"}) {
            for (const Object* c : carrying(*e, cannon)) {
                if (c == bosses[0]) continue;
                ASSERT_FALSE(c->children().empty());
                EXPECT_TRUE(has(*c->children().front(), "armaenemygira")) << c->name();
            }
        }

        // Pickups carry the class that makes their kind burst. Weapon 0, the boss's bane,
        // stays to be taken at the start and again before the boss, whatever came before.
        const std::pair<std::string, std::string> kinds[] = {
            {"arma1", "Armadestruir"}, {"arma2", "armadestruir2"}, {"arma3", "armadestruir3"}};
        int pickups = 0;
        for (const auto& [name, cls] : kinds) {
            for (const Object* p : e->objects()) {
                if (p->name() != name) continue;
                ++pickups;
                EXPECT_TRUE(has(*p, cls) && has(*p, "Rotator") && has(*p, "Collider")) << name;
            }
        }
        EXPECT_GE(pickups, 1);
        std::vector<float> racks;
        for (const Object* o : e->objects())
            if (is_weapon0_rack(*o)) racks.push_back(o->world_position().x);
        ASSERT_EQ(racks.size(), 2u);
        std::sort(racks.begin(), racks.end());
        EXPECT_LT(std::fabs(racks[0] - start), 2.0f);
        EXPECT_LT(racks[1], boss_x);
        for (const Object* o : e->objects()) {
            if (o->name().rfind("arma", 0) == 0 && o->name() != "arma0") {
                EXPECT_LT(o->world_position().x, racks[1]) << o->name() << " after the last rack";
            }
        }

        // Pits: level 1 has one to learn on, the later ones several, and blocks to jump on
        // and take cover behind.
        int pits = 0, blocks = 0;
        for (const Object* o : e->objects()) {
            pits += o->name() == "suelo";
            blocks += o->name() == "terreno" && o->world_position().y > -1.0f;
        }
        if (level == 1) {
            EXPECT_EQ(pits, 1);
        } else {
            EXPECT_GE(pits, 3);
            EXPECT_GE(blocks, 3);
            EXPECT_FALSE(carrying(*e, "cañon").empty() && carrying(*e, "cañon2").empty() &&
                         carrying(*e, "canon3").empty());
        }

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
    // Between them the levels use every class the soldier wakes.
    EXPECT_EQ(classes_seen.size(), 17u);
    // The first level is the gentlest, the last the hardest.
    EXPECT_EQ(*std::min_element(enemy_counts.begin(), enemy_counts.end()), enemy_counts.front());
    EXPECT_EQ(*std::max_element(enemy_counts.begin(), enemy_counts.end()), enemy_counts.back());
    EXPECT_LT(enemy_counts.front(), enemy_counts.back());
}

// Every level reads its left stick as the soldier expects: the unit direction from the first
// pixel off centre and the knob's distance over its whole travel, so a half push runs at half
// his speed and a slight push already turns and walks him (and aims the turret).
TEST(Scenes, EveryLevelsStickRunsTheSoldierAtDistanceOverTravel) {
    struct Push {
        float x;         // the stick's x, a fraction of its travel
        float velocity;  // units per second along x
        bool turned;     // facing -x
    };
    const Push pushes[] = {{0.5f, 2.5f, false}, {-0.1f, -0.5f, true}, {1.0f, 5.0f, false}};
    for (int index : {2, 3, 4, 5, 6, 7}) {
        for (const Push& push : pushes) {
            SCOPED_TRACE("scene " + std::to_string(index) + ", push " + std::to_string(push.x));
            auto e = game_engine();
            e->open_scene(index);
            const auto soldiers = carrying(*e, "girasoldier");
            ASSERT_EQ(soldiers.size(), 1u);
            Object& soldier = *soldiers[0];
            for (int i = 0; i < 30; ++i) e->step_frame();  // standing on the ground
            headless::ControlDriver driver;
            ASSERT_EQ(driver.hold_stick(*e, "LeftThumbStick", push.x, 0.0f), "");
            e->step_frame();
            const float from = soldier.world_position().x;
            constexpr int kFrames = 12;
            for (int i = 0; i < kFrames; ++i) e->step_frame();
            const float velocity = (soldier.world_position().x - from) / (kFrames / 60.0f);
            EXPECT_NEAR(velocity, push.velocity, 1e-3f);
            EXPECT_EQ(soldier.get_component<game::girasoldier>()->izq, push.turned);
            if (index == 3 && push.x < 0.0f) {
                // The turret looks along the stick as well.
                const auto turrets = carrying(*e, "GiraArma");
                ASSERT_EQ(turrets.size(), 1u);
                const platform::Vec3 forward = turrets[0]->forward();
                EXPECT_NEAR(forward.x, -1.0f, 1e-5f);
                EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
            }
        }
    }
}

// The first picture of a level shows the soldier, wherever an earlier attempt left the
// published x: the camera follows him in the frame he stands in.
TEST(Scenes, TheFirstFrameOfEveryLevelShowsTheSoldier) {
    for (int index : {2, 3, 4, 5, 6, 7}) {
        for (float earlier_x : {0.0f, 250.0f, -500.0f}) {
            SCOPED_TRACE("scene " + std::to_string(index) + " after x " +
                         std::to_string(earlier_x));
            auto e = game_engine();
            game::girasoldier::x = earlier_x;
            e->open_scene(index);
            e->step_frame();
            const auto soldiers = carrying(*e, "girasoldier");
            const auto cameras = carrying(*e, "CameraView");
            ASSERT_EQ(soldiers.size(), 1u);
            ASSERT_FALSE(cameras.empty());
            // The soldier's chest, through the first camera as the renderer takes it, on a
            // 16:9 screen.
            const Object& camera = *cameras[0];
            const float fov = camera.get_component<platform::CameraView>()->field_of_view;
            const platform::Vec3 v =
                soldiers[0]->world_position() + platform::Vec3(0, 1, 0) - camera.world_position();
            const float depth = glm::dot(v, camera.forward());
            ASSERT_GT(depth, 0.0f);
            const float half_height = depth * std::tan(glm::radians(fov) * 0.5f);
            EXPECT_LT(std::fabs(glm::dot(v, camera.up())), half_height);
            EXPECT_LT(std::fabs(glm::dot(v, camera.right())), half_height * 16.0f / 9.0f);
        }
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
    // Dummies that never shoot back, to be aimed at high and low.
    std::set<float> heights;
    for (const Object* o : carrying(*e, "enemy10")) heights.insert(o->world_position().y);
    EXPECT_GE(carrying(*e, "enemy10").size(), 6u);
    EXPECT_GE(heights.size(), 3u);
    EXPECT_EQ(carrying(*e, "ColisionEnemyM").size(), 1u);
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
    ASSERT_EQ(e->scene_index(), 4);  // the win offered level 2
    for (int i = 0; i < 180; ++i) e->step_frame();
    EXPECT_EQ(e->scene_index(), 4);
    EXPECT_FALSE(game::girasoldier::gano);
}

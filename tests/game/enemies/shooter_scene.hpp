#pragma once
// A tiny level with one shooting enemy, its muzzle and its shot template.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "game/player/girasoldier.hpp"
#include "game/registry.hpp"
#include "tests/game/enemies/frame_events.hpp"
#include "tests/support/fixture.hpp"

namespace game_tests {

struct ShooterScene {
    std::string type;           // the enemy's component type
    float x = 3.0f;             // the enemy stands at (x, 0, 0), placed facing -x
    bool animator = true;       // an Animator with "corre" and "dispara" on the enemy
    bool projectile = true;     // the shot template carries a projectile effect
    std::string extra_objects;  // more objects, each followed by a comma

    std::string json() const {
        const std::string shot_components =
            projectile ? R"([{"type":"ProjectileEffect","speed":0,"lifetime":100}])" : "[]";
        std::string enemy_components;
        if (animator)
            enemy_components += R"({"type":"Animator","parameters":["corre","dispara"]},)";
        enemy_components += R"({"type":")" + type + R"(","spoder":"EnemyShot","bala":"Muzzle"})";
        return R"({"templates":[{"name":"EnemyShot","rotation":[0,45,0],"components":)" +
               shot_components + R"(}],"objects":[)" + extra_objects +
               R"({"name":"Enemy","position":[)" + std::to_string(x) +
               R"(,0,0],"rotation":[0,-90,0],"components":[)" + enemy_components +
               R"(],"children":[{"name":"Muzzle","position":[0.2,1.5,0.6],"rotation":[-10,0,0]}]}]})";
    }
};

// The scene name a component class is registered under.
template <class T>
std::string type_name() {
    return testing_support::registry().find(typeid(T))->name;
}

// Raises every enemy class's wake-up flag except `own`, as a soldier far to the right would.
inline void wake_every_class_but(std::string_view own) {
    for (const auto& entry : game::class_wide_state().entries()) {
        const std::string_view name = entry.name;
        if (name.size() > 7 && name.substr(name.size() - 7) == ".activa" && name != own)
            *std::get<bool*>(entry.storage) = true;
    }
}

// A fresh engine with one awake enemy of class Enemy at x = 3, the soldier at `soldier_x`,
// every event recorded from the first frame on.
template <class Enemy>
struct ShooterLevel {
    explicit ShooterLevel(float soldier_x, float dt = 0.25f, ShooterScene scene = {})
        : e(testing_support::make_engine({}, dt)) {
        if (scene.type.empty()) scene.type = type_name<Enemy>();
        testing_support::open_scene_text(*e, scene.json());
        game::girasoldier::x = soldier_x;
        Enemy::activa = true;
        events.emplace(*e);
    }
    platform::Object& enemy() { return *e->find_object("Enemy"); }
    float enemy_x() { return enemy().world_position().x; }
    std::vector<std::uint64_t> shots() const { return events->spawn_frames("EnemyShot(Clone)"); }

    testing_support::TestEngine e;
    std::optional<FrameEvents> events;
};

// With every other enemy class awake and this one not, `frames` frames change nothing: the
// enemy neither moves, nor turns, nor fires, nor shows anything.
template <class Enemy>
void expect_sleeps_among_awake_classes(ShooterLevel<Enemy>& level, int frames) {
    Enemy::activa = false;
    wake_every_class_but(type_name<Enemy>() + ".activa");
    const platform::Vec3 position = level.enemy().world_position();
    const platform::Quat rotation = level.enemy().world_rotation();
    level.events->step(frames);
    EXPECT_EQ(level.enemy().world_position(), position);
    EXPECT_EQ(level.enemy().world_rotation(), rotation);
    EXPECT_TRUE(level.events->all().empty());
}

}  // namespace game_tests

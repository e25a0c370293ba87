#pragma once
#include <type_traits>

#include "game/enemies/shooter.hpp"

namespace game {

// Faster enemy soldiers without animator: members differ in their flag and shot cooldown.
// They walk 0.3 per frame while the soldier is more than 20 away, face him and fire while
// not running; the animator on their object is looked up but never driven.
template <class Member>
class VariantEnemy : public Shooter {
  public:
    static inline constinit bool activa = false;
    static constexpr float walk_distance = 20.0f;
    static constexpr float walk_step = 0.3f;  // units per frame, not scaled by time

    void on_update() override {
        if (!activa) return;
        count_cooldown(Member::cooldown);
        count_fire_animation();
        record_position();
        walk_right(walk_distance, walk_step);
        walk_left(walk_distance, walk_step);
        face_soldier();
        if (!poder && !corriendo) fire();
    }
};

template <class T>
using IsVariant = std::is_base_of<VariantEnemy<T>, T>;

// Each member: its class name, the soldier's x beyond which it wakes, its shot cooldown.
// clang-format off
class enemy2 : public VariantEnemy<enemy2> { public: static constexpr const char* name = "enemy2"; static constexpr float wakes_beyond = 50.0f, cooldown = 2.0f; };
// Nothing in the game raises enemy10.activa, so an enemy10 stays dormant.
class enemy10 : public VariantEnemy<enemy10> { public: static constexpr const char* name = "enemy10"; static constexpr float wakes_beyond = kNeverWakes, cooldown = 1.0f; };
class Denemy2 : public VariantEnemy<Denemy2> { public: static constexpr const char* name = "Denemy2"; static constexpr float wakes_beyond = 100.0f, cooldown = 2.0f; };
class Denemy3 : public VariantEnemy<Denemy3> { public: static constexpr const char* name = "Denemy3"; static constexpr float wakes_beyond = 215.0f, cooldown = 2.0f; };
class Denemy4 : public VariantEnemy<Denemy4> { public: static constexpr const char* name = "Denemy4"; static constexpr float wakes_beyond = 25.0f, cooldown = 2.0f; };
class Denemy5 : public VariantEnemy<Denemy5> { public: static constexpr const char* name = "Denemy5"; static constexpr float wakes_beyond = 300.0f, cooldown = 2.0f; };
class Denemy6 : public VariantEnemy<Denemy6> { public: static constexpr const char* name = "Denemy6"; static constexpr float wakes_beyond = 300.0f, cooldown = 2.0f; };
class Denemy7 : public VariantEnemy<Denemy7> { public: static constexpr const char* name = "Denemy7"; static constexpr float wakes_beyond = 300.0f, cooldown = 2.0f; };
class Denemy8 : public VariantEnemy<Denemy8> { public: static constexpr const char* name = "Denemy8"; static constexpr float wakes_beyond = 300.0f, cooldown = 2.0f; };
// clang-format on

}  // namespace game

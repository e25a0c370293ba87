#pragma once
#include <string_view>
#include <type_traits>

#include "game/enemies/shooter.hpp"
#include "platform/core/fetch.hpp"

namespace game {

// Infantry enemies: one behaviour, members differing in their wake-up flag and walk distance.
// Once awake they walk toward the soldier while he is far, face him and fire every 2 s while
// not running; the animator shows "corre" (running) and "dispara" (firing).
template <class Member>
class InfantryEnemy : public Shooter {
  public:
    static inline constinit bool activa = false;
    static constexpr float walk_step = 0.1f;  // units per frame, not scaled by time
    static constexpr float cooldown = 2.0f;

    void on_create() override {
        Shooter::on_create();
        if (anim) {
            corre_ = anim->parameter("corre");
            dispara_ = anim->parameter("dispara");
        }
    }

    void on_update() override {
        if (!activa) return;
        // The animator is read at the end; its line comes in while the steps before run.
        if (anim) platform::fetch_ahead(anim, sizeof(platform::Animator));
        count_cooldown(cooldown);
        if (count_fire_animation()) show(dispara_, "dispara", false);
        record_position();
        if (walk_right(Member::walk_distance, walk_step)) {
            show(dispara_, "dispara", false);
            show(corre_, "corre", true);
        } else {
            show(corre_, "corre", false);
        }
        // Walking toward -x is the only walk that counts as running: this write wins.
        if (walk_left(Member::walk_distance, walk_step)) {
            show(dispara_, "dispara", false);
            show(corre_, "corre", true);
        } else {
            show(corre_, "corre", false);
        }
        face_soldier();
        if (!poder && !corriendo) {
            fire();
            show(dispara_, "dispara", true);
            show(corre_, "corre", false);
        }
    }

  private:
    // An enemy without an animator still walks and fires; it just shows nothing. A parameter
    // its animator does not list goes by name (a list-free animator keeps it; a listed one
    // says it has no such parameter).
    void show(int index, std::string_view parameter, bool value) {
        if (!anim) return;
        if (index >= 0)
            anim->set_listed(index, value);
        else
            anim->set_bool(parameter, value);
    }
    // The animator's places of the two parameters, looked up once.
    int corre_ = -1;
    int dispara_ = -1;
};

template <class T>
using IsInfantry = std::is_base_of<InfantryEnemy<T>, T>;

// Each member: its class name, the soldier's x beyond which it wakes, its walk distance.
// clang-format off
class enemy1 : public InfantryEnemy<enemy1> { public: static constexpr const char* name = "enemy1"; static constexpr float wakes_beyond = -20.0f, walk_distance = 20.0f; };
class enemy3 : public InfantryEnemy<enemy3> { public: static constexpr const char* name = "enemy3"; static constexpr float wakes_beyond = -15.0f, walk_distance = 25.0f; };
class enemy4 : public InfantryEnemy<enemy4> { public: static constexpr const char* name = "enemy4"; static constexpr float wakes_beyond = -10.0f, walk_distance = 30.0f; };
class enemy5 : public InfantryEnemy<enemy5> { public: static constexpr const char* name = "enemy5"; static constexpr float wakes_beyond = 100.0f, walk_distance = 30.0f; };
class enemy6 : public InfantryEnemy<enemy6> { public: static constexpr const char* name = "enemy6"; static constexpr float wakes_beyond = 115.0f, walk_distance = 30.0f; };
class enemy7 : public InfantryEnemy<enemy7> { public: static constexpr const char* name = "enemy7"; static constexpr float wakes_beyond = 120.0f, walk_distance = 30.0f; };
// clang-format on

}  // namespace game

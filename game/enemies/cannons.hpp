#pragma once
#include "game/enemies/shooter.hpp"

namespace game {

// Stationary cannons: members differ only in their wake-up flag. Once awake a cannon fires
// along its muzzle whenever its 2 s cooldown is idle, wherever the soldier is.
template <class Member>
class Cannon : public Shooter {
public:
    static inline bool activa = false;
    static constexpr float cooldown = 2.0f;

    void on_update() override {
        if (!activa) return;
        count_cooldown(cooldown);
        count_fire_animation();
        record_position();
        if (!poder) fire();
    }
};

// clang-format off
class cañon : public Cannon<cañon> {};
class cañon2 : public Cannon<cañon2> {};
class canon3 : public Cannon<canon3> {};
// clang-format on

// Has no fields and no behaviour; scene objects may carry it all the same.
class ca : public platform::Component {};

}  // namespace game

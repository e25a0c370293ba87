#pragma once
#include <type_traits>

#include "game/enemies/shooter.hpp"

namespace game {

// Stationary cannons: members differ only in their wake-up flag. Once awake a cannon fires
// along its muzzle whenever its 2 s cooldown is idle, wherever the soldier is.
template <class Member>
class Cannon : public Shooter {
  public:
    static inline constinit bool activa = false;
    static constexpr float cooldown = 2.0f;

    void on_update() override {
        if (!activa) return;
        count_cooldown(cooldown);
        count_fire_animation();
        record_position();
        if (!poder) fire();
    }
};

template <class T>
using IsCannon = std::is_base_of<Cannon<T>, T>;

// Each member: its class name and the soldier's x beyond which it wakes.
// clang-format off
class cañon : public Cannon<cañon> { public: static constexpr const char* name = "cañon"; static constexpr float wakes_beyond = 205.0f; };
class cañon2 : public Cannon<cañon2> { public: static constexpr const char* name = "cañon2"; static constexpr float wakes_beyond = 205.0f; };
class canon3 : public Cannon<canon3> { public: static constexpr const char* name = "canon3"; static constexpr float wakes_beyond = 205.0f; };
// clang-format on

// Has no fields and no behaviour; scene objects may carry it all the same.
class ca : public platform::Component {};

}  // namespace game

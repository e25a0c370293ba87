#pragma once
#include <limits>

#include "platform/anim/animation.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/physics.hpp"

namespace game {

// The wake-up point of an enemy class that nothing in the game wakes: no x is beyond it.
inline constexpr float kNeverWakes = std::numeric_limits<float>::infinity();

// What every enemy that shoots has in common: its fields, in the order the scenes know them,
// and the steps of its frame. The families decide which steps run and with which constants.
class Shooter : public platform::Component {
  public:
    // The shot template and the muzzle, both required in the scene.
    template <class T>
    static void describe(platform::FieldList<T>& f) {
        f.add("spoder", &T::spoder, platform::Need::required)
            .add("bala", &T::bala, platform::Need::required)
            .runtime("poder", &Shooter::poder)
            .runtime("tiempopoder", &Shooter::tiempopoder)
            .runtime("x", &Shooter::x)
            .runtime("y", &Shooter::y)
            .runtime("izq", &Shooter::izq)
            .runtime("disparanim", &Shooter::disparanim)
            .runtime("tiempodispara", &Shooter::tiempodispara)
            .runtime("corriendo", &Shooter::corriendo);
    }

    void on_create() override;

  protected:
    // What every frame reads comes first, beside the component's own fields, so that it lies
    // in the one cache line the update pass fetches ahead; what only firing reads after it.
    bool poder = false;
    bool izq = false;
    bool disparanim = false;
    bool corriendo = false;
    float tiempopoder = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float tiempodispara = 0.0f;
    platform::Animator* anim = nullptr;
    platform::ProjectileEffect* projectileEffect = nullptr;
    platform::Object* pspoder = nullptr;

  public:
    const platform::Template* spoder = nullptr;
    platform::Object* bala = nullptr;

  protected:
    // Shot cooldown: idle again in the first frame in which more than `limit` seconds have
    // passed since the shot.
    void count_cooldown(float limit);
    // Firing-animation timer, ending after more than 2 s. True in the frames in which more
    // than 1 s has passed since the shot (up to and including the one that ends it).
    bool count_fire_animation();
    void record_position();
    // The two walking tests: one `step` toward the soldier while he is more than `distance`
    // away on that side. Each sets and returns `corriendo`, so the second one has the last word.
    bool walk_right(float distance, float step);
    bool walk_left(float distance, float step);
    // Half a turn about the own vertical axis each time the soldier's x is crossed.
    void face_soldier();
    // One shot one unit ahead of the muzzle along the own facing; starts the cooldown and the
    // firing animation.
    void fire();
};

}  // namespace game

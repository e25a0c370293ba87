#include "game/enemies/shooter.hpp"

#include "game/enemies/shot.hpp"
#include "game/player/girasoldier.hpp"

namespace game {

void Shooter::on_create() { anim = object().get_component<platform::Animator>(); }

void Shooter::count_cooldown(float limit) {
    if (!poder) return;
    tiempopoder += engine().delta_time();
    if (tiempopoder > limit) {
        tiempopoder = 0.0f;
        poder = false;
    }
}

bool Shooter::count_fire_animation() {
    if (!disparanim) return false;
    tiempodispara += engine().delta_time();
    const bool past_one_second = tiempodispara > 1.0f;
    if (tiempodispara > 2.0f) {
        tiempodispara = 0.0f;
        disparanim = false;
    }
    return past_one_second;
}

void Shooter::record_position() {
    const platform::Vec3 p = object().world_position();
    x = p.x;
    y = p.y;
}

bool Shooter::walk_right(float distance, float step) {
    platform::Vec3 p = object().world_position();
    corriendo = p.x < girasoldier::x - distance;
    if (corriendo) {
        p.x = p.x + step;
        object().set_world_position(p);
    }
    return corriendo;
}

bool Shooter::walk_left(float distance, float step) {
    platform::Vec3 p = object().world_position();
    corriendo = p.x > girasoldier::x + distance;
    if (corriendo) {
        p.x = p.x - step;
        object().set_world_position(p);
    }
    return corriendo;
}

void Shooter::face_soldier() {
    if (object().world_position().x < girasoldier::x && !izq) {
        object().rotate_local(platform::kWorldUp, 180.0f);
        izq = true;
    }
    if (object().world_position().x > girasoldier::x && izq) {
        object().rotate_local(platform::kWorldUp, 180.0f);
        izq = false;
    }
}

void Shooter::fire() {
    // A removed muzzle stays in memory, inert, until the scene is left (the field refers to
    // it), so the pointer can be asked whether it is still in the scene.
    const platform::Object* muzzle = bala && !bala->removed() ? bala : nullptr;
    if (spoder && muzzle) {
        const LaunchedShot shot = launch_shot(engine(), *spoder, *muzzle, object().forward());
        pspoder = shot.object;
        projectileEffect = shot.effect;
    }
    poder = true;
    disparanim = true;
}

}  // namespace game

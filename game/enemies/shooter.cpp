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
    const platform::Object& o = object();
    if (!o.parent()) {
        x = o.local_position().x;
        y = o.local_position().y;
        return;
    }
    const platform::Vec3 p = o.world_position();
    x = p.x;
    y = p.y;
}

namespace {

// The object's world x, as a float read straight from the object when it has no parent (every
// enemy of a level): the whole position is read only by a walk that moves.
float world_x(const platform::Object& o) {
    return o.parent() ? o.world_position().x : o.local_position().x;
}

// One step of `dx` along x; the same value as setting the world position with x + dx.
void step_x(platform::Object& o, float dx) {
    // A new vector from the three floats: writing x alone into a copy makes the compiler
    // store the copy in two pieces and read it back whole, which stalls the processor.
    if (!o.parent()) {
        const platform::Vec3 p = o.local_position();
        o.set_local_position(platform::Vec3(p.x + dx, p.y, p.z));
        return;
    }
    const platform::Vec3 p = o.world_position();
    o.set_world_position(platform::Vec3(p.x + dx, p.y, p.z));
}

}  // namespace

bool Shooter::walk_right(float distance, float step) {
    platform::Object& o = object();
    corriendo = world_x(o) < girasoldier::x - distance;
    if (corriendo) step_x(o, step);
    return corriendo;
}

bool Shooter::walk_left(float distance, float step) {
    platform::Object& o = object();
    corriendo = world_x(o) > girasoldier::x + distance;
    if (corriendo) step_x(o, -step);
    return corriendo;
}

void Shooter::face_soldier() {
    platform::Object& o = object();
    if (world_x(o) < girasoldier::x && !izq) {
        o.rotate_local(platform::kWorldUp, 180.0f);
        izq = true;
    }
    if (world_x(o) > girasoldier::x && izq) {
        o.rotate_local(platform::kWorldUp, 180.0f);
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

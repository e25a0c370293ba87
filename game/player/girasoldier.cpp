/*
 * Runs the soldier's frame: the end-of-level wait, published position, enemy waking, weapon, jump
 * timing and movement, in that order. Timers and flags carry state between frames, so several
 * steps act on what the previous frame left behind. The static fields outlive a scene change,
 * which is why the menus clear the end-of-game flags before a new game. Weapons are rows of a
 * table, shared by the model switch, the firing and the template check.
 */
#include "game/player/girasoldier.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "game/enemies/roll.hpp"
#include "platform/core/engine.hpp"

namespace game {
using platform::Need;
using platform::Object;
using platform::Template;

namespace {

// Weapon `girasoldier::Arma`: the model shown, the models hidden and the shot it fires. The
// models are not in the order of their fields: weapon 1 shows `verde`.
struct Weapon {
    // Pointers to members rather than objects, so one constant table serves whichever soldier
    // applies it with `this->*`.
    Object* girasoldier::*shown;
    std::array<Object * girasoldier::*, 3> hidden;
    const Template* girasoldier::*shot;
    Object* girasoldier::*last_shot;
    const char* shot_field;
};
const std::array<Weapon, 4> kWeapons{{
    {&girasoldier::bluebeam,
     {&girasoldier::firebeam, &girasoldier::verde, &girasoldier::basoca},
     &girasoldier::spoder,
     &girasoldier::pspoder,
     "spoder"},
    {&girasoldier::verde,
     {&girasoldier::bluebeam, &girasoldier::firebeam, &girasoldier::basoca},
     &girasoldier::spoder1,
     &girasoldier::pspoder1,
     "spoder1"},
    {&girasoldier::firebeam,
     {&girasoldier::bluebeam, &girasoldier::verde, &girasoldier::basoca},
     &girasoldier::spoder2,
     &girasoldier::pspoder2,
     "spoder2"},
    {&girasoldier::basoca,
     {&girasoldier::bluebeam, &girasoldier::firebeam, &girasoldier::verde},
     &girasoldier::spoder3,
     &girasoldier::pspoder3,
     "spoder3"},
}};

const Weapon* selected_weapon() {
    // `Arma` is public and can hold any number. Outside the table the callers do nothing: the
    // models stay as they are and no shot leaves.
    if (girasoldier::Arma < 0 || girasoldier::Arma >= static_cast<std::int32_t>(kWeapons.size()))
        return nullptr;
    return &kWeapons[static_cast<std::size_t>(girasoldier::Arma)];
}

const char* text_of(bool b) { return b ? "True" : "False"; }

constexpr float kFireCooldown = 0.5f;    // seconds between shots while B is held
constexpr float kJumpPeriod = 1.0f;      // seconds before another roll can play
constexpr float kEndOfLevelWait = 1.0f;  // seconds from the win or loss to the scene load
// The stick moves the soldier only while it points within about 23.6 degrees of the
// horizontal. Compared in double precision: a stick reading 0.4f (slightly above 0.4) is
// outside the band.
constexpr double kSteepStick = 0.4;

const char* const kIdleClip = "infantry_combat_idle";
const char* const kRunClip = "infantry_combat_run";
const char* const kRollClip = "akimbo_combat_roll";
const char* const kDeathClip = "infantry_death_A";

}  // namespace

void girasoldier::describe(platform::FieldList<girasoldier>& f) {
    f.add("touchControls",
          static_cast<platform::TouchControls * girasoldier::*>(&TouchControlled::touchControls))
        .add("firebeam", &girasoldier::firebeam, Need::required)
        .add("bluebeam", &girasoldier::bluebeam, Need::required)
        .add("verde", &girasoldier::verde, Need::required)
        .add("basoca", &girasoldier::basoca, Need::required)
        .add("spoder", &girasoldier::spoder, Need::required)
        .add("spoder1", &girasoldier::spoder1, Need::required)
        .add("spoder2", &girasoldier::spoder2, Need::required)
        .add("bala", &girasoldier::bala, Need::required)
        .add("spoder3", &girasoldier::spoder3, Need::required)
        .add("speed", &girasoldier::speed)
        .add("jumpSpeed", &girasoldier::jumpSpeed)
        .add("gravity", &girasoldier::gravity)
        .add("anim", &girasoldier::anim, Need::required)
        .runtime("izq", &girasoldier::izq)
        .runtime("movingForce", &girasoldier::movingForce)
        .runtime("movingDirection", &girasoldier::movingDirection)
        .runtime("corriendo", &girasoldier::corriendo)
        .runtime("salto", &girasoldier::salto)
        .runtime("tiemposalto", &girasoldier::tiemposalto)
        .runtime("detenido", &girasoldier::detenido)
        .runtime("salt", &girasoldier::salt)
        .runtime("ataque1", &girasoldier::ataque1)
        .runtime("tiempoataque1", &girasoldier::tiempoataque1)
        .runtime("tiempoperdio", &girasoldier::tiempoperdio);
}

// A shot that could not be given its flight would sit in front of the muzzle forever; the
// scene is refused instead, naming the template.
void girasoldier::check_shot_templates() const {
    // Every weapon is checked, not just the selected one, because `Arma` can change during play.
    // The templates are dereferenced without a null test, which relies on their fields being
    // marked required.
    for (const Weapon& w : kWeapons) {
        const Template& t = *(this->*w.shot);
        const auto& components = t.root().components;
        const bool flies = std::any_of(components.begin(), components.end(), [](const auto& c) {
            // Compares exact types: a component class derived from ProjectileEffect would not
            // count.
            return *c.type->cpp_type == typeid(platform::ProjectileEffect);
        });
        if (!flies)
            throw platform::FieldFault("girasoldier", w.shot_field,
                                       "shot template " + platform::quote(t.name()) + " (" +
                                           platform::file_shown(t.source()) +
                                           ") has no ProjectileEffect, so its shots could not fly");
    }
}

void girasoldier::check() const { check_shot_templates(); }

void girasoldier::on_create() {
    // Matches weapon 0 only. `Arma` keeps its value between scenes, so another selection shows its
    // model from the first update that reaches show_weapon().
    bluebeam->set_active(true);
    firebeam->set_active(false);
    verde->set_active(false);
    basoca->set_active(false);
    find_mover();
    find_controls();
}

void girasoldier::on_enable() {
    // The stick comes from find_controls() in on_create(); without it there is nothing to
    // subscribe to.
    if (!mLeftThumbStick) return;
    // `this` is both the captured soldier and the key by which on_disable() removes the handlers,
    // so the two calls must use the same pointer.
    mLeftThumbStick->add_stick_down(this,
                                    [this](const platform::StickEvent& e) { ThumbStickDown(e); });
    mLeftThumbStick->add_stick_up(this, [this](const platform::StickEvent& e) { ThumbStickUp(e); });
}

void girasoldier::on_disable() {
    if (touchControls) touchControls->remove_handlers(this);
}

void girasoldier::log_hit_markers() {
    // The pieces are joined without separators, for example "maquina1Truemaquina2False".
    engine().log().write(std::string("maquina1") + text_of(maquina1) + "maquina2" +
                         text_of(maquina2));
}

bool girasoldier::end_of_level_timer_fired(float elapsed) {
    tiempoperdio += elapsed;
    if (!(tiempoperdio > kEndOfLevelWait)) return false;
    // Back to zero, so that an update running after the load request does not ask for the scene
    // again at once.
    tiempoperdio = 0.0f;
    return true;
}

void girasoldier::activate_enemies() const {
    // Each class wakes once the soldier is beyond its point; the classes do not depend on one
    // another, so the order is free.
    EnemyRoll::each([]<class Enemy>() {
        // Reads the published `x`, so on_update() must store the position first. A class once
        // woken is not put back to sleep here, even if he walks back.
        if (x > Enemy::wakes_beyond) Enemy::activa = true;
    });
}

void girasoldier::show_weapon() {
    const Weapon* w = selected_weapon();
    // Runs every frame, so a change of `Arma` made anywhere shows at the next update without a
    // notification.
    if (!w) return;
    (this->*w->shown)->set_active(true);
    for (Object* girasoldier::*hidden : w->hidden) (this->*hidden)->set_active(false);
}

void girasoldier::fire() {
    const Weapon* w = selected_weapon();
    if (!w) return;
    const Template& shot = *(this->*w->shot);
    // One step ahead of the muzzle along the soldier's own forward; the flight below follows the
    // muzzle's forward instead.
    const platform::Vec3 start = bala->world_position() + object().forward();
    Object& spawned = engine().spawn(shot, start, shot.rotation());
    this->*w->last_shot = &spawned;
    projectileEffect = spawned.get_component<platform::ProjectileEffect>();
    if (projectileEffect) projectileEffect->set_move_vector(bala->forward());
    // Starts the cooldown only after a shot has really been spawned; an invalid weapon returns
    // earlier and leaves it alone.
    ataque1 = true;
}

void girasoldier::on_update() {
    // Before the guard, so the line is logged even on frames where the controls or the mover are
    // missing.
    log_hit_markers();
    if (!ready()) return;

    const float elapsed = engine().delta_time();
    platform::Engine& e = engine();

    // No return here: after a win he can still be steered and fire during the wait, whereas a loss
    // below ends the update with only the death clip.
    if (gano && end_of_level_timer_fired(elapsed)) e.load_scene(kWonScene);
    if (perdio) {
        anim->cross_fade(kDeathClip);
        if (end_of_level_timer_fired(elapsed)) e.load_scene(kLostScene);
        return;
    }

    const platform::Vec3 position = object().world_position();
    x = position.x;
    y = position.y;
    activate_enemies();

    if (ataque1) {
        tiempoataque1 += elapsed;
        // The timer ends before the fire test below, so a held button shoots again in the same
        // frame. With frames of 0.2 s it reads 0.2, 0.4, 0.6, and the shots come 0.6 s apart.
        if (tiempoataque1 > kFireCooldown) {
            ataque1 = false;
            tiempoataque1 = 0.0f;
        }
    }

    show_weapon();
    if (mButtonB->held() && !ataque1) fire();

    if (salto) {
        tiemposalto += elapsed;
        // The period paces the roll clip, not the jumps: button A held on the ground lifts him
        // again even while it runs. Clearing `salt` lets the next period play its roll.
        if (tiemposalto > kJumpPeriod) {
            salto = false;
            tiemposalto = 0.0f;
            salt = false;
        }
    }

    if (!corriendo && !salto) anim->cross_fade(kIdleClip);
    // `salto` is set further down, so the roll starts on the frame after take-off. `salt` keeps it
    // from being requested again on each later frame of the period.
    if (salto && !salt) {
        anim->cross_fade(kRollClip);
        salt = true;
    }

    const platform::Vec2 stick = mLeftThumbStick->direction();
    const float dx = stick.x;
    const float dy = stick.y;
    movingDirection = platform::Vec3(dx, dy, 0.0f);

    if (mCharacterMover->touched_ground()) {
        // Only on the ground does the stick set the velocity. In the air the last one is kept, so
        // he cannot be steered in mid-jump, and each landing discards the fall speed gathered so
        // far.
        movingForce = movingDirection * speed * mLeftThumbStick->magnitude();
        if (mButtonA->held()) {
            // Replaces the stick's vertical part, so take-off speed does not depend on how the
            // stick points.
            movingForce.y = jumpSpeed;
            mCharacterMover->move(movingForce * elapsed);
            salto = true;
        }
    }

    // Applied on the ground too, where the assignment above keeps it from building up: at 0.02 s a
    // frame and the default gravity it adds about -0.2 each time.
    movingForce.y -= gravity * elapsed;

    // Both tests read the previous frame's `detenido`.
    if (dx < 0.0f && !detenido && !salto) anim->cross_fade(kRunClip);
    if (dx > 0.0f && !detenido && !salto) anim->cross_fade(kRunClip);

    // The turn is relative, so `izq` must agree with the real facing; he is taken to start facing
    // +x. Each change of side turns him once, and a centred stick keeps his facing.
    if (dx < 0.0f && !izq) {
        object().rotate_local(platform::kWorldUp, 180.0f);
        izq = true;
    }
    if (dx > 0.0f && izq) {
        object().rotate_local(platform::kWorldUp, 180.0f);
        izq = false;
    }

    const double steep = static_cast<double>(dy);
    // The band is open at both ends. Inside it the velocity is applied, falling included; outside
    // it this move is skipped.
    if (steep < kSteepStick && steep > -kSteepStick) {
        detenido = false;
        mCharacterMover->move(movingForce * elapsed);
    } else {
        detenido = true;
        if (!salto) anim->cross_fade(kIdleClip);
    }
}

}  // namespace game

// Every class-wide field of the game, in declaration order, for the trace and the reset.
#include "game/camera/movecamera.hpp"
#include "game/combat/pickups.hpp"
#include "game/enemies/roll.hpp"
#include "game/menus/nivel.hpp"
#include "game/player/girasoldier.hpp"
#include "game/registry.hpp"

namespace game {

const platform::ClassFieldRegistry& class_wide_state() {
    static const platform::ClassFieldRegistry fields = [] {
        platform::ClassFieldRegistry r;
        r.add("girasoldier.Arma", girasoldier::Arma);
        r.add("girasoldier.maquina1", girasoldier::maquina1);
        r.add("girasoldier.maquina2", girasoldier::maquina2);
        r.add("girasoldier.maquina3", girasoldier::maquina3);
        r.add("girasoldier.maquina4", girasoldier::maquina4);
        r.add("girasoldier.maquina5", girasoldier::maquina5);
        r.add("girasoldier.maquina6", girasoldier::maquina6);
        r.add("girasoldier.x", girasoldier::x);
        r.add("girasoldier.y", girasoldier::y);
        r.add("girasoldier.perdio", girasoldier::perdio);
        r.add("girasoldier.gano", girasoldier::gano);
        EnemyRoll::each(
            [&]<class Enemy>() { r.add(std::string(Enemy::name) + ".activa", Enemy::activa); });
        PickupRoll::each(
            [&]<class Pickup>() { r.add(std::string(Pickup::name) + ".arma", Pickup::arma); });
        r.add("nivel.cadena", nivel::cadena);
        r.add("nivel.level", nivel::level);
        r.add("movecamera.cadena", movecamera::cadena);
        r.add("movecamera.cx", movecamera::cx);
        r.add("movecamera.cy", movecamera::cy);
        r.add("movebarrera.cx", movebarrera::cx);
        r.add("movebarrera.cy", movebarrera::cy);
        return r;
    }();
    return fields;
}

// The registry keeps the value each field has when it is recorded as the value to restore, so
// it is recorded during start-up, before any script or test can write a field. The fields are
// `constinit` (or, for the texts, empty): they hold their initial values before any code runs,
// whatever the order in which the program's statics are initialised.
namespace {
[[maybe_unused]] const platform::ClassFieldRegistry& recorded_at_start_up = class_wide_state();
}  // namespace

void restore_class_wide_state() { class_wide_state().restore_all(); }

}  // namespace game

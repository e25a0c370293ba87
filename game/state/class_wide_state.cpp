// Every class-wide field of the game, in declaration order, for the trace and the reset.
#include "game/camera/movecamera.hpp"
#include "game/combat/pickups.hpp"
#include "game/enemies/cannons.hpp"
#include "game/enemies/infantry.hpp"
#include "game/enemies/variants.hpp"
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
        r.add("enemy1.activa", enemy1::activa);
        r.add("enemy2.activa", enemy2::activa);
        r.add("enemy3.activa", enemy3::activa);
        r.add("enemy4.activa", enemy4::activa);
        r.add("enemy5.activa", enemy5::activa);
        r.add("enemy6.activa", enemy6::activa);
        r.add("enemy7.activa", enemy7::activa);
        r.add("enemy10.activa", enemy10::activa);
        r.add("Denemy2.activa", Denemy2::activa);
        r.add("Denemy3.activa", Denemy3::activa);
        r.add("Denemy4.activa", Denemy4::activa);
        r.add("Denemy5.activa", Denemy5::activa);
        r.add("Denemy6.activa", Denemy6::activa);
        r.add("Denemy7.activa", Denemy7::activa);
        r.add("Denemy8.activa", Denemy8::activa);
        r.add("cañon.activa", cañon::activa);
        r.add("cañon2.activa", cañon2::activa);
        r.add("canon3.activa", canon3::activa);
        r.add("Armadestruir.arma", Armadestruir::arma);
        r.add("armadestruir2.arma", armadestruir2::arma);
        r.add("armadestruir3.arma", armadestruir3::arma);
        r.add("armadestruir4.arma", armadestruir4::arma);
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
// it is recorded during start-up, before any script or test can write a field. (The fields'
// own initialisers, in the headers above, run before this line.)
namespace {
[[maybe_unused]] const platform::ClassFieldRegistry& recorded_at_start_up = class_wide_state();
}  // namespace

void restore_class_wide_state() { class_wide_state().restore_all(); }

}  // namespace game

/*
 * Turns the left stick's direction into a world rotation, provided the controls and the mover were
 * found at creation.
 */
#include "game/player/GiraArma.hpp"

#include "platform/core/object.hpp"

namespace game {

void GiraArma::describe(platform::FieldList<GiraArma>& f) {
    // The member pointer's type names the base class; the cast turns it into a member of GiraArma,
    // matching this field list.
    f.add("touchControls",
          static_cast<platform::TouchControls * GiraArma::*>(&TouchControlled::touchControls))
        .runtime("movingDirection", &GiraArma::movingDirection);
}

void GiraArma::on_create() {
    find_mover();
    find_controls();
}

void GiraArma::on_update() {
    if (!ready()) return;
    const platform::Vec2 stick = mLeftThumbStick->direction();
    movingDirection = platform::Vec3(stick.x, stick.y, 0.0f);
    if (platform::is_zero(movingDirection)) return;
    object().set_world_rotation(platform::look_rotation(movingDirection, platform::kWorldUp));
}

}  // namespace game

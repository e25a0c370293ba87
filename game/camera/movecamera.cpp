#include "game/camera/movecamera.hpp"

#include "game/player/girasoldier.hpp"
#include "platform/core/object.hpp"

namespace game {

void movecamera::on_update() {
    const platform::Vec3 p = object().world_position();
    cx = p.x;
    // Already level with the soldier: the position is left unwritten.
    if (cx < girasoldier::x || cx > girasoldier::x)
        object().set_world_position({girasoldier::x, p.y, p.z});
}

void movebarrera::on_update() {
    const platform::Vec3 p = object().world_position();
    cx = p.x;
    if (cx < girasoldier::x - 15.0f) object().set_world_position({p.x + 1.0f, p.y, p.z});
}

}  // namespace game

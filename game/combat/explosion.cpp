/*
 * Places an explosion on another object; the hit handlers of both the soldier and the enemies go
 * through it.
 */
#include "game/combat/explosion.hpp"

namespace game {

platform::Object* explode_at(platform::Engine& engine, const platform::Template* explosion,
                             const platform::Object& at, float lift) {
    if (!explosion) return nullptr;
    platform::Vec3 p = at.world_position();
    if (lift != 0.0f) p.y = p.y + lift;
    return &engine.spawn(*explosion, p, explosion->rotation());
}

}  // namespace game

/*
 * Spawns a shot and sets it moving: `facing` decides only where it appears, the muzzle's forward
 * where it goes.
 */
#include "game/enemies/shot.hpp"

namespace game {

LaunchedShot launch_shot(platform::Engine& engine, const platform::Template& shot,
                         const platform::Object& muzzle, platform::Vec3 facing) {
    LaunchedShot out;
    out.object = &engine.spawn(shot, muzzle.world_position() + facing, shot.rotation());
    out.effect = out.object->get_component<platform::ProjectileEffect>();
    if (out.effect) out.effect->set_move_vector(muzzle.forward());
    return out;
}

}  // namespace game

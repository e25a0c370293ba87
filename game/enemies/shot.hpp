#pragma once
#include "platform/core/engine.hpp"
#include "platform/physics/physics.hpp"

namespace game {

struct LaunchedShot {
    platform::Object* object = nullptr;
    platform::ProjectileEffect* effect = nullptr;  // null when the template carries none
};

// Spawns `shot` one unit ahead of the muzzle along `facing` (the shooter's forward, a unit
// vector), with the template's own rotation, and sends it along the muzzle's forward. A shot
// whose template has no projectile effect stays where it was spawned.
LaunchedShot launch_shot(platform::Engine& engine, const platform::Template& shot,
                         const platform::Object& muzzle, platform::Vec3 facing);

}  // namespace game

/*
 * Both functions have empty bodies, so calling them changes nothing.
 */
#include "platform/physics/physics.hpp"

namespace platform {
void register_physics_components(ComponentRegistry&) {}
void install_physics_system(Engine&) {}
}  // namespace platform

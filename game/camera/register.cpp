/*
 * Ties the two components that follow the soldier's x to their registry names.
 */
#include "game/camera/register.hpp"

#include "game/camera/movecamera.hpp"

namespace game {

void register_camera_components(platform::ComponentRegistry& registry) {
    registry.add<movecamera>("movecamera");
    registry.add<movebarrera>("movebarrera");
}

}  // namespace game

#include "game/camera/register.hpp"

namespace game {
void register_camera_components(platform::ComponentRegistry& registry) {}
}  // namespace game

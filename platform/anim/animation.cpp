#include "platform/anim/animation.hpp"

namespace platform {
void register_animation_components(ComponentRegistry&) {}
}  // namespace platform

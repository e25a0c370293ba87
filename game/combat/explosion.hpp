#pragma once
#include "platform/core/engine.hpp"

namespace game {

// Spawns `explosion` at `at`'s world position raised by `lift` on y, with the template's own
// rotation. Returns the explosion, or null when there is no template to spawn.
platform::Object* explode_at(platform::Engine& engine, const platform::Template* explosion,
                             const platform::Object& at, float lift = 0.0f);

}  // namespace game

#pragma once
#include <memory>

#include "platform/core/engine.hpp"

namespace platform {

// The platform's own component types: colliders, the character mover, the projectile effect,
// touch controls, animation, UI text and visuals.
void register_platform_components(ComponentRegistry& registry);

// An engine with every platform system installed (collision world, touch routing).
std::unique_ptr<Engine> create_engine(const ComponentRegistry& registry, EngineConfig config);

}  // namespace platform

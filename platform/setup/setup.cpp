/*
 * Fills a registry with the platform's component types and builds engines over a filled one. The
 * two steps are separate calls, and component_types adds the game's own types between them.
 */
#include "platform/setup/setup.hpp"

#include "platform/anim/animation.hpp"
#include "platform/core/render_hints.hpp"
#include "platform/core/ui_text.hpp"
#include "platform/physics/physics.hpp"
#include "platform/touch/touch_controls.hpp"

namespace platform {

void register_platform_components(ComponentRegistry& registry) {
    registry.add<UiText>("UiText");
    registry.add<Visual>("Visual");
    registry.add<CameraView>("CameraView");
    register_physics_components(registry);
    register_touch_components(registry);
    register_animation_components(registry);
    register_render_hint_components(registry);
}

std::unique_ptr<Engine> create_engine(const ComponentRegistry& registry, EngineConfig config) {
    // Owned from the start, so an exception from either install call destroys the engine.
    auto engine = std::make_unique<Engine>(registry, std::move(config));
    install_touch_system(*engine);
    install_physics_system(*engine);
    return engine;
}

}  // namespace platform

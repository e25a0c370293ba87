#pragma once
// Draw data for the renderers that the game logic never reads: the scene's light and the
// particle bursts of explosions. Both are plain fields; no hook does anything.
#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/fields.hpp"
#include "platform/core/math.hpp"
#include "platform/core/registry.hpp"

namespace platform {

// The scene's sun and sky light; the renderers use the first one in object order, or a
// default light when the scene has none.
class SceneLight : public Component {
public:
    static void describe(FieldList<SceneLight>& f) {
        f.add("direction", &SceneLight::direction)
            .add("color", &SceneLight::color)
            .add("ambient", &SceneLight::ambient);
    }
    Vec3 direction{-0.35f, -1.0f, 0.45f};  // the way the light travels, world axes
    Vec3 color{1.0f, 0.96f, 0.88f};
    Vec3 ambient{0.38f, 0.42f, 0.5f};
};

// A burst of particles thrown out from the object's position when it appears, as explosions
// do; the particles live `lifetime` seconds of game time.
class ParticleBurst : public Component {
public:
    static void describe(FieldList<ParticleBurst>& f) {
        f.add("count", &ParticleBurst::count)
            .add("color", &ParticleBurst::color)
            .add("speed", &ParticleBurst::speed)
            .add("lifetime", &ParticleBurst::lifetime)
            .add("size", &ParticleBurst::size)
            .add("gravity", &ParticleBurst::gravity);
    }
    std::int32_t count = 32;
    Vec3 color{1.0f, 0.55f, 0.15f};
    float speed = 4.0f;     // units per second, the fastest particle
    float lifetime = 0.8f;  // seconds
    float size = 0.35f;     // units, a particle's size at birth
    float gravity = 3.0f;   // units per second squared, pulling the particles down
};

inline void register_render_hint_components(ComponentRegistry& registry) {
    registry.add<SceneLight>("SceneLight");
    registry.add<ParticleBurst>("ParticleBurst");
}

}  // namespace platform

#pragma once
// Draw data for the renderers that the game logic never reads: the scene's light and the
// particle bursts of explosions. Both are plain fields; no hook does anything.
#include <cstdint>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/fields.hpp"
#include "platform/core/math.hpp"
#include "platform/core/registry.hpp"

namespace platform {

// The scene's sun and sky light; the renderers use the first one in object order, or a
// default light when the scene has none.
class SceneLight : public Component {
  public:
    static constexpr bool visual_only = true;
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

// A level's look, on its camera object: sky, sun, fog, the ground's surface, the props
// scattered along whatever ground the scene has, the skyline layers behind, and which
// objects are drawn as what (`kinds`: "NAME=KIND" pairs, NAME an object's name or one of its
// component types). Only the renderers read it; it is not part of the game's state.
// Texts listing several names separate them with spaces.
class SceneLook : public Component {
  public:
    static constexpr bool visual_only = true;
    static void describe(FieldList<SceneLook>& f) {
        f.add("sun", &SceneLook::sun)
            .add("sun_color", &SceneLook::sun_color)
            .add("sun_size", &SceneLook::sun_size)
            .add("stars", &SceneLook::stars)
            .add("fog_color", &SceneLook::fog_color)
            .add("fog_start", &SceneLook::fog_start)
            .add("fog_end", &SceneLook::fog_end)
            .add("surface", &SceneLook::surface)
            .add("surface_color", &SceneLook::surface_color)
            .add("soil_color", &SceneLook::soil_color)
            .add("edge", &SceneLook::edge)
            .add("props", &SceneLook::props)
            .add("prop_spacing", &SceneLook::prop_spacing)
            .add("far", &SceneLook::far)
            .add("far_color", &SceneLook::far_color)
            .add("near", &SceneLook::near)
            .add("near_color", &SceneLook::near_color)
            .add("seed", &SceneLook::seed)
            .add("kinds", &SceneLook::kinds)
            .add("won", &SceneLook::won)
            .add("lost", &SceneLook::lost)
            .add("weapon", &SceneLook::weapon)
            .add("health", &SceneLook::health)
            .add("icons", &SceneLook::icons)
            .add("logo", &SceneLook::logo);
    }
    Vec3 sun{0.35f, 0.3f, 1.0f};  // toward the sun as seen from the camera, world axes
    Vec3 sun_color{1.0f, 0.95f, 0.8f};
    float sun_size = 3.0f;  // degrees
    bool stars = false;
    Vec3 fog_color{0.8f, 0.85f, 0.9f};
    float fog_start = 30.0f;  // units from the camera
    float fog_end = 140.0f;
    std::string surface = "grass";  // grass, mud, sand or snow
    Vec3 surface_color{0.35f, 0.55f, 0.25f};
    Vec3 soil_color{0.4f, 0.3f, 0.2f};
    std::string edge = "trench";    // trench or road
    std::string props;              // among sandbags, wire, crates, drums, ruins, trees, rocks
    float prop_spacing = 7.0f;      // units between props along the ground, on average
    std::string far = "mountains";  // mountains, hills, dunes, city or pines
    Vec3 far_color{0.5f, 0.6f, 0.7f};
    std::string near = "hills";
    Vec3 near_color{0.35f, 0.45f, 0.35f};
    std::int32_t seed = 1;
    std::string kinds;
    // For the heads-up display: the class-wide fields that say the level is won or lost and
    // which weapon is carried, and the component field that holds a boss's hit points.
    std::string won, lost, weapon, health;
    // The touch buttons' icons, "CONTROL=ICON" pairs; icons: jump, fire.
    std::string icons;
    // The object whose UI text is drawn as the game's logo (a title), if any.
    std::string logo;
};

inline void register_render_hint_components(ComponentRegistry& registry) {
    registry.add<SceneLook>("SceneLook");
    registry.add<SceneLight>("SceneLight");
    registry.add<ParticleBurst>("ParticleBurst");
}

}  // namespace platform

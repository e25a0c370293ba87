#pragma once
// The world around the play line, drawn from a level's look: the field behind the trench,
// props scattered along whatever ground the scene has, and skyline layers that scroll
// slower than the play line. Everything is placed from the look's seed and the camera, so
// the same frame always looks the same. No GL here.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "render/look.hpp"
#include "render/scene_draw.hpp"

namespace render {

inline void put(SceneDraw& out, Primitive p, const glm::mat4& m, glm::vec3 color,
                bool glow = false) {
    out.instances[static_cast<int>(p)].push_back({m, glm::vec4(color, glow ? 1.0f : 0.0f)});
}

// A number in [0, 1) from a seed, the same on every machine.
float hash01(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);

// One prop standing at `foot` (its base), `size` about its height in units.
void add_prop(Prop prop, glm::vec3 foot, float size, std::uint32_t seed, const Look& look,
              SceneDraw& out);

// The ground's top dressing, edge and props for one ground box in world bounds `b`.
void dress_ground(const Box3& b, const Look& look, const CameraData& camera, SceneDraw& out);

// The field behind the play line, the skyline layers and the props of the field.
void add_scenery(const Look& look, const CameraData& camera, const std::vector<Box3>& grounds,
                 double now, SceneDraw& out);

}  // namespace render

#pragma once
// Turns the engine's objects into plain draw data: primitive instances grouped by mesh (so
// each mesh is one instanced call), camera-facing glow sprites (shot halos, trails,
// explosion particles), blob shadows, the camera and the light. No GL here.
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/render_hints.hpp"
#include "render/figure.hpp"
#include "render/meshes.hpp"

namespace render {

struct Instance {
    glm::mat4 model;
    glm::vec4 color;  // rgb, and 1 for glowing (unlit, bright) or 0
};

struct Sprite {
    glm::vec3 center;
    float radius;
    glm::vec4 color;  // added to the frame, scaled by alpha
};

struct BlobShadow {
    glm::vec3 center;  // on the ground
    float radius;
    float strength;  // 0..1
};

struct CameraData {
    glm::vec3 position{0.0f, 2.0f, -12.0f};
    glm::vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float field_of_view = 50.0f;  // vertical, degrees
    glm::vec3 sky_top{0.35f, 0.55f, 0.85f};
    glm::vec3 sky_bottom{0.85f, 0.9f, 0.95f};
};

struct LightData {
    glm::vec3 direction{-0.3f, -0.85f, 0.43f};  // unit, the way the light travels
    glm::vec3 color{1.0f};
    glm::vec3 ambient{0.4f};
};

struct SceneDraw {
    CameraData camera;
    LightData light;
    std::array<std::vector<Instance>, kPrimitiveCount> instances;
    std::vector<Sprite> sprites;
    std::vector<BlobShadow> shadows;
    void clear();
};

// Keeps what the picture needs from earlier frames (trail points, burst start times); the
// game never sees it.
class SceneCollector {
public:
    void collect(const platform::Engine& engine, SceneDraw& out);
    // Trigger volumes (objects with a trigger collider) are never drawn in the game; a debug
    // view may show the visuals an author gave them.
    void set_show_triggers(bool show) { show_triggers_ = show; }
    // Problems found in the scene's draw data (an unknown shape), each reported once.
    std::vector<std::string> take_warnings();

private:
    struct TrailPoint {
        glm::vec3 position;
        double time;
    };
    struct Trail {
        std::vector<TrailPoint> points;
        std::uint64_t generation = 0;
    };
    void add_trail(platform::ObjectId id, glm::vec3 position, glm::vec4 color, float radius,
                   double now, SceneDraw& out);
    void add_burst(platform::ObjectId id, const platform::ParticleBurst& burst,
                   glm::vec3 origin, double now, SceneDraw& out);

    std::map<platform::ObjectId, Trail> trails_;
    std::map<platform::ObjectId, double> burst_start_;
    std::uint64_t generation_ = 0;
    std::uint64_t scene_generation_ = 0;
    std::vector<FigurePart> parts_;
    std::set<std::string> reported_;
    std::vector<std::string> warnings_;
    bool show_triggers_ = false;
};

}  // namespace render

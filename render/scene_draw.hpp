#pragma once
// Turns the engine's objects into plain draw data: primitive instances grouped by mesh (so
// each mesh is one instanced call), camera-facing glow sprites (shot halos, trails,
// explosion particles), blob shadows, the camera and the light. No GL here.
#include <array>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/render_hints.hpp"
#include "platform/core/ui_text.hpp"
#include "render/figure.hpp"
#include "render/look.hpp"
#include "render/meshes.hpp"
#include "render/poses.hpp"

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

struct Box3 {
    glm::vec3 min, max;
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
    float min_half_width = 0.0f;  // units across the play line at the least (0: none)
    glm::vec3 sky_top{0.35f, 0.55f, 0.85f};
    glm::vec3 sky_bottom{0.85f, 0.9f, 0.95f};
    glm::vec3 fog_color{0.85f, 0.9f, 0.95f};
    float fog_start = 70.0f, fog_end = 230.0f;
    glm::vec3 sun{0.35f, 0.3f, 1.0f};  // toward the sun
    glm::vec3 sun_color{0.0f};         // black: no sun disc
    float sun_size = 3.0f;             // degrees
    bool stars = false;
};

// An enemy near the soldier, for the markers at the screen's edges.
struct Threat {
    glm::vec3 position;  // its middle
    float distance;      // along x from the soldier, units
};

// A boss's hit points over its head.
struct HealthBar {
    glm::vec3 head;
    int points;
    int most;
};

// What the heads-up display shows, read after the frame.
struct HudData {
    int weapon = -1;  // the weapon carried, 0..3, or -1 for none shown
    bool won = false, lost = false;
    bool look = false;  // the scene has a look (a level)
    std::string level;  // the scene's title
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
    std::vector<Sprite> sprites;  // added light
    std::vector<Sprite> smoke;    // darkening, blended over: smoke and dust
    std::vector<BlobShadow> shadows;
    std::vector<Threat> threats;
    std::vector<HealthBar> bars;
    HudData hud;
    const Look* look = nullptr;  // the collector's, valid until its next collect
    glm::vec2 shake{0.0f};       // the view's offset along the camera's right and up, units
    void clear();
};

// Keeps what the picture needs from earlier frames (trail points, burst start times); the
// game never sees it.
class SceneCollector {
  public:
    // Throws SceneError (naming the pose table, the scene or template and the object) when a
    // scene it meets first can play a clip that the pose table (assets/settings/poses.json)
    // lacks, or has an animator and the table names no running and aiming flags.
    void collect(const platform::Engine& engine, SceneDraw& out);
    // Trigger volumes (objects with a trigger collider) are never drawn in the game; a debug
    // view may show the visuals an author gave them.
    void set_show_triggers(bool show) { show_triggers_ = show; }
    // Problems found in the scene's draw data (an unknown look value, a clip without a pose
    // played by an animation player without a clip list), each reported once.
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
    void add_burst(platform::ObjectId id, const platform::ParticleBurst& burst, glm::vec3 origin,
                   double now, SceneDraw& out);

    struct Seen {
        double first = 0.0;  // game time it was first drawn
        glm::vec3 first_position{};
        glm::vec3 last_position{};
        glm::vec3 velocity{};  // units per second, from the last two frames
        double last = 0.0;
        int most_health = -1;
        int health = -1;
        double hit = -1.0;  // game time of the latest hit taken
        bool big = false;   // an explosion where a boss stood
        std::uint64_t generation = 0;
    };
    Seen& seen(platform::ObjectId id, glm::vec3 position, double now);

    // A blob shadow's caster: the centre of its base and its size.
    struct Caster {
        glm::vec3 foot;
        float radius;
    };
    // What one collect gathers on its way through the objects.
    struct Frame {
        double now = 0.0;
        float cull_x = 0.0f, cull_reach = 0.0f;  // the play line drawn: cull_x +- cull_reach
        const platform::ComponentType* camera_type = nullptr;
        const platform::ComponentType* light_type = nullptr;
        const platform::ComponentType* burst_type = nullptr;
        const platform::ComponentType* visual_type = nullptr;
        bool have_camera = false, have_light = false;
        bool have_soldier = false;
        glm::vec3 soldier{0.0f};
        std::vector<glm::vec3> enemies;  // for the threat markers
        std::vector<glm::vec3> bosses;
        std::vector<Caster> casters;
    };
    // The steps of collect, in their order.
    void take_scene(const platform::Engine& engine);
    // Reads the pose table of the engine's assets (once per folder) and checks the new scene
    // against it: a clip without a pose stops here, as the scene starts to be drawn.
    void take_poses(const platform::Engine& engine);
    // Warns once per clip an animation player without a clip list plays and the table lacks.
    void note_unknown_clips(const platform::AnimationPlayer* player);
    Frame begin_frame(const platform::Engine& engine) const;
    void add_object(const platform::Object& o, Frame& f, SceneDraw& out);
    static void take_camera(const platform::Object& o, const platform::CameraView& cam,
                            CameraData& camera);
    static void take_light(const platform::SceneLight& light, LightData& out);
    void add_visual(const platform::Object& o, const platform::Visual& v, Kind kind, Frame& f,
                    SceneDraw& out);
    void add_kind(Kind kind, const platform::Object& o, const platform::Visual& v,
                  const glm::mat4& placed, const Box3& b, Frame& f, SceneDraw& out);
    void add_figure(const platform::Object& o, const platform::Visual& v, const glm::mat4& placed,
                    const glm::mat4& m, Frame& f, SceneDraw& out);
    void add_primitive(const platform::Object& o, const platform::Visual& v,
                       const glm::mat4& placed, const glm::mat4& m, Frame& f, SceneDraw& out);
    void add_look(const platform::Engine& engine, const Frame& f, SceneDraw& out);
    void shake_view(double now, SceneDraw& out);
    void cast_shadows(const std::vector<Caster>& casters, SceneDraw& out) const;
    void forget_gone(const platform::Engine& engine);

    void draw_kind(Kind kind, const platform::Object& o, const platform::Visual& v,
                   const glm::mat4& placed, double now, SceneDraw& out);

    std::map<platform::ObjectId, Trail> trails_;
    std::map<platform::ObjectId, double> burst_start_;
    std::map<platform::ObjectId, Seen> seen_;
    std::map<platform::ObjectId, Kind> kinds_;
    Look look_;
    PoseTable poses_;
    std::filesystem::path poses_file_;
    bool poses_read_ = false;
    const platform::SceneLook* look_source_ = nullptr;
    std::vector<glm::vec3> bosses_;  // where bosses stood in the latest frame
    struct Shake {
        double start;
        float strength;
    };
    std::vector<Shake> shakes_;
    std::uint64_t generation_ = 0;
    std::uint64_t scene_generation_ = 0;
    std::vector<FigurePart> parts_;
    std::vector<Box3> grounds_;
    std::set<std::string> reported_;
    std::vector<std::string> warnings_;
    bool show_triggers_ = false;
};

}  // namespace render

#pragma once
// A level's look read once from its SceneLook: what each object is drawn as, the ground's
// surface, the props and the skyline. No GL here.
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Object;
class SceneLook;
}  // namespace platform

namespace render {

// What an object is in the game's world, which decides how it is drawn.
enum class Kind {
    plain,   // its own Visual shapes
    hidden,  // drawn by the look instead (old backdrop boxes)
    ground,
    pit_fire,
    pit_water,
    wire,  // a barrier of posts and barbed wire
    wall,
    soldier,
    infantry,
    runner,
    cannon,
    barrel,  // a cannon's turning barrel
    boss,
    pickup_bolt,
    pickup_slime,
    pickup_plasma,
    pickup_rocket,
    shot_bolt,
    shot_slime,
    shot_plasma,
    shot_rocket,
    shot_enemy_rocket,
    shot_enemy_photon,
    explosion,
    spark,
    flash,
};

// The kind named `name` ("infantry", "pit_fire"...), or false.
bool kind_from_name(std::string_view name, Kind& out);
const char* kind_name(Kind kind);
inline bool is_enemy(Kind k) {
    return k == Kind::infantry || k == Kind::runner || k == Kind::cannon || k == Kind::boss;
}
inline bool is_shot(Kind k) { return k >= Kind::shot_bolt && k <= Kind::shot_enemy_photon; }
inline bool is_pickup(Kind k) { return k >= Kind::pickup_bolt && k <= Kind::pickup_rocket; }

enum class Surface { grass, mud, sand, snow };
enum class Edge { trench, road };
enum class Prop { sandbags, wire, crates, drums, ruins, trees, rocks };
enum class Skyline { mountains, hills, dunes, city, pines };

struct Look {
    bool present = false;  // the scene has a SceneLook
    glm::vec3 sun{0.35f, 0.3f, 1.0f};
    glm::vec3 sun_color{1.0f, 0.95f, 0.8f};
    float sun_size = 3.0f;
    bool stars = false;
    glm::vec3 fog_color{0.8f, 0.85f, 0.9f};
    float fog_start = 70.0f, fog_end = 230.0f;
    Surface surface = Surface::grass;
    glm::vec3 surface_color{0.35f, 0.55f, 0.25f};
    glm::vec3 soil_color{0.4f, 0.3f, 0.2f};
    Edge edge = Edge::trench;
    std::vector<Prop> props;
    float prop_spacing = 7.0f;
    Skyline far = Skyline::mountains, near = Skyline::hills;
    glm::vec3 far_color{0.5f, 0.6f, 0.7f}, near_color{0.35f, 0.45f, 0.35f};
    std::uint32_t seed = 1;
    std::map<std::string, Kind, std::less<>> kinds;  // by object name or component type
    std::string won_field, lost_field, weapon_field, health_field;
    enum class Icon { none, jump, fire };
    std::map<std::string, Icon, std::less<>> icons;  // by touch control name
    std::string logo;                                // the object whose text is the logo

    // What `o` is: its name's kind, else its first component type's that has one.
    Kind kind_of(const platform::Object& o) const;
};

// Reads `look` (null: the plain look). Problems (an unknown kind, surface, prop...) go to
// `warnings`, one line each naming the field and the value.
Look read_look(const platform::SceneLook* look, std::vector<std::string>& warnings);

}  // namespace render

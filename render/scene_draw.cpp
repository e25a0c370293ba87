/*
 * Turns the engine's active objects into the lists that the renderer draws: instances by
 * primitive, sprites, shadows, threats, camera, light and shake. collect first settles the look
 * and the camera's reach, then visits the objects, and then derives scenery, shake and shadows,
 * which need the grounds, casters and bosses found on the way. What must last between frames, such
 * as trails, burst starts and kinds, is kept by object id. Trails and sightings carry the number
 * of the frame that last touched them, so stale ones can be dropped at the end; a new scene or
 * another look empties this memory.
 */
#include "render/scene_draw.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animation.hpp"
#include "platform/core/ui_text.hpp"
#include "platform/physics/physics.hpp"
#include "render/scenery.hpp"

namespace render {
namespace {

using platform::Object;
using platform::Visual;

constexpr double kTrailSeconds = 0.22;
// At 60 frames a second 0.22 s is about 13 points, so age limits the trail; at 144 this cap does,
// and the trail gets shorter in time.
constexpr std::size_t kTrailPoints = 16;
constexpr float kHaloLimit = 0.6f;      // units: the largest glowing thing with a halo
constexpr float kTrailMinSpeed = 8.0f;  // units per second: slower things leave no trail
constexpr float kThreatRange = 35.0f;   // units: enemies this near get a marker off screen

// World bounds of a unit primitive under `m` (the cube [-0.5, 0.5]^3 bounds them all).
Box3 bounds(const glm::mat4& m) {
    // The last column is the centre. The reach along a world axis is half the sum of what the
    // three columns add to it, signs ignored: a cube of side 2 turned by 45 degrees about y
    // reaches 0.5 * (1.41 + 1.41) = 1.41 along x.
    const glm::vec3 c(m[3]);
    glm::vec3 e;
    for (int i = 0; i < 3; ++i)
        e[i] = 0.5f * (std::fabs(m[0][i]) + std::fabs(m[1][i]) + std::fabs(m[2][i]));
    return {c - e, c + e};
}

// Applied right to left: scale, then rotation, then translation. In another order the scale would
// stretch along the world's axes, or the position would be turned as well.
glm::mat4 object_matrix(const Object& o) {
    return glm::translate(glm::mat4(1.0f), o.world_position()) *
           glm::mat4_cast(o.world_rotation()) * glm::scale(glm::mat4(1.0f), o.world_scale());
}

// Keeps 24 bits, which a float holds exactly, and divides by the largest such value, giving 0 to 1
// with both ends included. The same seed gives the same number, so nothing has to be stored per
// particle.
float unit_random(std::uint32_t seed) {
    return static_cast<float>(hash_mix(seed) & 0xFFFFFF) / 16777215.0f;
}

// A component of exactly the registered `type` (a pointer compare: thousands of objects are
// looked through each frame), or of T by a cast when T is not registered.
template <class T>
const T* component_of(const Object& o, const platform::ComponentType* type) {
    if (!type) return o.get_component<T>();
    // A class derived from T has another type and is not found this way. The equal type is what
    // makes the static_cast valid.
    for (const auto& c : o.components())
        if (&c->type() == type) return static_cast<const T*>(c.get());
    return nullptr;
}

bool is_trigger_volume(const Object& o) {
    for (const auto& c : o.components())
        if (const auto* collider = dynamic_cast<const platform::Collider*>(c.get()))
            if (collider->trigger) return true;
    return false;
}

// Something that may drop a shadow. Casters are gathered while the objects are visited and matched
// later, because the ground below may come after them in the list.
struct Caster {
    glm::vec3 foot;  // centre of the base
    float radius;
};

}  // namespace

// Resets camera and light to their defaults as well, and collect relies on that: a scene without a
// camera or a light is drawn with these values.
void SceneDraw::clear() {
    for (auto& list : instances) list.clear();
    sprites.clear();
    smoke.clear();
    shadows.clear();
    threats.clear();
    bars.clear();
    hud = {};
    look = nullptr;
    shake = glm::vec2(0.0f);
    camera = {};
    light = {};
}

// Hands the list over and leaves an empty one. reported_ is untouched, so a problem already handed
// out does not come back.
std::vector<std::string> SceneCollector::take_warnings() { return std::exchange(warnings_, {}); }

// Remembers when and where an object was first and last met, and how fast it moved in between. The
// reference points into seen_, so it must not be kept past the entry's removal at the end of a
// later collect.
SceneCollector::Seen& SceneCollector::seen(platform::ObjectId id, glm::vec3 position, double now) {
    auto [it, fresh] = seen_.try_emplace(id);
    Seen& s = it->second;
    if (fresh) {
        s.first = s.last = now;
        s.first_position = s.last_position = position;
    } else if (now > s.last) {
        // Moving 1 unit in 0.02 s gives 50 units per second. A call at the same time as the last
        // one skips this branch, which avoids a division by zero and keeps the earlier velocity.
        s.velocity = (position - s.last_position) / static_cast<float>(now - s.last);
        s.last = now;
        s.last_position = position;
    }
    // Marks the entry as used in this frame; without the mark, collect would erase it at its end.
    s.generation = generation_;
    return s;
}

namespace {

// An empty name, no registry, an unknown field and a value that is not a bool all read as false.
// An integer 1 is therefore not true.
bool read_flag(const platform::Engine& engine, const std::string& name) {
    if (name.empty() || !engine.class_fields()) return false;
    const auto* e = engine.class_fields()->find(name);
    if (!e) return false;
    const auto v = platform::ClassFieldRegistry::read(*e);
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    return false;
}

// Works like read_flag, but accepts a 32-bit integer alone and returns `fallback` for everything
// else.
int read_int(const platform::Engine& engine, const std::string& name, int fallback) {
    if (name.empty() || !engine.class_fields()) return fallback;
    const auto* e = engine.class_fields()->find(name);
    if (!e) return fallback;
    const auto v = platform::ClassFieldRegistry::read(*e);
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    return fallback;
}

}  // namespace

void SceneCollector::collect(const platform::Engine& engine, SceneDraw& out) {
    out.clear();
    ++generation_;
    const platform::SceneLook* look_now = nullptr;
    const platform::ComponentType* look_type = engine.registry().find(typeid(platform::SceneLook));
    // The first active look in object order wins; any others are ignored.
    for (const Object* o : engine.objects())
        if (const auto* l = component_of<platform::SceneLook>(*o, look_type);
            l && o->active_in_hierarchy()) {
            look_now = l;
            break;
        }
    // Ids and addresses may be used again in a new scene, so the scene's generation is compared
    // along with the look's address, and everything remembered by id is dropped. The look is read
    // only here: changing the fields of the same component has no effect until one of the two
    // differs.
    if (engine.scene_generation() != scene_generation_ || look_now != look_source_) {
        trails_.clear();
        burst_start_.clear();
        seen_.clear();
        kinds_.clear();
        shakes_.clear();
        bosses_.clear();
        scene_generation_ = engine.scene_generation();
        look_source_ = look_now;
        std::vector<std::string> problems;
        look_ = read_look(look_now, problems);
        // reported_ is not cleared with the scene, so the same text is queued once in the
        // collector's life. insert copies the string before it is moved on.
        for (auto& w : problems)
            if (reported_.insert(w).second) warnings_.push_back(std::move(w));
    }
    const double now = engine.time();
    // Points at the collector's own member, so `out` must not be used after the collector is gone.
    out.look = &look_;
    bool have_camera = false, have_light = false;
    std::vector<Caster> casters;
    grounds_.clear();
    std::vector<glm::vec3> bosses_now;
    glm::vec3 soldier{0.0f};
    bool have_soldier = false;
    std::vector<glm::vec3> enemies;

    // The glow flag travels in the colour's alpha, where the mesh fragment shader reads it.
    auto add = [&](Primitive p, const glm::mat4& m, glm::vec3 color, bool glow) {
        out.instances[static_cast<int>(p)].push_back({m, glm::vec4(color, glow ? 1.0f : 0.0f)});
    };

    // Things on the play line far outside any view are not drawn: the camera is looked up
    // first (it is the scene's first object as a rule), and the reach is wide enough for the
    // widest screens and the shake.
    // Without a camera the default one looks, and culls the same way.
    float cull_x = CameraData{}.position.x,
          cull_reach = std::fabs(CameraData{}.position.z) * 2.6f + 12.0f;
    // Looked up once per frame rather than once per object. A null result means the type is not
    // registered, and component_of then falls back to a cast.
    const platform::ComponentRegistry& types = engine.registry();
    const platform::ComponentType* camera_type = types.find(typeid(platform::CameraView));
    const platform::ComponentType* light_type = types.find(typeid(platform::SceneLight));
    const platform::ComponentType* burst_type = types.find(typeid(platform::ParticleBurst));
    const platform::ComponentType* visual_type = types.find(typeid(Visual));
    // Picks the first active camera, the same choice as the main loop makes, so culling and view
    // agree.
    for (const Object* o : engine.objects())
        if (o->active_in_hierarchy() && component_of<platform::CameraView>(*o, camera_type)) {
            cull_x = o->world_position().x;
            // A camera 20 units away from the play line gives 20 * 2.6 + 12 = 64 units to either
            // side.
            cull_reach = std::fabs(o->world_position().z) * 2.6f + 12.0f;
            break;
        }

    for (const Object* o : engine.objects()) {
        if (!o->active_in_hierarchy()) continue;
        if (!have_camera)
            if (const auto* cam = component_of<platform::CameraView>(*o, camera_type)) {
                const glm::quat q = o->world_rotation();
                out.camera.position = o->world_position();
                out.camera.right = q * glm::vec3(1, 0, 0);
                out.camera.up = q * glm::vec3(0, 1, 0);
                out.camera.forward = q * glm::vec3(0, 0, 1);
                // At 0 or 180 degrees a perspective projection breaks down; the limits stay clear
                // of both.
                out.camera.field_of_view = std::clamp(cam->field_of_view, 1.0f, 170.0f);
                out.camera.min_half_width = std::max(cam->min_half_width, 0.0f);
                out.camera.sky_top = cam->sky_top;
                out.camera.sky_bottom = cam->sky_bottom;
                // Distant things fade into the colour of the horizon. A look, when there is one,
                // replaces this after the loop.
                out.camera.fog_color = cam->sky_bottom;
                have_camera = true;
            }
        if (!have_light)
            if (const auto* light = component_of<platform::SceneLight>(*o, light_type)) {
                // A zero vector cannot be normalised and would spread NaN through the lighting, so
                // the default direction stays in that case.
                if (glm::dot(light->direction, light->direction) > 1e-12f)
                    out.light.direction = glm::normalize(light->direction);
                out.light.color = light->color;
                out.light.ambient = light->ambient;
                have_light = true;
            }
        // Comes before the trigger and kind tests, so a burst shows even on an object whose own
        // shape is not drawn.
        if (const auto* burst = component_of<platform::ParticleBurst>(*o, burst_type))
            add_burst(o->id(), *burst, o->world_position(), now, out);
        if (!show_triggers_ && is_trigger_volume(*o)) continue;

        Kind kind = Kind::plain;
        if (look_.present) {
            // The kind is worked out when an id is first met and then kept, which saves the work
            // each frame. An object that changes later keeps its first kind until its entry is
            // dropped.
            auto [it, fresh] = kinds_.try_emplace(o->id(), Kind::plain);
            if (fresh) it->second = look_.kind_of(*o);
            kind = it->second;
        }
        if (kind == Kind::hidden) continue;

        for (const auto& component : o->components()) {
            const auto* v = visual_type ? (&component->type() == visual_type
                                               ? static_cast<const Visual*>(component.get())
                                               : nullptr)
                                        : dynamic_cast<const Visual*>(component.get());
            if (!v) continue;
            const glm::mat4 world = object_matrix(*o);
            // Holds the offset but not the size. Figures and capsules start from it because they
            // scale their parts themselves; the simple shapes use m, which includes the size.
            const glm::mat4 placed = world * glm::translate(glm::mat4(1.0f), v->offset);
            const glm::mat4 m = placed * glm::scale(glm::mat4(1.0f), v->size);
            const glm::vec3 color = v->color;
            const platform::VisualShape shape = v->shape;
            const Box3 seen_box = bounds(m);
            // Noted before the culling below, so enemies out of view still count as threats.
            if (is_enemy(kind)) enemies.push_back((seen_box.min + seen_box.max) * 0.5f);
            // Applies to things within 12 units of the play line. Those further back are seen over
            // a wider range of x, so this reach would cut them too early. A box is dropped when it
            // lies wholly outside: with the camera at 0 and a reach of 64, one from 65 to 66 goes
            // and one from 63 to 66 stays.
            if (cull_reach > 0.0f && std::fabs(m[3].z) < 12.0f &&
                (seen_box.max.x < cull_x - cull_reach || seen_box.min.x > cull_x + cull_reach))
                continue;
            // draw_kind adds the drawing for objects that the look recognises. What remains here
            // is bookkeeping for the later steps: ground boxes, the soldier, the bosses and the
            // shadows.
            if (kind != Kind::plain) {
                draw_kind(kind, *o, *v, placed, now, out);
                const Box3& b = seen_box;
                if (kind == Kind::ground) grounds_.push_back(b);
                const glm::vec3 mid = (b.min + b.max) * 0.5f;
                if (kind == Kind::soldier) {
                    soldier = mid;
                    have_soldier = true;
                }
                if (kind == Kind::boss) bosses_now.push_back(mid);
                // The shadow's radius follows the height, counted up to 2.5: a figure 2 units tall
                // gets 0.7, and a wall of 10 stops at 0.875.
                if (kind == Kind::soldier || is_enemy(kind) || kind == Kind::wall)
                    casters.push_back(
                        {{mid.x, b.min.y, mid.z}, 0.35f * std::min(b.max.y - b.min.y, 2.5f)});
                continue;
            }
            if (shape == platform::VisualShape::figure) {
                parts_.clear();
                const FigurePose pose =
                    character_pose(o->get_component<platform::AnimationPlayer>(),
                                   o->get_component<platform::Animator>(), static_cast<float>(now));
                build_figure(pose, color, parts_);
                // Like every shape, the figure fills `size` around `offset`: its feet stand at
                // the bottom of that box, its height is the box's.
                const glm::mat4 feet =
                    placed * glm::translate(glm::mat4(1.0f), {0, -0.5f * v->size.y, 0});
                // Scaled by the height alone in all three directions, so the figure keeps its
                // proportions whatever the size's x and z. With a height of 2, the feet go down by
                // 1 and the unit figure is doubled.
                const glm::mat4 figure = feet * glm::scale(glm::mat4(1.0f), glm::vec3(v->size.y));
                for (const auto& part : parts_)
                    add(part.primitive, figure * part.transform, part.color, v->glow);
                const Box3 b = bounds(m);
                casters.push_back({glm::vec3(feet[3]), 0.3f * (b.max.y - b.min.y)});
                continue;
            }
            // The shapes without a case in the switch are drawn as a box.
            Primitive p = Primitive::box;
            switch (shape) {
                case platform::VisualShape::sphere:
                    p = Primitive::sphere;
                    break;
                case platform::VisualShape::cylinder:
                    p = Primitive::cylinder;
                    break;
                case platform::VisualShape::plane:
                    p = Primitive::plane;
                    break;
                case platform::VisualShape::cone:
                    p = Primitive::cone;
                    break;
                case platform::VisualShape::capsule: {
                    // A cylinder between two half-spheres; size x is the diameter, y the whole
                    // height.
                    const float d = v->size.x, body = std::max(v->size.y - d, 0.0f);
                    // For a size of (1, 3, 1) the diameter is 1 and the body 2, with spheres
                    // centred at -1 and 1, which makes 3 in all. When the height is less than the
                    // diameter the body shrinks to 0 and the spheres coincide, so the result is as
                    // tall as the diameter.
                    add(Primitive::cylinder,
                        placed * glm::scale(glm::mat4(1.0f), {d, body, v->size.z}), color, v->glow);
                    for (float end : {-0.5f, 0.5f})
                        add(Primitive::sphere,
                            placed * glm::translate(glm::mat4(1.0f), {0, end * body, 0}) *
                                glm::scale(glm::mat4(1.0f), {d, d, v->size.z}),
                            color, v->glow);
                    p = Primitive::cylinder;  // for bounds below; already added
                    break;
                }
                default:
                    break;
            }
            if (shape != platform::VisualShape::capsule) add(p, m, color, v->glow);

            const Box3 b = bounds(m);
            const glm::vec3 half = (b.max - b.min) * 0.5f;
            const glm::vec3 center = (b.max + b.min) * 0.5f;
            if (v->glow) {
                // Small glowing things (shots, effects) get a halo and, while they fly, a trail;
                // large ones (a barrier, a deadly floor) just shine.
                const float r = std::max({half.x, half.y, half.z, 0.08f});
                // r is half the largest side and at least 0.08, so even a tiny shot gets a visible
                // halo; at r = 0.2 the halo's radius is 0.44.
                if (r <= kHaloLimit) {
                    out.sprites.push_back({center, r * 2.2f, glm::vec4(color, 0.85f)});
                    add_trail(o->id(), center, glm::vec4(color, 0.7f), r, now, out);
                }
            } else if (p == Primitive::plane || std::max(half.x, half.z) > 1.5f) {
                // Planes, and shapes more than 3 units across in x or z, receive shadows instead
                // of casting them.
                grounds_.push_back(b);
            } else if (std::max({half.x, half.y, half.z}) <= 2.0f) {
                // The shadow covers the wider of x and z. A narrow pillar more than 4 units tall
                // ends up in neither list.
                casters.push_back({{center.x, b.min.y, center.z}, std::max(half.x, half.z)});
            }
        }
    }

    if (look_.present) {
        out.camera.fog_color = look_.fog_color;
        out.camera.fog_start = look_.fog_start;
        out.camera.fog_end = look_.fog_end;
        out.camera.sun = look_.sun;
        out.camera.sun_color = look_.sun_color;
        out.camera.sun_size = look_.sun_size;
        out.camera.stars = look_.stars;
        // Needs the complete grounds_, so it cannot run before the object loop has ended.
        add_scenery(look_, out.camera, grounds_, now, out);
        out.hud.look = true;
        out.hud.level = engine.scene_title();
        out.hud.won = read_flag(engine, look_.won_field);
        out.hud.lost = read_flag(engine, look_.lost_field);
        // -1 stands for no weapon: no field is named, the field is unknown, or it is not a 32-bit
        // integer.
        out.hud.weapon = look_.weapon_field.empty() ? -1 : read_int(engine, look_.weapon_field, -1);
        // Distances are measured along x from the soldier, or from the camera when no soldier was
        // drawn. With the soldier at 10, an enemy at 30 is listed with a distance of 20, and one
        // at 50 is left out.
        const float from = have_soldier ? soldier.x : out.camera.position.x;
        for (const glm::vec3& e : enemies)
            if (std::fabs(e.x - from) <= kThreatRange)
                out.threats.push_back({e, std::fabs(e.x - from)});
    }

    // An explosion where a boss stood a frame ago is the boss's: bigger, and it shakes more.
    for (auto& [id, s] : seen_)
        if (s.generation == generation_ && s.first == now && kinds_.count(id) &&
            kinds_[id] == Kind::explosion) {
            // bosses_ still holds the positions of the previous frame, which is the point: the
            // boss itself may already be gone. That is why it is replaced only after this loop.
            for (const glm::vec3& b : bosses_)
                if (glm::length(s.first_position - b) < 3.0f) s.big = true;
            shakes_.push_back({now, s.big ? 0.45f : 0.12f});
        }
    bosses_ = std::move(bosses_now);
    glm::vec2 shake{0.0f};
    for (auto it = shakes_.begin(); it != shakes_.end();) {
        const float age = static_cast<float>(now - it->start);
        // Tells the two strengths set above apart: 0.45 shakes for 0.6 s, 0.12 for 0.3 s. A new
        // strength should be checked against this threshold.
        const float length = it->strength > 0.3f ? 0.6f : 0.3f;
        if (age > length) {
            it = shakes_.erase(it);
            continue;
        }
        const float fade = 1.0f - age / length;
        // The start time shifts the phase, so shakes that overlap do not swing in step. The motion
        // depends on time alone, with fading by age: a big shake after 0.3 s is at half its
        // strength, 0.225.
        const float t = static_cast<float>(now) * 50.0f + static_cast<float>(it->start) * 13.0f;
        shake += it->strength * fade * glm::vec2(std::sin(t * 1.3f), std::cos(t * 1.7f));
        ++it;
    }
    const float most = 0.5f;  // units: a busy frame still reads
    // Shortens the vector and keeps its direction: (0.6, 0.8) becomes (0.3, 0.4). A zero shake
    // fails the test, so there is no division by zero.
    if (glm::length(shake) > most) shake *= most / glm::length(shake);
    out.shake = shake;

    for (const Caster& c : casters) {
        // Looks for the highest ground under the foot. The 0.3 of slack accepts a foot that has
        // sunk a little into the floor, while a platform overhead is left out. The very low start
        // value means that nothing was found, and then there is no shadow.
        float top = -1e30f;
        for (const Box3& g : grounds_)
            if (c.foot.x >= g.min.x && c.foot.x <= g.max.x && c.foot.z >= g.min.z &&
                c.foot.z <= g.max.z && g.max.y <= c.foot.y + 0.3f)
                top = std::max(top, g.max.y);
        if (top < -1e29f) continue;
        const float height = std::max(c.foot.y - top, 0.0f);
        // The shadow fades and widens with height: 3 units up it has half the strength and 1.34
        // times the caster's radius, and from 6 units it is gone.
        const float strength = std::clamp(1.0f - height / 6.0f, 0.0f, 1.0f);
        if (strength <= 0.0f) continue;
        out.shadows.push_back(
            {{c.foot.x, top, c.foot.z}, c.radius * (1.1f + 0.08f * height), strength});
    }

    // Drops the trails of things that did not glow in view this frame. One that returns later
    // starts a new trail instead of drawing a line from its old place.
    for (auto it = trails_.begin(); it != trails_.end();)
        it = it->second.generation == generation_ ? std::next(it) : trails_.erase(it);
    for (auto it = seen_.begin(); it != seen_.end();)
        it = it->second.generation == generation_ ? std::next(it) : seen_.erase(it);
    // Judged by whether the object still exists, not by the frame number: a burst whose object is
    // inactive for a while keeps its start time and does not play again.
    for (auto it = burst_start_.begin(); it != burst_start_.end();) {
        const platform::Object* o = engine.find_object(it->first);
        it = o && !o->removed() ? std::next(it) : burst_start_.erase(it);
    }
    // Looking up every id costs time, so this waits until the table has clearly outgrown the
    // scene: with 100 entries in seen_, beyond 4496 kinds.
    if (kinds_.size() > 4 * seen_.size() + 4096)
        for (auto it = kinds_.begin(); it != kinds_.end();) {
            const platform::Object* o = engine.find_object(it->first);
            it = o && !o->removed() ? std::next(it) : kinds_.erase(it);
        }
}

// Adds the present position to the object's history and draws the path as a row of sprites that
// shrink towards the tail. It draws nothing until two points are known.
void SceneCollector::add_trail(platform::ObjectId id, glm::vec3 position, glm::vec4 color,
                               float radius, double now, SceneDraw& out) {
    Trail& trail = trails_[id];
    trail.generation = generation_;
    auto& pts = trail.points;
    // An object at rest adds no points, so no segments of zero length pile up; its old points age
    // away until one is left.
    if (pts.empty() || pts.back().position != position) pts.push_back({position, now});
    // Drops from the oldest end. Age alone never removes the last point, so the next move has
    // something to start from.
    while (pts.size() > kTrailPoints || (pts.size() > 1 && pts.front().time < now - kTrailSeconds))
        pts.erase(pts.begin());
    if (pts.size() < 2) return;
    float length = 0.0f;
    for (std::size_t i = 1; i < pts.size(); ++i)
        length += glm::length(pts[i].position - pts[i - 1].position);
    const double span = pts.back().time - pts.front().time;
    // Speed is averaged over the whole history: 1 unit in 0.2 s is 5 units per second, below the
    // limit of 8, so no trail. The tests before it keep the division away from zero.
    if (length <= 0.0f || span <= 0.0 || length / span < kTrailMinSpeed) return;
    // The second value bounds the number of sprites: however long the path, fewer than about 40
    // are placed.
    const float spacing = std::max(radius * 0.7f, length / 40.0f);
    // From the head of the trail back to its tail, thinning and fading.
    std::size_t segment = pts.size() - 1;
    float segment_start = 0.0f;
    // Starts one step behind the head, because collect has already put the halo there.
    for (float d = spacing; d < length; d += spacing) {
        float seg = glm::length(pts[segment - 1].position - pts[segment].position);
        // Moves on to older segments until d falls inside one. segment_start is the distance from
        // the head to that segment's newer end: with points 1 unit apart and d = 1.5, the first
        // segment is passed and t becomes 0.5.
        while (segment > 1 && d > segment_start + seg) {
            segment_start += seg;
            --segment;
            seg = glm::length(pts[segment - 1].position - pts[segment].position);
        }
        const float t = seg > 0.0f ? std::min((d - segment_start) / seg, 1.0f) : 0.0f;
        const glm::vec3 p = glm::mix(pts[segment].position, pts[segment - 1].position, t);
        const float fade = 1.0f - d / length;
        out.sprites.push_back(
            {p, radius * (0.45f + 0.9f * fade), glm::vec4(glm::vec3(color), color.a * fade)});
    }
}

// Works out every particle from the burst's age alone, so the start time is all that is stored,
// and a skipped frame changes nothing in the motion.
void SceneCollector::add_burst(platform::ObjectId id, const platform::ParticleBurst& burst,
                               glm::vec3 origin, double now, SceneDraw& out) {
    // Keeps the time already stored, if there is one, so the age counts from the first frame in
    // which the burst was met.
    const double start = burst_start_.try_emplace(id, now).first->second;
    const float age = static_cast<float>(now - start);
    // The first test also protects the division by the lifetime in the next line.
    if (burst.lifetime <= 0.0f || age > burst.lifetime) return;
    const float life = age / burst.lifetime;
    const int count = std::clamp(burst.count, 0, 512);
    const glm::vec3 hot{1.0f, 0.95f, 0.7f};
    // The flash at the centre.
    out.sprites.push_back(
        {origin, burst.size * (2.5f + 3.0f * life), glm::vec4(hot, 0.9f * (1.0f - life))});
    for (int i = 0; i < count; ++i) {
        // Depends on the object and the particle's number, so each particle keeps its path from
        // frame to frame. Overflow wraps round, which is well defined for unsigned numbers; the
        // offsets 1 and 2 below give further independent values.
        const std::uint32_t seed = id * 7919u + static_cast<std::uint32_t>(i) * 104729u;
        // An even z and an even angle spread the directions evenly over the sphere, without
        // crowding at the poles. r is the radius of the circle at that height: z = 0.6 gives 0.8.
        const float z = unit_random(seed) * 2.0f - 1.0f;
        const float a = unit_random(seed + 1) * 6.2831853f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const glm::vec3 dir{r * std::cos(a), r * std::sin(a), z};
        const float speed = burst.speed * (0.35f + 0.65f * unit_random(seed + 2));
        // Straight flight minus the fall: straight up at speed 4 with gravity 10, a particle is 2
        // - 1.25 = 0.75 above the origin after 0.5 s.
        const glm::vec3 p =
            origin + dir * speed * age - glm::vec3(0, 0.5f * burst.gravity * age * age, 0);
        // Reaches the burst's own colour halfway through the lifetime. The size goes down to 40%
        // and the alpha to 0 at the end, so particles do not vanish abruptly.
        const glm::vec3 c = glm::mix(hot, burst.color, std::min(1.0f, life * 2.0f));
        out.sprites.push_back({p, burst.size * (1.0f - 0.6f * life), glm::vec4(c, 1.0f - life)});
    }
}

}  // namespace render

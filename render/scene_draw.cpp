#include "render/scene_draw.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animation.hpp"
#include "platform/core/ui_text.hpp"
#include "platform/physics/physics.hpp"

namespace render {
namespace {

using platform::Object;
using platform::Visual;

constexpr double kTrailSeconds = 0.22;
constexpr std::size_t kTrailPoints = 16;
constexpr float kHaloLimit = 0.6f;       // units: the largest glowing thing with a halo
constexpr float kTrailMinSpeed = 8.0f;   // units per second: slower things leave no trail

struct Box3 {
    glm::vec3 min, max;
};

// World bounds of a unit primitive under `m` (the cube [-0.5, 0.5]^3 bounds them all).
Box3 bounds(const glm::mat4& m) {
    const glm::vec3 c(m[3]);
    glm::vec3 e;
    for (int i = 0; i < 3; ++i)
        e[i] = 0.5f * (std::fabs(m[0][i]) + std::fabs(m[1][i]) + std::fabs(m[2][i]));
    return {c - e, c + e};
}

glm::mat4 object_matrix(const Object& o) {
    return glm::translate(glm::mat4(1.0f), o.world_position()) * glm::mat4_cast(o.world_rotation()) *
           glm::scale(glm::mat4(1.0f), o.world_scale());
}

std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float unit_random(std::uint32_t seed) { return static_cast<float>(mix(seed) & 0xFFFFFF) / 16777215.0f; }

bool is_trigger_volume(const Object& o) {
    for (const auto& c : o.components())
        if (const auto* collider = dynamic_cast<const platform::Collider*>(c.get()))
            if (collider->trigger) return true;
    return false;
}

struct Caster {
    glm::vec3 foot;  // centre of the base
    float radius;
};

}  // namespace

void SceneDraw::clear() {
    for (auto& list : instances) list.clear();
    sprites.clear();
    shadows.clear();
    camera = {};
    light = {};
}

std::vector<std::string> SceneCollector::take_warnings() { return std::exchange(warnings_, {}); }

void SceneCollector::collect(const platform::Engine& engine, SceneDraw& out) {
    out.clear();
    ++generation_;
    if (engine.scene_generation() != scene_generation_) {
        trails_.clear();
        burst_start_.clear();
        scene_generation_ = engine.scene_generation();
    }
    const double now = engine.time();
    bool have_camera = false, have_light = false;
    std::vector<Caster> casters;
    std::vector<Box3> grounds;

    auto add = [&](Primitive p, const glm::mat4& m, glm::vec3 color, bool glow) {
        out.instances[static_cast<int>(p)].push_back({m, glm::vec4(color, glow ? 1.0f : 0.0f)});
    };

    for (const Object* o : engine.objects()) {
        if (!o->active_in_hierarchy()) continue;
        if (!have_camera)
            if (const auto* cam = o->get_component<platform::CameraView>()) {
                const glm::quat q = o->world_rotation();
                out.camera.position = o->world_position();
                out.camera.right = q * glm::vec3(1, 0, 0);
                out.camera.up = q * glm::vec3(0, 1, 0);
                out.camera.forward = q * glm::vec3(0, 0, 1);
                out.camera.field_of_view = std::clamp(cam->field_of_view, 1.0f, 170.0f);
                out.camera.sky_top = cam->sky_top;
                out.camera.sky_bottom = cam->sky_bottom;
                have_camera = true;
            }
        if (!have_light)
            if (const auto* light = o->get_component<platform::SceneLight>()) {
                if (glm::dot(light->direction, light->direction) > 1e-12f)
                    out.light.direction = glm::normalize(light->direction);
                out.light.color = light->color;
                out.light.ambient = light->ambient;
                have_light = true;
            }
        if (const auto* burst = o->get_component<platform::ParticleBurst>())
            add_burst(o->id(), *burst, o->world_position(), now, out);
        if (!show_triggers_ && is_trigger_volume(*o)) continue;

        for (const auto& component : o->components()) {
            const auto* v = dynamic_cast<const Visual*>(component.get());
            if (!v) continue;
            const glm::mat4 world = object_matrix(*o);
            const glm::mat4 placed = world * glm::translate(glm::mat4(1.0f), v->offset);
            const glm::mat4 m = placed * glm::scale(glm::mat4(1.0f), v->size);
            const glm::vec3 color = v->color;
            const std::string& shape = v->shape;
            if (shape == "figure") {
                parts_.clear();
                const FigurePose pose =
                    character_pose(o->get_component<platform::AnimationPlayer>(),
                                   o->get_component<platform::Animator>(), static_cast<float>(now));
                build_figure(pose, color, parts_);
                // Like every shape, the figure fills `size` around `offset`: its feet stand at
                // the bottom of that box, its height is the box's.
                const glm::mat4 feet = placed * glm::translate(glm::mat4(1.0f), {0, -0.5f * v->size.y, 0});
                const glm::mat4 figure = feet * glm::scale(glm::mat4(1.0f), glm::vec3(v->size.y));
                for (const auto& part : parts_) add(part.primitive, figure * part.transform, part.color, v->glow);
                const Box3 b = bounds(m);
                casters.push_back({glm::vec3(feet[3]), 0.3f * (b.max.y - b.min.y)});
                continue;
            }
            Primitive p;
            if (shape == "box") p = Primitive::box;
            else if (shape == "sphere") p = Primitive::sphere;
            else if (shape == "cylinder") p = Primitive::cylinder;
            else if (shape == "plane") p = Primitive::plane;
            else if (shape == "capsule") {
                // A cylinder between two half-spheres; size x is the diameter, y the whole height.
                const float d = v->size.x, body = std::max(v->size.y - d, 0.0f);
                add(Primitive::cylinder, placed * glm::scale(glm::mat4(1.0f), {d, body, v->size.z}), color, v->glow);
                for (float end : {-0.5f, 0.5f})
                    add(Primitive::sphere,
                        placed * glm::translate(glm::mat4(1.0f), {0, end * body, 0}) *
                            glm::scale(glm::mat4(1.0f), {d, d, v->size.z}),
                        color, v->glow);
                p = Primitive::cylinder;  // for bounds below; already added
            } else {
                const std::string warning = "object \"" + o->name() + "\": unknown Visual shape \"" +
                                            shape + "\" (box, sphere, capsule, cylinder, plane or figure)";
                if (reported_.insert(warning).second) warnings_.push_back(warning);
                continue;
            }
            if (shape != "capsule") add(p, m, color, v->glow);

            const Box3 b = bounds(m);
            const glm::vec3 half = (b.max - b.min) * 0.5f;
            const glm::vec3 center = (b.max + b.min) * 0.5f;
            if (v->glow) {
                // Small glowing things (shots, effects) get a halo and, while they fly, a trail;
                // large ones (a barrier, a deadly floor) just shine.
                const float r = std::max({half.x, half.y, half.z, 0.08f});
                if (r <= kHaloLimit) {
                    out.sprites.push_back({center, r * 2.2f, glm::vec4(color, 0.85f)});
                    add_trail(o->id(), center, glm::vec4(color, 0.7f), r, now, out);
                }
            } else if (p == Primitive::plane || std::max(half.x, half.z) > 1.5f) {
                grounds.push_back(b);
            } else if (std::max({half.x, half.y, half.z}) <= 2.0f) {
                casters.push_back({{center.x, b.min.y, center.z}, std::max(half.x, half.z)});
            }
        }
    }

    for (const Caster& c : casters) {
        float top = -1e30f;
        for (const Box3& g : grounds)
            if (c.foot.x >= g.min.x && c.foot.x <= g.max.x && c.foot.z >= g.min.z &&
                c.foot.z <= g.max.z && g.max.y <= c.foot.y + 0.3f)
                top = std::max(top, g.max.y);
        if (top < -1e29f) continue;
        const float height = std::max(c.foot.y - top, 0.0f);
        const float strength = std::clamp(1.0f - height / 6.0f, 0.0f, 1.0f);
        if (strength <= 0.0f) continue;
        out.shadows.push_back({{c.foot.x, top, c.foot.z}, c.radius * (1.1f + 0.08f * height), strength});
    }

    for (auto it = trails_.begin(); it != trails_.end();)
        it = it->second.generation == generation_ ? std::next(it) : trails_.erase(it);
    for (auto it = burst_start_.begin(); it != burst_start_.end();) {
        const platform::Object* o = engine.find_object(it->first);
        it = o && !o->removed() ? std::next(it) : burst_start_.erase(it);
    }
}

void SceneCollector::add_trail(platform::ObjectId id, glm::vec3 position, glm::vec4 color,
                               float radius, double now, SceneDraw& out) {
    Trail& trail = trails_[id];
    trail.generation = generation_;
    auto& pts = trail.points;
    if (pts.empty() || pts.back().position != position) pts.push_back({position, now});
    while (pts.size() > kTrailPoints || (pts.size() > 1 && pts.front().time < now - kTrailSeconds))
        pts.erase(pts.begin());
    if (pts.size() < 2) return;
    float length = 0.0f;
    for (std::size_t i = 1; i < pts.size(); ++i) length += glm::length(pts[i].position - pts[i - 1].position);
    const double span = pts.back().time - pts.front().time;
    if (length <= 0.0f || span <= 0.0 || length / span < kTrailMinSpeed) return;
    const float spacing = std::max(radius * 0.7f, length / 40.0f);
    // From the head of the trail back to its tail, thinning and fading.
    std::size_t segment = pts.size() - 1;
    float segment_start = 0.0f;
    for (float d = spacing; d < length; d += spacing) {
        float seg = glm::length(pts[segment - 1].position - pts[segment].position);
        while (segment > 1 && d > segment_start + seg) {
            segment_start += seg;
            --segment;
            seg = glm::length(pts[segment - 1].position - pts[segment].position);
        }
        const float t = seg > 0.0f ? std::min((d - segment_start) / seg, 1.0f) : 0.0f;
        const glm::vec3 p = glm::mix(pts[segment].position, pts[segment - 1].position, t);
        const float fade = 1.0f - d / length;
        out.sprites.push_back({p, radius * (0.45f + 0.9f * fade), glm::vec4(glm::vec3(color), color.a * fade)});
    }
}

void SceneCollector::add_burst(platform::ObjectId id, const platform::ParticleBurst& burst,
                               glm::vec3 origin, double now, SceneDraw& out) {
    const double start = burst_start_.try_emplace(id, now).first->second;
    const float age = static_cast<float>(now - start);
    if (burst.lifetime <= 0.0f || age > burst.lifetime) return;
    const float life = age / burst.lifetime;
    const int count = std::clamp(burst.count, 0, 512);
    const glm::vec3 hot{1.0f, 0.95f, 0.7f};
    // The flash at the centre.
    out.sprites.push_back({origin, burst.size * (2.5f + 3.0f * life), glm::vec4(hot, 0.9f * (1.0f - life))});
    for (int i = 0; i < count; ++i) {
        const std::uint32_t seed = id * 7919u + static_cast<std::uint32_t>(i) * 104729u;
        const float z = unit_random(seed) * 2.0f - 1.0f;
        const float a = unit_random(seed + 1) * 6.2831853f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const glm::vec3 dir{r * std::cos(a), r * std::sin(a), z};
        const float speed = burst.speed * (0.35f + 0.65f * unit_random(seed + 2));
        const glm::vec3 p = origin + dir * speed * age - glm::vec3(0, 0.5f * burst.gravity * age * age, 0);
        const glm::vec3 c = glm::mix(hot, burst.color, std::min(1.0f, life * 2.0f));
        out.sprites.push_back({p, burst.size * (1.0f - 0.6f * life), glm::vec4(c, 1.0f - life)});
    }
}

}  // namespace render

// How each kind of thing in a level is drawn: the ground, the pits, the barrier, the soldier
// and the enemies, the pickups, the shots and the effects.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animation.hpp"
#include "render/scene_draw.hpp"
#include "render/scenery.hpp"

namespace render {
namespace {

constexpr float kPi = 3.14159265358979f;

// GLM applies the rightmost matrix first, so at(p) * scale(s) sizes a shape about its own origin
// and then moves it. Reversing the product would scale the position too.
glm::mat4 at(glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); }
glm::mat4 scale(glm::vec3 s) { return glm::scale(glm::mat4(1.0f), s); }

// A frame at `p` whose y axis points along `dir` (unit).
glm::mat4 along(glm::vec3 p, glm::vec3 dir) {
    // The helper only has to be far from parallel to `dir`: crossing two parallel vectors gives
    // zero, which cannot be normalized. Since `dir` is a unit vector, z comes out as one without
    // normalizing. For dir (1, 0, 0) the axes are x = (0, 1, 0) and z = (0, 0, -1).
    const glm::vec3 y = dir;
    const glm::vec3 helper = std::fabs(y.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    const glm::vec3 x = glm::normalize(glm::cross(helper, y));
    const glm::vec3 z = glm::cross(x, y);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(x, 0);
    m[1] = glm::vec4(y, 0);
    m[2] = glm::vec4(z, 0);
    m[3] = glm::vec4(p, 1);
    return m;
}

// World bounds of a unit cube centred on the origin after `m`. Adding the absolute parts of the
// three columns covers any rotation: a 2 by 4 by 1 box turned a quarter about z gives 4 by 2 by 1.
// At other angles the bounds are larger than the box itself.
Box3 box_of(const glm::mat4& m) {
    const glm::vec3 c(m[3]);
    glm::vec3 e;
    for (int i = 0; i < 3; ++i)
        e[i] = 0.5f * (std::fabs(m[0][i]) + std::fabs(m[1][i]) + std::fabs(m[2][i]));
    return {c - e, c + e};
}

// Unit directions spread over a sphere, the same for the same seed.
glm::vec3 spread(std::uint32_t seed, int i) {
    // An even height and an even angle give an even spread over the sphere, without crowding at
    // the poles. For z = 0.6 the circle at that height has radius 0.8. The last hash argument
    // keeps the two numbers independent.
    const float z = hash01(seed, static_cast<std::uint32_t>(i), 1) * 2.0f - 1.0f;
    const float a = hash01(seed, static_cast<std::uint32_t>(i), 2) * 2.0f * kPi;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// A component field holding a whole number (a boss's hit points), or -1.
int read_component_int(const platform::Object& o, const std::string& field) {
    // The search goes on past a component whose field is missing, unreadable or not a 32-bit
    // integer, and the first match wins. Callers take a negative result as "no value", so a stored
    // negative number looks the same as an absent field.
    if (field.empty()) return -1;
    for (const auto& c : o.components())
        if (const auto* f = c->type().find_field(field); f && f->read)
            if (const auto v = f->read(*c); const auto* i = std::get_if<std::int32_t>(&v))
                return *i;
    return -1;
}

// Only the soldier wears the colour passed in; the others have fixed uniforms. Any kind without a
// case of its own gets the boss's look, so a new figure kind needs a case here as well as in
// draw_kind.
FigureLook figure_look(Kind kind, glm::vec3 color) {
    FigureLook f;
    switch (kind) {
        case Kind::soldier:
            f.style = FigureStyle::soldier;
            f.uniform = color;
            f.accent = {0.95f, 0.8f, 0.2f};
            break;
        case Kind::infantry:
            f.style = FigureStyle::infantry;
            f.uniform = {0.45f, 0.46f, 0.52f};
            f.accent = {1.0f, 0.25f, 0.12f};
            break;
        case Kind::runner:
            f.style = FigureStyle::runner;
            f.uniform = {0.8f, 0.56f, 0.26f};
            f.accent = {0.7f, 0.12f, 0.1f};
            break;
        default:
            f.style = FigureStyle::boss;
            f.uniform = {0.42f, 0.1f, 0.22f};
            f.accent = {0.95f, 0.75f, 0.2f};
            break;
    }
    return f;
}

}  // namespace

// Adds the instances, sprites, smoke and bars for one object to `out`. `m` keeps the object's
// rotation, while `b`, `mid` and `ext` describe its upright world box, from which most shapes are
// laid out. Movement is computed from `now`, the object's id and its Seen record rather than
// stepped frame by frame, so a skipped frame does not slow an effect. A kind without a case adds
// nothing.
void SceneCollector::draw_kind(Kind kind, const platform::Object& o, const platform::Visual& v,
                               const glm::mat4& placed, double now, SceneDraw& out) {
    const glm::vec3 size = v.size;
    const glm::mat4 m = placed * scale(size);
    const Box3 b = box_of(m);
    const glm::vec3 mid = (b.min + b.max) * 0.5f;
    const glm::vec3 ext = b.max - b.min;
    const float t = static_cast<float>(now);
    const glm::vec3 dark{0.07f, 0.07f, 0.08f}, steel{0.26f, 0.27f, 0.3f};
    switch (kind) {
        case Kind::plain:
        case Kind::hidden:
            return;
        case Kind::ground:
            put(out, Primitive::box, m, look_.soil_color);
            return;
        // The dark box is 8 high and centred 4 below the pit's bottom, so its top meets that
        // bottom. It reaches 0.05 past each side in x.
        case Kind::pit_fire: {
            // Embers at the bottom of a dark trench, flames licking up to the ground's level.
            put(out, Primitive::box,
                at({mid.x, b.min.y - 4.0f, mid.z}) * scale({ext.x + 0.1f, 8.0f, ext.z}),
                glm::vec3(0.12f, 0.05f, 0.03f));
            put(out, Primitive::box, m, glm::vec3(0.9f, 0.28f, 0.05f), true);
            // A pit 3 wide gets 6 flames in each of the two rows. The minimum of two keeps a
            // narrow pit burning and the division by `flames` valid.
            const int flames = std::max(2, static_cast<int>(ext.x / 0.45f));
            for (int i = 0; i < flames; ++i)
                for (int row = 0; row < 2; ++row) {
                    // Hashing the id, column and row gives each flame the same phase in every
                    // frame. That phase sets its speed, between 7 and 11 radians a second, and its
                    // depth; a fresh random number would make the flames jump.
                    const float phase = hash01(o.id(), static_cast<std::uint32_t>(i),
                                               static_cast<std::uint32_t>(row));
                    const float flicker =
                        0.5f + 0.5f * std::sin(t * (7.0f + 4.0f * phase) + phase * 6.28f);
                    // The height runs from 0.9 to 2.0. Half of it goes into the cone's centre, so
                    // the foot stays 0.1 below the pit's top while only the tip moves.
                    const float h = 0.9f + 1.1f * flicker;
                    const float x = b.min.x + (static_cast<float>(i) + 0.5f) * ext.x / flames;
                    const float z = mid.z - 1.0f + 2.0f * static_cast<float>(row) + 0.4f * phase;
                    const glm::vec3 c = glm::mix(glm::vec3(1.0f, 0.35f, 0.05f),
                                                 glm::vec3(1.0f, 0.85f, 0.3f), flicker);
                    put(out, Primitive::cone,
                        at({x, b.max.y + h * 0.5f - 0.1f, z}) * scale({0.5f, h, 0.5f}), c, true);
                }
            out.sprites.push_back(
                {{mid.x, b.max.y + 0.8f, mid.z - 1.0f},
                 ext.x * 0.9f,
                 glm::vec4(1.0f, 0.45f, 0.1f, 0.35f + 0.1f * std::sin(t * 9.0f))});
            return;
        }
        case Kind::pit_water: {
            put(out, Primitive::box,
                at({mid.x, b.min.y - 4.0f, mid.z}) * scale({ext.x + 0.1f, 8.0f, ext.z}),
                glm::vec3(0.05f, 0.1f, 0.16f));
            put(out, Primitive::box,
                at({mid.x, b.max.y - 0.2f, mid.z}) * scale({ext.x, ext.y + 0.4f, ext.z}),
                glm::vec3(0.15f, 0.38f, 0.55f));
            for (int i = 0; i < 3; ++i) {
                // The streaks start 0.4 of the width apart, drift 0.6 units a second and wrap at
                // the far edge. In a pit 5 wide they begin at 0, 2 and 4; five seconds later they
                // are at 3, 0 and 2.
                const float x =
                    b.min.x + std::fmod(0.4f * static_cast<float>(i) * ext.x + t * 0.6f, ext.x);
                put(out, Primitive::box,
                    at({x, b.max.y + 0.21f, mid.z - 1.0f + static_cast<float>(i)}) *
                        scale({std::min(0.8f, ext.x * 0.3f), 0.02f, 0.08f}),
                    glm::vec3(0.7f, 0.85f, 0.95f), true);
            }
            return;
        }
        case Kind::wire: {
            // Posts, strands of barbed wire and bracing: a barrier nobody walks through.
            const glm::vec3 wood{0.38f, 0.26f, 0.15f}, wire{0.16f, 0.16f, 0.17f};
            // At least two posts, because the spacing below divides by posts - 1. A depth of 5
            // gives five posts, the outer ones 0.15 inside the ends and the rest 1.175 apart.
            const int posts = std::max(2, static_cast<int>(ext.z / 1.2f) + 1);
            for (int i = 0; i < posts; ++i) {
                const float z =
                    b.min.z + 0.15f + (ext.z - 0.3f) * static_cast<float>(i) / (posts - 1);
                put(out, Primitive::cylinder, at({mid.x, mid.y, z}) * scale({0.16f, ext.y, 0.16f}),
                    wood);
            }
            // A barrier 2 high carries four strands, at 0.35, 0.77, 1.19 and 1.61 above its foot.
            // Each strand has tilted barbs every 0.45 along its length.
            for (float y = b.min.y + 0.35f; y < b.max.y; y += 0.42f) {
                put(out, Primitive::box,
                    at({mid.x - 0.05f, y, mid.z}) * scale({0.035f, 0.035f, ext.z}), wire);
                for (float z = b.min.z + 0.2f; z < b.max.z; z += 0.45f)
                    put(out, Primitive::box,
                        at({mid.x - 0.05f, y, z}) *
                            glm::rotate(glm::mat4(1.0f), 0.8f, glm::vec3(1, 0, 0)) *
                            scale({0.03f, 0.14f, 0.03f}),
                        wire);
            }
            // Two braces cross from corner to corner. Tilting a bar by atan2(depth, height) about
            // x lays it along the diagonal, and its length is that diagonal: 5 for a barrier 3
            // high and 4 deep.
            for (float sgn : {-1.0f, 1.0f})
                put(out, Primitive::box,
                    at(mid) *
                        glm::rotate(glm::mat4(1.0f), sgn * std::atan2(ext.z, ext.y),
                                    glm::vec3(1, 0, 0)) *
                        scale({0.08f, std::sqrt(ext.y * ext.y + ext.z * ext.z), 0.08f}),
                    wood * 0.8f);
            // Coils along the foot, and a warning sign.
            for (float z = b.min.z + 0.3f; z < b.max.z; z += 0.55f)
                put(out, Primitive::sphere,
                    at({mid.x - 0.2f, b.min.y + 0.35f, z}) * scale({0.25f, 0.6f, 0.5f}),
                    wire * 1.6f);
            put(out, Primitive::box,
                at({b.min.x - 0.02f, b.min.y + 1.7f, mid.z}) * scale({0.05f, 0.55f, 0.8f}),
                glm::vec3(0.85f, 0.1f, 0.08f));
            return;
        }
        case Kind::wall: {
            const glm::vec3 concrete{0.5f, 0.49f, 0.47f};
            put(out, Primitive::box, m, concrete);
            // The bands stand 0.02 proud of the wall on each side, since faces in the same plane
            // would flicker. They stop 0.3 below the top to leave the cap clear: a wall 4 high has
            // bands at 1.0 and 2.4.
            for (float y = b.min.y + 1.0f; y < b.max.y - 0.3f; y += 1.4f)
                put(out, Primitive::box,
                    at({mid.x, y, mid.z}) * scale({ext.x + 0.04f, 0.08f, ext.z + 0.04f}),
                    concrete * 0.7f);
            put(out, Primitive::box,
                at({mid.x, b.max.y, mid.z}) * scale({ext.x + 0.3f, 0.3f, ext.z + 0.2f}),
                concrete * 0.85f);
            return;
        }
        case Kind::soldier:
        case Kind::infantry:
        case Kind::runner:
        case Kind::boss: {
            FigureLook look = figure_look(kind, v.color);
            if (kind == Kind::boss) {
                Seen& s = seen(o.id(), mid, now);
                const int hp = read_component_int(o, look_.health_field);
                if (hp >= 0) {
                    // A hit is a drop from a known earlier reading, so the first reading never
                    // flashes, and neither does a rise. The comparison must come before `health`
                    // is overwritten.
                    if (s.health >= 0 && hp < s.health) s.hit = now;
                    s.health = hp;
                    // The bar's full length is the highest value seen so far, not a maximum read
                    // from the object. A boss first seen at 20 and now at 15 shows 15 of 20.
                    s.most_health = std::max(s.most_health, hp);
                    out.bars.push_back({{mid.x, b.max.y + 0.45f, mid.z}, hp, s.most_health});
                }
                // The flash fades from 1 to 0 over 0.15 seconds; 0.05 seconds after a hit it is
                // about 0.67. A negative `hit` means there has been none.
                if (s.hit >= 0.0 && now - s.hit < 0.15)
                    look.flash = 1.0f - static_cast<float>(now - s.hit) / 0.15f;
            }
            // `parts_` is a member reused from figure to figure. Without the clear, the parts of
            // the figure drawn before would be added again at this one's place.
            parts_.clear();
            // Either component can be absent, which leaves its pointer null. Only when both are
            // missing does the object's own speed choose the running pose further down.
            const auto* player = o.get_component<platform::AnimationPlayer>();
            const auto* animator = o.get_component<platform::Animator>();
            note_unknown_clips(player);
            FigurePose pose = character_pose(player, animator, t, poses_);
            // Those without an animator run whenever they move.
            if (!player && !animator && std::fabs(seen(o.id(), mid, now).velocity.x) > 0.3f)
                pose = pose_at(Pose::run, t);
            build_styled_figure(pose, look, parts_);
            // The placement is centred on the Visual's box, so it is lowered by half the height to
            // stand the figure on its feet. The scale then uses the height alone on all three
            // axes: a wide or deep box does not stretch the body.
            const glm::mat4 feet = placed * at({0, -0.5f * size.y, 0});
            const glm::mat4 figure = feet * scale(glm::vec3(size.y));
            for (const auto& part : parts_)
                put(out, part.primitive, figure * part.transform, part.color, v.glow);
            if (look.flash > 0.0f)
                out.sprites.push_back(
                    {mid, ext.y * 0.8f, glm::vec4(1.0f, 0.9f, 0.8f, 0.5f * look.flash)});
            return;
        }
        case Kind::cannon: {
            // A gun emplacement: sandbags around a steel turret.
            const glm::vec3 sand{0.6f, 0.54f, 0.38f};
            // Eight bags stand 45 degrees apart on an ellipse that follows the box's width and
            // depth, in two alternating shades so that neighbours can be told apart.
            for (int i = 0; i < 8; ++i) {
                const float a = 2.0f * kPi * static_cast<float>(i) / 8.0f;
                put(out, Primitive::sphere,
                    at({mid.x + std::cos(a) * ext.x * 0.5f, b.min.y + 0.2f,
                        mid.z + std::sin(a) * ext.z * 0.5f}) *
                        scale({0.6f, 0.4f, 0.6f}),
                    sand * (0.9f + 0.1f * static_cast<float>(i % 2)));
            }
            // The body fills the lowest 0.7 of the height. The dome is centred exactly at its top,
            // so the lower half of the ball is hidden inside and the upper half shows.
            put(out, Primitive::cylinder,
                at({mid.x, b.min.y + ext.y * 0.35f, mid.z}) *
                    scale({ext.x * 0.75f, ext.y * 0.7f, ext.z * 0.75f}),
                steel);
            put(out, Primitive::cylinder,
                at({mid.x, b.min.y + ext.y * 0.55f, mid.z}) *
                    scale({ext.x * 0.77f, 0.12f, ext.z * 0.77f}),
                glm::vec3(0.75f, 0.15f, 0.1f));
            put(out, Primitive::sphere,
                at({mid.x, b.min.y + ext.y * 0.7f, mid.z}) * scale(glm::vec3(ext.x * 0.65f)),
                steel * 1.1f);
            return;
        }
        case Kind::barrel: {
            // The Visual's box is the barrel, its muzzle toward -z: a tube with a muzzle brake
            // on a ball joint where it turns.
            const glm::vec3 dir = glm::normalize(glm::vec3(placed * glm::vec4(0, 0, -1, 0)));
            const glm::vec3 center(placed[3]);
            const float length = size.z;
            // `center` is the middle of the barrel, but the joint belongs where it turns. The part
            // of the offset that points along the muzzle is how far the middle lies ahead of the
            // joint: an offset of -0.6 in z puts the ball 0.6 behind the middle.
            const glm::vec3 pivot = center - dir * glm::dot(v.offset, glm::vec3(0, 0, -1));
            put(out, Primitive::cylinder, along(center, dir) * scale({0.22f, length, 0.22f}),
                steel * 0.8f);
            // The brake is 0.3 long and centred 0.1 short of the barrel's end, so it covers the
            // last 0.25 and sticks out by 0.05.
            put(out, Primitive::cylinder,
                along(center + dir * (length * 0.5f - 0.1f), dir) * scale({0.34f, 0.3f, 0.34f}),
                dark);
            put(out, Primitive::sphere, at(pivot) * scale(glm::vec3(0.55f)), steel);
            return;
        }
        case Kind::pickup_bolt:
        case Kind::pickup_slime:
        case Kind::pickup_plasma:
        case Kind::pickup_rocket: {
            // The weapon's sign floating and turning over a glowing pad.
            const glm::vec3 c = v.color;
            // The id shifts the phase, so pickups side by side do not bob in step. The pad below
            // uses `mid` without the bob or the spin and stays still.
            const float bob = 0.12f * std::sin(t * 3.0f + static_cast<float>(o.id()));
            const glm::mat4 spin = at(mid + glm::vec3(0, bob, 0)) *
                                   glm::rotate(glm::mat4(1.0f), t * 2.0f, glm::vec3(0, 1, 0));
            put(out, Primitive::cylinder,
                at({mid.x, mid.y - 0.55f, mid.z}) * scale({0.9f, 0.05f, 0.9f}), c, true);
            put(out, Primitive::box, spin * scale({0.62f, 0.62f, 0.62f}), dark * 2.0f);
            for (float y : {-0.24f, 0.24f})
                put(out, Primitive::box, spin * at({0, y, 0}) * scale({0.66f, 0.07f, 0.66f}), c,
                    true);
            // The box's face is at 0.31 and its bands at 0.33 from the centre, so the signs are
            // centred at -0.34 to show in front of both. Starting from `spin` makes them turn with
            // the box. The rocket is the default case.
            switch (kind) {
                case Kind::pickup_bolt:
                    // The three slabs sit at x -0.08, 0.08 and -0.08 going down and lean in
                    // alternate directions, which joins them into a zigzag.
                    for (int i = 0; i < 3; ++i)
                        put(out, Primitive::box,
                            spin *
                                at({0.08f * (i == 1 ? 1.0f : -1.0f), 0.12f - 0.12f * i, -0.34f}) *
                                glm::rotate(glm::mat4(1.0f), i == 1 ? -0.7f : 0.7f,
                                            glm::vec3(0, 0, 1)) *
                                scale({0.08f, 0.2f, 0.04f}),
                            c, true);
                    break;
                case Kind::pickup_slime:
                    put(out, Primitive::sphere,
                        spin * at({0, 0, -0.34f}) * scale({0.3f, 0.3f, 0.08f}), c, true);
                    break;
                case Kind::pickup_plasma:
                    put(out, Primitive::box,
                        spin * at({0, 0, -0.34f}) *
                            glm::rotate(glm::mat4(1.0f), kPi / 4.0f, glm::vec3(0, 0, 1)) *
                            scale({0.25f, 0.25f, 0.04f}),
                        c, true);
                    break;
                default:
                    put(out, Primitive::cylinder,
                        spin * at({0, -0.05f, -0.34f}) * scale({0.12f, 0.28f, 0.04f}), c, true);
                    put(out, Primitive::cone,
                        spin * at({0, 0.15f, -0.34f}) * scale({0.14f, 0.14f, 0.04f}), c, true);
                    break;
            }
            out.sprites.push_back({mid, 0.9f, glm::vec4(c, 0.35f)});
            return;
        }
        case Kind::shot_bolt:
        case Kind::shot_slime:
        case Kind::shot_plasma:
        case Kind::shot_rocket:
        case Kind::shot_enemy_rocket:
        case Kind::shot_enemy_photon: {
            Seen& s = seen(o.id(), mid, now);
            const glm::vec3 c = v.color;
            const float speed = glm::length(s.velocity);
            // The measured velocity gives the heading. Below half a unit a second it is too small
            // to trust, so the object's own z axis is used instead.
            glm::vec3 dir = speed > 0.5f
                                ? s.velocity / speed
                                : glm::normalize(glm::vec3(placed * glm::vec4(0, 0, 1, 0)));
            // Normalizing a zero vector gives values that are not finite, and these would spread
            // into each matrix and sprite built from `dir`.
            if (!std::isfinite(dir.x)) dir = {1, 0, 0};
            const float r = std::max({ext.x, ext.y, ext.z}) * 0.5f;
            // The muzzle flash where it was fired, for its first frames.
            const float since = static_cast<float>(now - s.first);
            if (since < 0.08f) {
                // `k` falls from 1 to 0 in 0.08 seconds and drives both size and alpha: halfway
                // through, the main sprite is 0.75 across. The flash is drawn at the first
                // recorded position, so it stays behind as the shot flies on.
                const float k = 1.0f - since / 0.08f;
                out.sprites.push_back({s.first_position, 0.9f * k + 0.3f,
                                       glm::vec4(glm::mix(c, glm::vec3(1.0f), 0.6f), k)});
                for (int i = 0; i < 3; ++i)
                    out.sprites.push_back(
                        {s.first_position + dir * (0.25f * static_cast<float>(i + 1)),
                         0.3f * k + 0.1f, glm::vec4(1.0f, 0.95f, 0.7f, k)});
            }
            switch (kind) {
                case Kind::shot_bolt:
                    // A long streak of light, crackling.
                    put(out, Primitive::sphere, along(mid, dir) * scale({0.14f, 1.1f, 0.14f}),
                        glm::mix(c, glm::vec3(1.0f), 0.5f), true);
                    // The sparks sit 0.3 apart behind the head and alternate above and below the
                    // path. Adding `i` to the sine keeps them from moving together.
                    for (int i = 0; i < 4; ++i) {
                        const float side = (i % 2 ? 1.0f : -1.0f) * 0.16f *
                                           (0.5f + 0.5f * std::sin(t * 40.0f + i));
                        out.sprites.push_back({mid - dir * (0.3f * i) + glm::vec3(0, side, 0),
                                               0.16f, glm::vec4(c, 0.9f)});
                    }
                    out.sprites.push_back({mid, 0.6f, glm::vec4(c, 0.7f)});
                    add_trail(o.id(), mid, glm::vec4(c, 0.8f), 0.12f, now, out);
                    break;
                case Kind::shot_slime: {
                    // Width is multiplied and height divided by the same factor, so the blob keeps
                    // its volume: at 1.15 times as wide it is about 0.87 times as high.
                    const float wobble = 1.0f + 0.15f * std::sin(t * 30.0f);
                    put(out, Primitive::sphere,
                        at(mid) *
                            scale(glm::vec3(r * 2.0f) * glm::vec3(wobble, 1.0f / wobble, 1.0f)),
                        c, true);
                    out.sprites.push_back({mid, r * 2.4f, glm::vec4(c, 0.6f)});
                    // The drops trail 0.35 apart and sag with the square of their number, by 0.06,
                    // 0.24 and 0.54, so the tail curves down like something falling.
                    for (int i = 1; i <= 3; ++i)
                        out.sprites.push_back(
                            {mid - dir * (0.35f * i) - glm::vec3(0, 0.06f * i * i, 0),
                             r * (0.9f - 0.2f * i), glm::vec4(c, 0.8f - 0.2f * i)});
                    add_trail(o.id(), mid, glm::vec4(c, 0.5f), r * 0.8f, now, out);
                    break;
                }
                case Kind::shot_plasma: {
                    put(out, Primitive::sphere, at(mid) * scale(glm::vec3(r * 1.6f)),
                        glm::mix(c, glm::vec3(1.0f), 0.4f), true);
                    // `u` and `w` span the plane across the flight path, and the three sparks
                    // circle in it a third of a turn apart. The small nudge to the z axis keeps
                    // the cross product from vanishing for a shot flying straight along z.
                    const glm::vec3 u =
                        glm::normalize(glm::cross(dir, glm::vec3(0, 0, 1) + glm::vec3(0.001f)));
                    const glm::vec3 w = glm::cross(dir, u);
                    for (int i = 0; i < 3; ++i) {
                        const float a = t * 25.0f + 2.094f * i;
                        out.sprites.push_back({mid + (u * std::cos(a) + w * std::sin(a)) * 0.35f,
                                               0.18f, glm::vec4(c, 1.0f)});
                    }
                    out.sprites.push_back({mid, r * 2.6f, glm::vec4(c, 0.7f)});
                    add_trail(o.id(), mid, glm::vec4(c, 0.9f), r, now, out);
                    break;
                }
                case Kind::shot_rocket:
                case Kind::shot_enemy_rocket: {
                    const glm::vec3 body = kind == Kind::shot_rocket
                                               ? glm::vec3(0.35f, 0.4f, 0.3f)
                                               : glm::vec3(0.35f, 0.1f, 0.08f);
                    put(out, Primitive::cylinder, along(mid, dir) * scale({0.16f, 0.55f, 0.16f}),
                        body);
                    // The body reaches 0.275 ahead of the middle and the nose starts at 0.27, so
                    // the two overlap slightly and leave no gap.
                    put(out, Primitive::cone,
                        along(mid + dir * 0.36f, dir) * scale({0.16f, 0.18f, 0.16f}), c, true);
                    put(out, Primitive::box,
                        along(mid - dir * 0.22f, dir) * scale({0.36f, 0.12f, 0.04f}), body * 0.7f);
                    // Exhaust flame, then smoke puffs growing and fading behind it.
                    out.sprites.push_back(
                        {mid - dir * 0.45f, 0.35f, glm::vec4(1.0f, 0.7f, 0.25f, 1.0f)});
                    out.sprites.push_back({mid - dir * 0.7f, 0.3f, glm::vec4(c, 0.8f)});
                    for (int i = 1; i <= 5; ++i) {
                        const float d = 0.5f + 0.45f * i;
                        // No puff may lie behind the point where the rocket was first seen. After
                        // 2 units of flight only those at 0.95, 1.40 and 1.85 appear. Distances
                        // grow with `i`, so the first one too far ends the loop.
                        if (d > glm::length(mid - s.first_position)) break;
                        out.smoke.push_back({mid - dir * d + glm::vec3(0, 0.04f * i, 0),
                                             0.18f + 0.08f * i,
                                             glm::vec4(0.5f, 0.48f, 0.45f, 0.55f - 0.09f * i)});
                    }
                    add_trail(o.id(), mid, glm::vec4(c, 0.6f), 0.14f, now, out);
                    break;
                }
                default: {
                    // The enemies' photon shot: a spinning diamond, pulsing.
                    put(out, Primitive::box,
                        at(mid) * glm::rotate(glm::mat4(1.0f), t * 12.0f, dir) *
                            glm::rotate(glm::mat4(1.0f), kPi / 4.0f, glm::vec3(0, 0, 1)) *
                            scale(glm::vec3(r * 1.3f)),
                        glm::mix(c, glm::vec3(1.0f), 0.3f), true);
                    out.sprites.push_back(
                        {mid, r * (2.4f + 0.5f * std::sin(t * 30.0f)), glm::vec4(c, 0.8f)});
                    add_trail(o.id(), mid, glm::vec4(c, 0.75f), r * 0.8f, now, out);
                    break;
                }
            }
            return;
        }
        case Kind::explosion: {
            Seen& s = seen(o.id(), mid, now);
            const float S = s.big ? 2.0f : 1.0f;
            // `life` stops at 1 after 0.6 seconds and drives colour, size and fading. `age` keeps
            // growing and moves the smoke and debris, which need real seconds.
            const float age = static_cast<float>(now - s.first);
            const float life = std::clamp(age / 0.6f, 0.0f, 1.0f);
            const auto seed = static_cast<std::uint32_t>(o.id());
            const glm::vec3 white{1.0f, 0.95f, 0.8f}, orange{1.0f, 0.5f, 0.1f},
                red{0.7f, 0.12f, 0.05f};
            // White turns to orange over the first 0.3 of the life, then orange to red over the
            // rest. At life 0.65 the colour is halfway between orange and red. Each part is
            // divided by its own length so that the two meet without a jump.
            const glm::vec3 fire = life < 0.3f ? glm::mix(white, orange, life / 0.3f)
                                               : glm::mix(orange, red, (life - 0.3f) / 0.7f);
            if (life < 0.25f)
                out.sprites.push_back({mid, 3.5f * S, glm::vec4(white, 1.0f - life * 4.0f)});
            // Growth times shrinkage makes the core swell and then fall back: for the normal size
            // its scale is 0.5 at the start, about 0.78 halfway and 0.57 at the end.
            put(out, Primitive::sphere,
                at(mid) * scale(glm::vec3((0.5f + 1.4f * life) * S * (1.0f - life * 0.7f))), fire,
                true);
            for (int i = 0; i < 7; ++i) {
                const glm::vec3 d = spread(seed, i);
                out.sprites.push_back({mid + d * (0.5f + 1.5f * life) * S, (0.7f + 0.6f * life) * S,
                                       glm::vec4(fire, 1.0f - life)});
            }
            // Smoke rising, debris thrown out, a ring running out along the ground.
            for (int i = 0; i < 6; ++i) {
                // The shifted seed gives the smoke directions of its own; with the plain seed it
                // would sit on the same lines as the fireballs. The debris below is shifted by
                // another amount for the same reason.
                const glm::vec3 d = spread(seed + 7u, i);
                out.smoke.push_back({mid + d * 0.8f * S + glm::vec3(0, age * 2.2f, 0),
                                     (0.5f + 1.2f * life) * S,
                                     glm::vec4(0.16f, 0.14f, 0.13f, 0.75f * (1.0f - life * life))});
            }
            for (int i = 0; i < 10; ++i) {
                const glm::vec3 d = spread(seed + 11u, i);
                // Each piece's position is worked out directly from the age, as a throw with an
                // upward bias and a pull that grows with the square of time. At normal size, a
                // piece thrown straight up is 2.97 above the middle after 0.3 seconds.
                const glm::vec3 p = mid + (d + glm::vec3(0, 0.8f, 0)) * 7.0f * S * age -
                                    glm::vec3(0, 9.0f * age * age, 0);
                put(out, Primitive::box,
                    at(p) * glm::rotate(glm::mat4(1.0f), age * 12.0f + i, d) *
                        scale(glm::vec3(0.14f * S)),
                    look_.soil_color * 0.6f);
            }
            const int ring = 18;
            for (int i = 0; i < ring; ++i) {
                const float a = 2.0f * kPi * static_cast<float>(i) / ring;
                // The radius grows from 0.6 to 9.6, doubled for a big explosion. Its vertical part
                // is cut to 0.35, so the circle looks like a ring lying on the ground although its
                // sprites share one depth.
                const float rr = (0.6f + 9.0f * life) * S;
                out.sprites.push_back(
                    {{mid.x + std::cos(a) * rr, b.min.y + 0.2f + std::sin(a) * rr * 0.35f, mid.z},
                     0.35f * S,
                     glm::vec4(1.0f, 0.8f, 0.5f, 0.7f * (1.0f - life))});
            }
            return;
        }
        case Kind::spark: {
            Seen& s = seen(o.id(), mid, now);
            const float age = static_cast<float>(now - s.first);
            const float life = std::clamp(age / 0.15f, 0.0f, 1.0f);
            out.sprites.push_back(
                {mid, 0.7f * (1.0f - life) + 0.2f, glm::vec4(1.0f, 0.95f, 0.7f, 1.0f - life)});
            // Eight rays of three dots each. The dots follow one another 0.08 apart, with
            // strengths 1, 0.7 and 0.4, so each ray reads as a streak with a fading tail. After
            // 0.1 seconds the leading dots are 1.1 from the middle.
            for (int i = 0; i < 8; ++i) {
                const glm::vec3 d = spread(static_cast<std::uint32_t>(o.id()), i);
                for (int k = 0; k < 3; ++k)
                    out.sprites.push_back(
                        {mid + d * (0.1f + age * 10.0f - 0.08f * k), 0.09f,
                         glm::vec4(1.0f, 0.8f, 0.4f, (1.0f - life) * (1.0f - 0.3f * k))});
            }
            return;
        }
        case Kind::flash: {
            Seen& s = seen(o.id(), mid, now);
            const float age = static_cast<float>(now - s.first);
            const float life = std::clamp(age / 0.5f, 0.0f, 1.0f);
            out.sprites.push_back(
                {mid, 1.6f * (1.0f - life) + 0.3f, glm::vec4(v.color, 1.0f - life)});
            // The ring opens from 0.4 to 2.8 over half a second, in the plane of x and y, while
            // the middle sprite shrinks. Both fade at the same rate and take the Visual's colour,
            // unlike the spark's fixed yellow.
            for (int i = 0; i < 14; ++i) {
                const float a = 2.0f * kPi * static_cast<float>(i) / 14.0f;
                const float rr = 0.4f + 2.4f * life;
                out.sprites.push_back({mid + glm::vec3(std::cos(a) * rr, std::sin(a) * rr, 0), 0.2f,
                                       glm::vec4(v.color, 1.0f - life)});
            }
            return;
        }
    }
}

}  // namespace render

/*
 * Builds the still surroundings of a level as primitive instances in the SceneDraw: dressed
 * grounds, the field behind them, two skyline layers and scattered props. add_scenery drives it:
 * it dresses each ground box, lays the field and the earth below the play line, draws the far and
 * near skylines, then strews props over the field through add_prop, which dress_ground also uses.
 * Nothing is stored between calls. Variation comes from hash01 over the look's seed, a grid cell
 * and a salt, so a piece keeps its shape and place while the camera moves and its cell stays in
 * range.
 */
#include "render/scenery.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace render {
namespace {

// In these three helpers the matrix product applies the scale first, then the turn, then the move.
// A size is therefore measured along the piece's own axes, and p is where the mesh's origin ends
// up.
glm::mat4 at(glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); }
glm::mat4 sized(glm::vec3 p, glm::vec3 s) { return glm::scale(at(p), s); }
// The yaw is in radians about the vertical axis. Pieces that tilt about x or z spell out their own
// rotate at the call.
glm::mat4 turned(glm::vec3 p, float yaw, glm::vec3 s) {
    return glm::scale(glm::rotate(at(p), yaw, glm::vec3(0, 1, 0)), s);
}

// The surface's small details: tufts of grass, puddles, ripples, drifts.
glm::vec3 detail_color(const Look& look) {
    switch (look.surface) {
        case Surface::grass:
            return look.surface_color * 1.25f;
        case Surface::mud:
            return look.soil_color * 0.6f;
        case Surface::sand:
            return look.surface_color * 0.85f;
        case Surface::snow:
            return glm::vec3(0.97f, 0.98f, 1.0f);
    }
    // A surface without a case above falls back to its plain colour, so the function returns a
    // value on each path.
    return look.surface_color;
}

// Shared by the field's box and the props on it: add_scenery sinks the box by half its height to
// bring its top here, and gives the props this height as their foot.
constexpr float kFieldTop = -0.7f;   // the field behind the trench lies lower than the play line
constexpr float kFieldNear = 2.6f;   // z where the field starts, just behind the parapet
constexpr float kPropReach = 70.0f;  // units either side of the camera that props are placed in

// Draws one layer of distant pieces at depth z. The salt and the five values after it pick
// independent hash streams, so two layers need salts at least six apart to avoid repeating each
// other's pattern.
void skyline(Skyline kind, glm::vec3 color, float z, float factor, float spacing, float scale,
             const Look& look, const CameraData& camera, std::uint32_t salt, SceneDraw& out) {
    // The layer's own x moves with the camera by `factor`, so it scrolls slower than the
    // play line and reads as far away; its pieces sit on a fixed grid of that x.
    const float shift = camera.position.x * factor;
    // Half the width to fill grows with the layer's distance from the camera, plus 40 units so
    // that wide pieces are already there before their centre comes into view. For z = 190 and a
    // camera at z = -12 it is 202 * 1.4 + 40 = 322.8.
    const float reach = (z - camera.position.z) * 1.4f + 40.0f;
    // The index counts in the layer's own x, so the shift is taken off first. With the camera at x
    // = 100, factor 0.55, spacing 38 and reach 322.8, the shift is 55 and the range runs from
    // floor(-277.8 / 38) = -8 to ceil(367.8 / 38) = 10.
    const int first = static_cast<int>(std::floor((camera.position.x - shift - reach) / spacing));
    const int last = static_cast<int>(std::ceil((camera.position.x - shift + reach) / spacing));
    const bool night = look.stars;
    for (int i = first; i <= last; ++i) {
        // Indices left of the origin are negative. The cast wraps them to large unsigned values,
        // which is well defined and gives each its own hash key.
        const auto u = static_cast<std::uint32_t>(i);
        const float r0 = hash01(look.seed, u, salt), r1 = hash01(look.seed, u, salt + 1);
        const float r2 = hash01(look.seed, u, salt + 2);
        // The jitter stays below half a spacing, so pieces keep their order and neighbours stand
        // between 0.5 and 1.5 spacings apart.
        const float x = shift + (static_cast<float>(i) + 0.5f * r0) * spacing;
        const glm::vec3 c = color * (0.9f + 0.2f * r2);
        switch (kind) {
            case Skyline::mountains: {
                const float h = scale * (22.0f + 26.0f * r1), w = h * (1.5f + r0);
                put(out, Primitive::cone,
                    turned({x, -6.0f + h * 0.5f, z}, r2 * 3.0f, {w, h, w * 0.5f}), c);
                // Only peaks with r1 above about 0.31 (8 / 26) get a snow cap. The cap is 0.28 of
                // the mountain's height and width, and its centre at 0.86 h puts it over the top
                // 0.28 of the cone, so the slopes line up. It is moved slightly toward the camera
                // to show in front of the rock.
                if (h > scale * 30.0f)
                    put(out, Primitive::cone,
                        turned({x, -6.0f + h * 0.86f, z - w * 0.05f}, r2 * 3.0f,
                               {w * 0.28f, h * 0.28f, w * 0.15f}),
                        glm::mix(c, glm::vec3(0.95f, 0.96f, 1.0f), 0.75f));
                break;
            }
            case Skyline::hills: {
                const float h = scale * (10.0f + 10.0f * r1), w = scale * (34.0f + 20.0f * r0);
                // The sphere's centre is near ground level, so only its upper half shows. The
                // height is doubled to make that half rise h.
                put(out, Primitive::sphere, sized({x, -2.0f, z}, {w, h * 2.0f, w * 0.4f}), c);
                break;
            }
            case Skyline::dunes: {
                const float h = scale * (5.0f + 6.0f * r1), w = scale * (46.0f + 24.0f * r0);
                put(out, Primitive::sphere, sized({x, -1.5f, z}, {w, h * 2.0f, w * 0.35f}), c);
                break;
            }
            case Skyline::city: {
                // r1 is below 1, so this gives 2 to 4 blocks.
                const int blocks = 2 + static_cast<int>(r1 * 3.0f);
                for (int b = 0; b < blocks; ++b) {
                    // The factor 7 exceeds the largest block count, so no block shares a key with
                    // one of the next piece. The 13 for the windows and the 11 for the pines do
                    // the same job: b * 3 + k reaches 11 at most, and t reaches 4.
                    const float rb =
                        hash01(look.seed, u * 7u + static_cast<std::uint32_t>(b), salt + 3);
                    // The height varies by block through rb, but the width comes from the piece's
                    // r2. Equal widths let the 1.1 w step below leave an even gap of 0.1 w between
                    // blocks.
                    const float h = scale * (6.0f + 20.0f * rb), w = scale * (4.0f + 5.0f * r2);
                    const float bx = x + (static_cast<float>(b) - 1.0f) * w * 1.1f;
                    put(out, Primitive::box, sized({bx, -2.0f + h * 0.5f, z}, {w, h, w}),
                        c * (0.85f + 0.3f * rb));
                    // A broken top, and lit windows at night.
                    put(out, Primitive::box,
                        glm::scale(glm::rotate(at({bx, -2.0f + h, z}), 0.5f * (rb - 0.5f),
                                               glm::vec3(0, 0, 1)),
                                   {w * 0.9f, scale * 1.2f, w * 0.9f}),
                        c * 0.8f);
                    if (night)
                        for (int k = 0; k < 3; ++k) {
                            // One hash decides whether a window is lit and where it sits. Values
                            // from 0.45 up give an x offset of -0.25 w to 0.3 w and a height of
                            // 0.47 h to 0.8 h, which keeps the window on the block's front face.
                            const float rk =
                                hash01(look.seed, u * 13u + static_cast<std::uint32_t>(b * 3 + k),
                                       salt + 4);
                            if (rk < 0.45f) continue;
                            put(out, Primitive::box,
                                sized({bx + (rk - 0.7f) * w, -2.0f + h * (0.2f + 0.6f * rk),
                                       z - w * 0.5f - 0.05f},
                                      {scale * 0.7f, scale * 0.9f, 0.1f}),
                                glm::vec3(1.0f, 0.75f, 0.35f) * 0.8f, true);
                        }
                }
                break;
            }
            case Skyline::pines: {
                const int trees = 3 + static_cast<int>(r1 * 3.0f);
                for (int t = 0; t < trees; ++t) {
                    const float rt =
                        hash01(look.seed, u * 11u + static_cast<std::uint32_t>(t), salt + 5);
                    const float h = scale * (7.0f + 7.0f * rt), w = h * 0.38f;
                    // Spreads the trees evenly over one spacing, so that neighbouring groups join
                    // into a forest. With 4 trees and a spacing of 26 the offsets are -13, -6.5, 0
                    // and 6.5.
                    const float tx = x + (static_cast<float>(t) - trees * 0.5f) * spacing / trees;
                    put(out, Primitive::cone,
                        sized({tx, -1.5f + h * 0.55f, z + rt * 6.0f}, {w, h, w}),
                        c * (0.85f + 0.3f * rt));
                }
                break;
            }
        }
    }
}

}  // namespace

// Hashes three keys to a float from 0 up to but not including 1. Keeping 24 bits matters: a float
// holds each such integer exactly, so the largest result is 16777215 / 16777216 and cannot round
// up to 1. Callers rely on this when they turn a result into a count. Each key is mixed with its
// own constants, so swapping two of them gives another value.
float hash01(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return static_cast<float>(hash_mix(a * 0x9e3779b9U ^ hash_mix(b + 0x632be5abU) ^
                                       hash_mix(c * 0x85ebca6bU + 1U)) &
                              0xFFFFFF) /
           16777216.0f;
}

// Builds one prop standing on f, the point where it meets the ground; heights are offsets up from
// f.y and mostly scale with size. The seed alone settles the variation: r drives choices such as
// count, height and paint, and yaw is a full turn in radians. Pass a different seed for each prop,
// or neighbours come out identical.
void add_prop(Prop prop, glm::vec3 f, float size, std::uint32_t seed, const Look& look,
              SceneDraw& out) {
    const float r = hash01(seed, 17), yaw = hash01(seed, 23) * 6.2832f;
    const glm::vec3 sand{0.62f, 0.56f, 0.4f}, wood{0.45f, 0.3f, 0.16f}, metal{0.22f, 0.23f, 0.25f};
    switch (prop) {
        case Prop::sandbags: {
            // Two rows of bags, staggered.
            for (int row = 0; row < 2; ++row)
                for (int k = 0; k < 4 - row; ++k) {
                    // The upper row has one bag fewer and moves half a bag along, so its bags rest
                    // over the joints. At size 1 the lower row sits at -0.825, -0.275, 0.275 and
                    // 0.825 from f.x, the upper at -0.55, 0 and 0.55.
                    const float x =
                        f.x + (static_cast<float>(k) - 1.5f + 0.5f * row) * 0.55f * size;
                    put(out, Primitive::sphere,
                        sized({x, f.y + (0.14f + 0.24f * row) * size, f.z},
                              glm::vec3(0.58f, 0.3f, 0.4f) * size),
                        sand *
                            (0.9f + 0.15f * hash01(seed, static_cast<std::uint32_t>(row * 5 + k))));
                }
            break;
        }
        case Prop::wire: {
            // Concertina wire between two stakes.
            for (float dx : {-0.9f, 0.9f})
                put(out, Primitive::box,
                    sized({f.x + dx * size, f.y + 0.45f * size, f.z},
                          glm::vec3(0.06f, 0.9f, 0.06f) * size),
                    wood * 0.8f);
            // Seven crossed pairs, from -0.84 to 0.84 at size 1, fit between the stakes at 0.9
            // either side. Each pair leans 0.8 radians forward and back about the x axis, forming
            // an X when seen along the wire.
            for (int k = 0; k < 7; ++k) {
                const float x = f.x + (static_cast<float>(k) - 3.0f) * 0.28f * size;
                put(out, Primitive::box,
                    glm::scale(
                        glm::rotate(at({x, f.y + 0.4f * size, f.z}), 0.8f, glm::vec3(1, 0, 0)),
                        glm::vec3(0.025f, 0.75f, 0.025f) * size),
                    metal);
                put(out, Primitive::box,
                    glm::scale(
                        glm::rotate(at({x, f.y + 0.4f * size, f.z}), -0.8f, glm::vec3(1, 0, 0)),
                        glm::vec3(0.025f, 0.75f, 0.025f) * size),
                    metal);
            }
            put(out, Primitive::box,
                sized({f.x, f.y + 0.7f * size, f.z}, glm::vec3(2.0f, 0.025f, 0.025f) * size),
                metal);
            break;
        }
        case Prop::crates: {
            put(out, Primitive::box,
                turned({f.x, f.y + 0.35f * size, f.z}, yaw * 0.2f, glm::vec3(0.7f) * size), wood);
            put(out, Primitive::box,
                turned({f.x, f.y + 0.35f * size, f.z - 0.36f * size}, yaw * 0.2f,
                       glm::vec3(0.74f, 0.1f, 0.02f) * size),
                wood * 0.6f);
            // The second crate's centre is at 0.95, the lower crate's height of 0.7 plus half its
            // own 0.5, so it rests on top.
            if (r > 0.4f)
                put(out, Primitive::box,
                    turned({f.x + 0.2f * size, f.y + 0.95f * size, f.z + 0.05f}, yaw,
                           glm::vec3(0.5f) * size),
                    wood * 1.15f);
            break;
        }
        case Prop::drums: {
            const glm::vec3 paint =
                r < 0.5f ? glm::vec3(0.55f, 0.18f, 0.12f) : glm::vec3(0.2f, 0.35f, 0.25f);
            // One drum for r below about 0.34, two below about 0.69, otherwise three. Because r
            // also picks the paint, a lone drum is always the red one and a group of three always
            // green.
            for (int k = 0; k < 1 + static_cast<int>(r * 2.9f); ++k) {
                const glm::vec3 p{f.x + (static_cast<float>(k) - 0.5f) * 0.62f * size,
                                  f.y + 0.45f * size, f.z};
                put(out, Primitive::cylinder, sized(p, glm::vec3(0.55f, 0.9f, 0.55f) * size),
                    paint);
                put(out, Primitive::cylinder,
                    sized(p + glm::vec3(0, 0.2f * size, 0), glm::vec3(0.57f, 0.06f, 0.57f) * size),
                    paint * 0.6f);
            }
            break;
        }
        case Prop::ruins: {
            const glm::vec3 stone = glm::mix(glm::vec3(0.55f, 0.53f, 0.5f), look.soil_color, 0.3f);
            const float h = (1.4f + 1.6f * r) * size;
            put(out, Primitive::box,
                sized({f.x, f.y + h * 0.5f, f.z}, {2.4f * size, h, 0.4f * size}), stone);
            put(out, Primitive::box,
                glm::scale(
                    glm::rotate(at({f.x + 0.9f * size, f.y + h, f.z}), 0.6f, glm::vec3(0, 0, 1)),
                    {1.0f * size, 0.5f * size, 0.42f * size}),
                stone * 0.9f);
            put(out, Primitive::box,
                sized({f.x - 0.4f * size, f.y + h * 0.55f, f.z - 0.22f},
                      {0.6f * size, 0.7f * size, 0.05f}),
                glm::vec3(0.08f));  // a dark window
            put(out, Primitive::box,
                turned({f.x + 1.6f * size, f.y + 0.2f * size, f.z - 0.3f}, yaw,
                       glm::vec3(0.5f, 0.4f, 0.4f) * size),
                stone * 0.8f);
            break;
        }
        case Prop::trees: {
            const float h = (2.6f + 2.0f * r) * size;
            put(out, Primitive::cylinder,
                sized({f.x, f.y + h * 0.25f, f.z}, {0.22f * size, h * 0.5f, 0.22f * size}),
                wood * 0.7f);
            // Snow and sand have fixed leaf colours because a shade of their ground would not look
            // like foliage; other surfaces use a darker shade of the ground. The mud case leaves
            // the switch before these are used.
            const glm::vec3 leaves = look.surface == Surface::snow ? glm::vec3(0.18f, 0.32f, 0.26f)
                                     : look.surface == Surface::sand ? glm::vec3(0.35f, 0.45f, 0.2f)
                                                                     : look.surface_color * 0.75f;
            if (look.surface == Surface::mud) {
                // Shattered trunks, no leaves.
                put(out, Primitive::box,
                    glm::scale(glm::rotate(at({f.x + 0.2f * size, f.y + h * 0.55f, f.z}), 0.5f,
                                           glm::vec3(0, 0, 1)),
                               {0.1f * size, h * 0.35f, 0.1f * size}),
                    wood * 0.6f);
                break;
            }
            // Three cones stacked up the trunk, narrowing from 1.6 to 1.2 to 0.8 and growing
            // lighter toward the top.
            for (int k = 0; k < 3; ++k) {
                const float t = static_cast<float>(k);
                put(out, Primitive::cone,
                    sized({f.x, f.y + h * (0.45f + 0.2f * t), f.z},
                          glm::vec3(1.6f - 0.4f * t, 1.2f, 1.6f - 0.4f * t) * size),
                    leaves * (0.9f + 0.1f * t));
            }
            if (look.surface == Surface::snow)
                put(out, Primitive::cone,
                    sized({f.x, f.y + h * 0.9f, f.z}, glm::vec3(0.6f, 0.5f, 0.6f) * size),
                    glm::vec3(0.95f));
            break;
        }
        case Prop::rocks: {
            const glm::vec3 stone = glm::mix(glm::vec3(0.45f, 0.44f, 0.42f), look.soil_color, 0.4f);
            put(out, Primitive::sphere,
                turned({f.x, f.y + 0.2f * size, f.z}, yaw, glm::vec3(1.0f, 0.6f, 0.8f) * size),
                stone);
            put(out, Primitive::sphere,
                turned({f.x + 0.6f * size, f.y + 0.1f * size, f.z + 0.2f}, yaw,
                       glm::vec3(0.5f, 0.35f, 0.5f) * size),
                stone * 0.85f);
            break;
        }
    }
}

// Covers one ground box with its surface, front edge, parapet, details and low props. The front is
// b.min.z, the side toward the camera. The thin front layers stand out by different amounts so
// that their faces don't coincide: soil bands reach 0.04 in front of the box, the surface 0.07,
// planks 0.08 and stakes 0.14.
void dress_ground(const Box3& b, const Look& look, const CameraData& camera, SceneDraw& out) {
    const glm::vec3 size = b.max - b.min;
    const glm::vec3 mid = (b.max + b.min) * 0.5f;
    const float top = b.max.y;
    // The surface over the soil, overhanging the front a little.
    put(out, Primitive::box,
        sized({mid.x, top - 0.07f, mid.z - 0.03f}, {size.x + 0.04f, 0.16f, size.z + 0.08f}),
        look.surface_color);
    // Layers in the soil's front face.
    for (float depth : {0.9f, 2.6f})
        put(out, Primitive::box,
            sized({mid.x, top - depth, b.min.z - 0.02f}, {size.x, 0.35f, 0.04f}),
            look.soil_color * 0.78f);
    // The front edge: a trench's planks and stakes, or a road's gravel and its kerb.
    if (look.edge == Edge::trench) {
        put(out, Primitive::box,
            sized({mid.x, top - 0.3f, b.min.z - 0.05f}, {size.x, 0.45f, 0.06f}),
            glm::vec3(0.36f, 0.25f, 0.14f));
        // Starts at the first multiple of 2 inside the box, so stakes follow world positions
        // rather than the box's own edge. A box starting at x = -3.5 gets its first stake at -2.
        for (float x = std::ceil(b.min.x / 2.0f) * 2.0f; x < b.max.x; x += 2.0f)
            put(out, Primitive::box, sized({x, top - 0.35f, b.min.z - 0.1f}, {0.12f, 0.7f, 0.08f}),
                glm::vec3(0.25f, 0.17f, 0.1f));
    } else {
        put(out, Primitive::box,
            sized({mid.x, top + 0.005f, b.min.z + 0.7f}, {size.x, 0.16f, 1.3f}),
            glm::mix(look.surface_color, glm::vec3(0.5f, 0.48f, 0.45f), 0.6f));
        // Marks 1.2 long with gaps of 1.8. Their upper face is at top + 0.10, just over the
        // gravel's at top + 0.085, so the two don't flicker against each other.
        for (float x = std::ceil(b.min.x / 3.0f) * 3.0f; x < b.max.x - 1.0f; x += 3.0f)
            put(out, Primitive::box,
                sized({x + 0.6f, top + 0.09f, b.min.z + 0.7f}, {1.2f, 0.02f, 0.12f}),
                glm::vec3(0.85f, 0.8f, 0.6f));
    }
    // A parapet along the back edge: the line the field behind starts from.
    put(out, Primitive::box, sized({mid.x, top + 0.12f, b.max.z + 0.2f}, {size.x, 0.36f, 0.5f}),
        look.surface_color * 0.8f);

    // Details and props are limited to the part of the ground near the camera, so a long ground
    // costs no more than a 140 unit stretch. If the ground lies wholly outside it, from passes to
    // and both loops below do nothing.
    const float from = std::max(b.min.x + 0.5f, camera.position.x - kPropReach);
    const float to = std::min(b.max.x - 0.5f, camera.position.x + kPropReach);
    // Small details across the top, on a fixed grid so they never swim.
    const glm::vec3 detail = detail_color(look);
    for (float x = std::ceil(from / 0.9f) * 0.9f; x < to; x += 0.9f) {
        // Goes through a signed integer because converting a negative float straight to unsigned
        // is undefined. A cell of -2 becomes 4294967294, still a key of its own.
        const auto cell =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(x / 0.9f)));
        const float r0 = hash01(look.seed, cell, 101), r1 = hash01(look.seed, cell, 102);
        const glm::vec3 p{x + 0.6f * r0, top + 0.01f, b.min.z + 0.3f + (size.z - 0.6f) * r1};
        switch (look.surface) {
            case Surface::grass:
                put(out, Primitive::cone, sized(p + glm::vec3(0, 0.1f, 0), {0.18f, 0.24f, 0.18f}),
                    detail);
                break;
            case Surface::mud:
                // Puddles fill only about half of the cells, leaving bare mud between them.
                if (r0 < 0.5f) put(out, Primitive::cylinder, sized(p, {0.7f, 0.02f, 0.4f}), detail);
                break;
            case Surface::sand:
                put(out, Primitive::box, sized(p, {0.5f, 0.03f, 0.08f}), detail);
                break;
            case Surface::snow:
                put(out, Primitive::sphere, sized(p, {0.5f, 0.12f, 0.4f}), detail);
                break;
        }
    }
    // Props stand at the back of the ground, behind the play line.
    if (look.props.empty()) return;
    // The spacing must be above zero, since it both divides and advances the loop.
    const float step = look.prop_spacing;
    for (float x = std::ceil(from / step) * step; x < to; x += step) {
        const auto cell =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(x / step)));
        const float r0 = hash01(look.seed, cell, 201), r1 = hash01(look.seed, cell, 202);
        if (r1 < 0.3f) continue;
        const float px = x + 0.6f * step * r0;
        if (px < b.min.x + 1.0f || px > b.max.x - 1.0f) continue;
        // r1 is reused to choose the kind: 0.5 gives 498, and with three props 498 % 3 = 0 picks
        // the first. The empty list has to be ruled out before this, as the remainder would divide
        // by zero.
        const Prop prop = look.props[static_cast<std::size_t>(r1 * 997.0f) % look.props.size()];
        // Tall props would hide the enemies: on the play line only the low ones.
        const bool low = prop == Prop::sandbags || prop == Prop::crates || prop == Prop::drums ||
                         prop == Prop::rocks || prop == Prop::wire;
        // A tall pick leaves its cell empty instead of being swapped for a low one, so a look with
        // many tall props has sparser grounds.
        if (!low) continue;
        add_prop(prop, {px, top, b.max.z - 0.55f}, 0.8f, look.seed * 31u + cell, look, out);
    }
}

// The field and the earth below are centred on the camera's x, so their ends stay 350 units away
// on either side. The skylines come before the check for props, so a look without props still has
// its horizon.
void add_scenery(const Look& look, const CameraData& camera, const std::vector<Box3>& grounds,
                 double, SceneDraw& out) {
    for (const Box3& g : grounds) dress_ground(g, look, camera, out);
    const float cx = camera.position.x;
    // The field behind the trench, to the horizon.
    put(out, Primitive::box,
        sized({cx, kFieldTop - 5.0f, kFieldNear + 150.0f}, {700.0f, 10.0f, 300.0f}),
        look.surface_color * 0.82f);
    // Under the play line, so that the gaps between grounds show earth, not sky.
    put(out, Primitive::box, sized({cx, -14.0f, 0.0f}, {700.0f, 8.0f, 4.4f}),
        look.soil_color * 0.45f);

    // The far layer follows more of the camera's movement (0.55 against 0.25), so it slides past
    // more slowly than the near one and gives depth.
    skyline(look.far, look.far_color, 190.0f, 0.55f, 38.0f, 1.6f, look, camera, 300, out);
    skyline(look.near, look.near_color, 85.0f, 0.25f, 26.0f, 1.0f, look, camera, 400, out);

    // Props across the field: all of the look's kinds, larger ones too.
    if (look.props.empty()) return;
    const float step = look.prop_spacing * 0.7f;
    // Reaches 100 units either side of the camera, further than on the grounds, as these props
    // stand deeper in the view.
    for (float x = std::floor((cx - kPropReach - 30.0f) / step) * step; x < cx + kPropReach + 30.0f;
         x += step) {
        const auto cell =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(x / step)));
        for (std::uint32_t row = 0; row < 2; ++row) {
            const float r0 = hash01(look.seed, cell, 301 + row),
                        r1 = hash01(look.seed, cell, 311 + row);
            if (r1 < 0.25f) continue;
            const Prop prop = look.props[static_cast<std::size_t>(r0 * 991.0f) % look.props.size()];
            // r1 is at least 0.25 here, so the first row falls between z = 7.1 and 11.6 and the
            // second between 16.1 and 20.6; the rows never mix. The same r1 sets the size, so
            // within a row the props further back are larger.
            const float z = kFieldNear + 3.0f + 9.0f * static_cast<float>(row) + 6.0f * r1;
            // Three seeds are set aside per cell and row takes 0 or 1, so the two rows and the
            // neighbouring cells get different seeds.
            add_prop(prop, {x + step * r0, kFieldTop, z}, 1.0f + 0.4f * r1,
                     look.seed * 57u + cell * 3u + row, look, out);
        }
    }
}

}  // namespace render

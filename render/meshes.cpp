/*
 * Builds the vertex and index lists of the unit shapes, with build_mesh choosing the builder. The
 * box and the plane are made of quads, while the others compute their points from angles. Vertices
 * are shared where a surface should shade smoothly and repeated where an edge should stay sharp.
 * Indices are 16 bits, so a mesh must stay within 65536 vertices.
 */
#include "render/meshes.hpp"

#include <cmath>

namespace render {
namespace {

constexpr float kPi = 3.14159265358979f;

// `u` and `v` run from the centre to the middle of two sides, so they are half the quad's size.
// The normal is u x v, so swapping them turns the quad round: u = +x with v = -z faces +y. Neither
// may be zero nor the two parallel, or there is no normal to normalise.
void add_quad(MeshData& m, glm::vec3 center, glm::vec3 u, glm::vec3 v) {
    const glm::vec3 n = glm::normalize(glm::cross(u, v));
    // Taken before the pushes, so the indices count from this quad's first corner.
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    m.vertices.push_back({center - u - v, n});
    m.vertices.push_back({center + u - v, n});
    m.vertices.push_back({center + u + v, n});
    m.vertices.push_back({center - u + v, n});
    for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<std::uint16_t>(base + i));
}

MeshData box() {
    MeshData m;
    const float h = 0.5f;
    // Each pair is ordered so that u x v points out of the cube; here -z cross +y gives +x.
    add_quad(m, {h, 0, 0}, {0, 0, -h}, {0, h, 0});
    add_quad(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0});
    add_quad(m, {0, h, 0}, {h, 0, 0}, {0, 0, -h});
    add_quad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h});
    add_quad(m, {0, 0, h}, {h, 0, 0}, {0, h, 0});
    add_quad(m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0});
    return m;
}

// Rings run from the top pole down, and on a unit sphere the normal is the direction itself. Both
// loops include their end, so the last column repeats the first at the seam: 13 x 19 = 247
// vertices.
MeshData sphere() {
    MeshData m;
    const int rings = 12, segments = 18;
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * static_cast<float>(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * kPi * static_cast<float>(s) / segments;
            const glm::vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi),
                              std::sin(phi) * std::sin(theta)};
            m.vertices.push_back({n * 0.5f, n});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // `b` lies one ring below `a`: the first cell has a = 0 and b = 19. At the poles one
            // ring shrinks to a point, so one of the cell's two triangles has practically no area.
            const int a = r * (segments + 1) + s, b = a + segments + 1;
            for (int i : {a, a + 1, b, a + 1, b + 1, b})
                m.indices.push_back(static_cast<std::uint16_t>(i));
        }
    return m;
}

MeshData cylinder() {
    MeshData m;
    const int segments = 18;
    for (int s = 0; s <= segments; ++s) {
        const float theta = 2.0f * kPi * static_cast<float>(s) / segments;
        const glm::vec3 n{std::cos(theta), 0.0f, std::sin(theta)};
        m.vertices.push_back({n * 0.5f + glm::vec3(0, -0.5f, 0), n});
        m.vertices.push_back({n * 0.5f + glm::vec3(0, 0.5f, 0), n});
    }
    // Vertices come in pairs, bottom at 2s and top at 2s + 1, so a + 2 and a + 3 are the next pair
    // round.
    for (int s = 0; s < segments; ++s) {
        const int a = 2 * s;
        for (int i : {a, a + 1, a + 2, a + 1, a + 3, a + 2})
            m.indices.push_back(static_cast<std::uint16_t>(i));
    }
    // The caps get vertices of their own because their normals point along y, not outward like the
    // side's; sharing them would blur the rim.
    for (float y : {0.5f, -0.5f}) {
        const glm::vec3 n{0.0f, y > 0 ? 1.0f : -1.0f, 0.0f};
        const auto center = static_cast<std::uint16_t>(m.vertices.size());
        m.vertices.push_back({{0.0f, y, 0.0f}, n});
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * kPi * static_cast<float>(s) / segments;
            m.vertices.push_back({{0.5f * std::cos(theta), y, 0.5f * std::sin(theta)}, n});
        }
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint16_t>(center + 1 + s);
            const auto b = static_cast<std::uint16_t>(a + 1);
            // The angle grows from +x towards +z, which is clockwise seen from above, so the top
            // cap takes its rim points in reverse to face up.
            if (y > 0)
                m.indices.insert(m.indices.end(), {center, b, a});
            else
                m.indices.insert(m.indices.end(), {center, a, b});
        }
    }
    return m;
}

MeshData plane() {
    MeshData m;
    add_quad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f});
    return m;
}

// Flat-shaded: each side has its own vertices, so the facets read.
MeshData cone() {
    MeshData m;
    const int sides = 8;
    const glm::vec3 apex{0.0f, 0.5f, 0.0f};
    for (int s = 0; s < sides; ++s) {
        const float a0 = 2.0f * kPi * static_cast<float>(s) / sides;
        const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / sides;
        const glm::vec3 p0{0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)};
        const glm::vec3 p1{0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)};
        // The edges follow the winding p0, apex, p1 used below, so the normal points out on the
        // side the triangle faces.
        const glm::vec3 n = glm::normalize(glm::cross(apex - p0, p1 - p0));
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        m.vertices.push_back({p0, n});
        m.vertices.push_back({apex, n});
        m.vertices.push_back({p1, n});
        m.indices.insert(m.indices.end(), {base, static_cast<std::uint16_t>(base + 1),
                                           static_cast<std::uint16_t>(base + 2)});
        // Each side also adds its own slice of the base, facing down, so the eight sides together
        // close it: 48 vertices in all.
        const auto center = static_cast<std::uint16_t>(m.vertices.size());
        const glm::vec3 down{0.0f, -1.0f, 0.0f};
        m.vertices.push_back({{0.0f, -0.5f, 0.0f}, down});
        m.vertices.push_back({p0, down});
        m.vertices.push_back({p1, down});
        m.indices.insert(m.indices.end(), {center, static_cast<std::uint16_t>(center + 1),
                                           static_cast<std::uint16_t>(center + 2)});
    }
    return m;
}

}  // namespace

MeshData build_mesh(Primitive primitive) {
    switch (primitive) {
        case Primitive::box:
            return box();
        case Primitive::sphere:
            return sphere();
        case Primitive::cylinder:
            return cylinder();
        case Primitive::plane:
            return plane();
        case Primitive::cone:
            return cone();
    }
    // Reached only by a value outside the enumerators, which gets an empty mesh.
    return {};
}

}  // namespace render

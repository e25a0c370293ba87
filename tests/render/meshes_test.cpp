/*
 * Builds the mesh of each listed primitive in turn and checks its index count, vertex positions,
 * normal lengths and triangle winding.
 */
#include "render/meshes.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace render {
namespace {

TEST(Meshes, EveryTriangleFacesOutwardAndEveryVertexFitsTheUnitCube) {
    for (Primitive p : {Primitive::box, Primitive::sphere, Primitive::cylinder, Primitive::plane,
                        Primitive::cone}) {
        const MeshData m = build_mesh(p);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (const auto& v : m.vertices) {
            // The bound is half the cube's side plus a little slack for rounding.
            for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(v.position[i]), 0.5f + 1e-5f);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& c = m.vertices[m.indices[i + 2]];
            // The cross product points to the side from which a, b, c run counter-clockwise:
            // (0,0,0), (1,0,0), (0,1,0) give (0,0,1). Its length is twice the triangle's area, so
            // a collapsed triangle has no usable direction.
            const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(face) < 1e-7f) continue;  // the sphere's poles
            // Counter-clockwise seen from outside: the winding agrees with the normals.
            EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f)
                << "primitive " << static_cast<int>(p) << " triangle " << i / 3;
            // The sum of the corners points from the origin towards the triangle's centre, which
            // is outward for a solid around the origin. A plane encloses nothing, so it is left
            // out.
            if (p != Primitive::plane) {
                EXPECT_GT(glm::dot(face, a.position + b.position + c.position), 0.0f)
                    << "primitive " << static_cast<int>(p) << " triangle " << i / 3
                    << " faces inward";
            }
        }
    }
}

}  // namespace
}  // namespace render

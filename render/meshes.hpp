#pragma once
// The unit primitives every scene object is drawn from, built on the CPU once.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace render {

// Box: the cube [-0.5, 0.5]^3. Sphere: diameter 1. Cylinder: diameter 1, height 1 along y,
// centred. Plane: 1 x 1 in x and z at y = 0, facing +y. Cone: an eight-sided cone of base
// diameter 1 at y = -0.5 and apex at y = 0.5 (peaks, trees, flames). Capsules are a cylinder
// and two spheres, so they need no mesh of their own.
enum class Primitive { box, sphere, cylinder, plane, cone };
inline constexpr int kPrimitiveCount = 5;

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

MeshData build_mesh(Primitive primitive);

}  // namespace render

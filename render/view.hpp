#pragma once
// The projection the renderer draws with, shared with the tests that check the framing.
#include <glm/glm.hpp>

#include "render/scene_draw.hpp"

namespace render {

struct View {
    glm::mat4 view_projection{1.0f};
    float field_of_view = 50.0f;  // vertical, degrees, after widening for narrow screens
    int width = 1, height = 1;
};

// The camera's view for a framebuffer of `width` x `height`. A screen narrower than the
// camera's minimum half width at the play line (z = 0) widens the view to keep it.
// `shake` moves the eye along the camera's right and up without moving the camera object.
View make_view(const CameraData& camera, int width, int height, glm::vec2 shake = glm::vec2(0.0f));

// Where `world` lands in pixels (origin top-left, y down); false when behind the eye.
bool project(const View& view, glm::vec3 world, glm::vec2& pixel);

}  // namespace render

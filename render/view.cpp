/*
 * Builds the camera's combined view and projection matrix and maps world points to pixels with it.
 * make_view stores the matrix together with the screen size it was made for, and project needs
 * both from the same View.
 */
#include "render/view.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace render {

View make_view(const CameraData& c, int width, int height, glm::vec2 shake) {
    View v;
    // At least one pixel each way, so the aspect below never divides by zero.
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    const glm::vec3 eye = c.position + c.right * shake.x + c.up * shake.y;
    // Screen x is the camera's right and screen y its up; it looks along its forward (+z).
    glm::mat4 view(1.0f);
    for (int i = 0; i < 3; ++i) {
        view[i][0] = c.right[i];
        view[i][1] = c.up[i];
        // Negated because glm::perspective looks along -z.
        view[i][2] = -c.forward[i];
    }
    view[3][0] = -glm::dot(c.right, eye);
    view[3][1] = -glm::dot(c.up, eye);
    view[3][2] = glm::dot(c.forward, eye);
    const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
    float fov = c.field_of_view;
    const float distance = std::fabs(c.position.z);
    if (c.min_half_width > 0.0f && distance > 0.1f) {
        // The vertical angle that just shows the half width at z = 0: half width 10, distance 20
        // and aspect 0.5 give 2 * atan(1), or 90 degrees.
        const float needed = 2.0f * std::atan(c.min_half_width / (distance * aspect));
        fov = std::max(fov, std::min(glm::degrees(needed), 150.0f));
    }
    v.field_of_view = fov;
    v.view_projection = glm::perspective(glm::radians(fov), aspect, 0.1f, 1000.0f) * view;
    return v;
}

bool project(const View& view, glm::vec3 world, glm::vec2& pixel) {
    const glm::vec4 clip = view.view_projection * glm::vec4(world, 1.0f);
    // At or behind the eye the division would fail or mirror the point, so `pixel` is left
    // untouched.
    if (clip.w <= 1e-4f) return false;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    pixel = {(ndc.x * 0.5f + 0.5f) * view.width, (0.5f - ndc.y * 0.5f) * view.height};
    return true;
}

}  // namespace render

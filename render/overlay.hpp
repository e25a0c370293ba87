#pragma once
// The screen-space layer drawn over the scene: UI texts, the touch controls and the GUI
// pass's buttons, in the engine's screen pixels scaled to the framebuffer.
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/ui_text.hpp"
#include "render/ui_batch.hpp"

namespace platform::shell {
class Shell;
}

namespace render {

struct SceneDraw;
struct View;

// Adds the overlay of the engine's current frame to `batch`, for a framebuffer of
// `width` x `height` pixels. With the frame's scene draw data and view it adds the
// heads-up display too: markers for enemies off screen, a boss's hit points, the weapon
// carried, the level, and the word of the win or the loss. A text at the top of the screen
// keeps clear of the corner buttons (the device buttons, and the shell's when given): where
// it would run under one, as on a narrow screen, it moves down below it.
void build_overlay(platform::Engine& engine, int width, int height, UiBatch& batch,
                   const SceneDraw* scene = nullptr, const View* view = nullptr,
                   const platform::shell::Shell* shell = nullptr);

// The markers for the threats off screen: their pixel position on the screen's edge and
// their side (-1 left, 1 right). Exposed for the framing tests.
struct EdgeMarker {
    glm::vec2 at;
    int side;
    float distance;
};
std::vector<EdgeMarker> edge_markers(const SceneDraw& scene, const View& view);

// One UI text as the overlay draws it: at its anchor and offset, its size and offset in units
// of `unit` pixels (the engine's pixels per unit), the engine's screen scaled by (sx, sy) to a
// framebuffer of `width` x `height` pixels.
void build_text(const platform::UiText& text, float sx, float sy, float unit, int width, int height,
                UiBatch& batch);

}  // namespace render

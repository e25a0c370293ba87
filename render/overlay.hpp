#pragma once
// The screen-space layer drawn over the scene: UI texts, the touch controls and the GUI
// pass's buttons, in the engine's screen pixels scaled to the framebuffer.
#include "platform/core/engine.hpp"
#include "platform/core/ui_text.hpp"
#include "render/ui_batch.hpp"

namespace render {

// Adds the overlay of the engine's current frame to `batch`, for a framebuffer of
// `width` x `height` pixels.
void build_overlay(platform::Engine& engine, int width, int height, UiBatch& batch);

// One UI text as the overlay draws it: at its anchor and offset, the engine's screen scaled by
// (sx, sy) to a framebuffer of `width` x `height` pixels.
void build_text(const platform::UiText& text, float sx, float sy, int width, int height,
                UiBatch& batch);

}  // namespace render

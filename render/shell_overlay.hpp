#pragma once
// The pause button, the pause overlay and the keyboard's and gamepad's focus, drawn over
// everything else in the framebuffer's pixels.
#include "platform/core/engine.hpp"
#include "platform/shell/shell.hpp"
#include "render/ui_batch.hpp"

namespace render {

// The focus around a button (a menu's or the overlay's), `rect` in framebuffer pixels. One
// small function, so the look of the buttons and of their focus change together.
void focus_ring(const platform::Rect& rect, float scale, UiBatch& batch);

// Adds the shell's part of the frame; `sx` and `sy` turn the engine's pixels into the
// framebuffer's.
void build_shell_overlay(const platform::Engine& engine, const platform::shell::Shell& shell,
                         float sx, float sy, int width, int height, UiBatch& batch);

}  // namespace render

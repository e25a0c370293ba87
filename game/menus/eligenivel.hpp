#pragma once
#include <array>
#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/gui.hpp"

namespace game {

// The level chooser of the level menu: one button per level, in a row to the right of the
// menu's column, and the keys 1 to 5. A choice sets nivel.level, so the label and "Jugar"
// follow it. The choice is input like any other: a recorded game replays it.
class eligenivel : public platform::Component {
  public:
    static constexpr std::int32_t kLevels = 5;

    // Keys 1 to 5 choose the level directly.
    void on_update() override;
    // The row of buttons "1" to "5"; the chosen one has a caption of its own colour.
    void on_gui() override;

    // The buttons' rectangles on a screen, in screen pixels: in menu pixels (see
    // menu::MenuScreen) right of the menu's column (so never over "Jugar" or "Salir"), level
    // with "Jugar", as large as fits up to 100 square. On a fitted portrait screen, where the
    // row beside the column would be smaller, it stands under "Jugar" instead, above "Salir".
    static std::array<platform::Rect, kLevels> layout(int screen_width, int screen_height,
                                                      float pixels_per_unit);
};

// On the game-over screen after a win: the level menu offers the next level (after the
// last, the first again). A loss never comes here, so the level stays as it was.
class siguientenivel : public platform::Component {
  public:
    void on_start() override;
};

}  // namespace game

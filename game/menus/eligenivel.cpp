/*
 * Lets the player choose a level by key or button and advances the choice after a win. Everything
 * meets in nivel::level: both input paths write it, on_gui reads it to mark the chosen button, and
 * siguientenivel moves it on. The button rectangles are computed afresh from the screen size in
 * every on_gui call.
 */
#include "game/menus/eligenivel.hpp"

#include <algorithm>
#include <string>

#include "game/menus/menu_layout.hpp"
#include "game/menus/nivel.hpp"
#include "game/player/girasoldier.hpp"
#include "platform/core/engine.hpp"

namespace game {
using platform::Rect;

namespace {
constexpr int kColumnWidth = 200;  // the menu's buttons
constexpr int kGap = 16;
constexpr int kMaxSize = 100;
constexpr int kMinSize =
    24;  // below this a button is too small to hit; the row then runs off the edge
constexpr platform::Color kChosenColor{1.0f, 0.85f, 0.3f, 1.0f};
}  // namespace

std::array<Rect, eligenivel::kLevels> eligenivel::layout(int screen_width, int screen_height,
                                                         float pixels_per_unit) {
    const menu::MenuScreen m = menu::menu_screen(screen_width, screen_height, pixels_per_unit);
    const Rect jugar = menu::first_button(m.width, m.height);
    const auto row_size = [&](int left) {
        const int room = m.width - kGap - left;
        // Five buttons share the room left after four gaps: with width 800 and left 300, room is
        // 484 and each button gets (484 - 64) / 5 = 84.
        return std::clamp((room - (kLevels - 1) * kGap) / kLevels, kMinSize, kMaxSize);
    };
    int left = static_cast<int>(jugar.left) + kColumnWidth + 2 * kGap;
    int top = static_cast<int>(jugar.top);
    int size = row_size(left);
    if (m.fitted && m.height > m.width && size < kMaxSize) {
        const int under_left = static_cast<int>(jugar.left);
        const int under_top = static_cast<int>(jugar.top + jugar.height) + kGap;
        const Rect salir = menu::later_button(m.width, m.height, menu::kQuitOffset);
        const int under_size =
            std::min(row_size(under_left), static_cast<int>(salir.top) - kGap - under_top);
        // The height limit comes after the clamp, so under_size can drop below kMinSize or even
        // below 0; size never does, so the row then stays beside the column, as it does on a tie.
        if (under_size > size) {
            left = under_left;
            top = under_top;
            size = under_size;
        }
    }
    std::array<Rect, kLevels> out{};
    for (int i = 0; i < kLevels; ++i)
        out[i] =
            m.on_screen(Rect{static_cast<float>(left + i * (size + kGap)), static_cast<float>(top),
                             static_cast<float>(size), static_cast<float>(size)});
    return out;
}

void eligenivel::on_update() {
    const platform::Input& input = engine().input();
    for (std::int32_t level = 1; level <= kLevels; ++level)
        if (input.key_went_down('0' + level)) nivel::level = level;
}

void eligenivel::on_gui() {
    platform::Engine& e = engine();
    platform::Gui& gui = e.gui();
    const auto rects = layout(e.screen_width(), e.screen_height(), e.pixels_per_unit());
    for (std::int32_t level = 1; level <= kLevels; ++level) {
        gui.set_content_color(level == nivel::level ? kChosenColor : menu::kCaptionColor);
        // A click changes the level after this button's colour was set, so its caption takes the
        // chosen colour only in the next on_gui call.
        if (gui.button(rects[level - 1], std::to_string(level))) nivel::level = level;
    }
    gui.set_content_color(menu::kCaptionColor);
}

void siguientenivel::on_start() {
    if (!girasoldier::gano) return;
    // Level 3 becomes 4; 5 and any value outside 1 to 5 become 1.
    nivel::level = nivel::level >= 1 && nivel::level < eligenivel::kLevels ? nivel::level + 1 : 1;
}

}  // namespace game

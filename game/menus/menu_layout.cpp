/*
 * Places the menus' buttons and carries out their shared actions. Screen pixels become menu
 * pixels, the column is laid out there, and the same MenuScreen turns the result back into screen
 * pixels. The clearing functions nest, so preparing a level also resets the end of the game.
 */
#include "game/menus/menu_layout.hpp"

#include <algorithm>

#include "game/menus/scene_map.hpp"
#include "game/player/girasoldier.hpp"

namespace game::menu {
using platform::Rect;

namespace {
constexpr float kWidth = 200.0f;
constexpr float kHeight = 100.0f;
}  // namespace

Rect first_button(int screen_width, int screen_height) {
    return Rect{static_cast<float>(screen_width / 10), static_cast<float>(screen_height / 5),
                kWidth, kHeight};
}

Rect later_button(int screen_width, int screen_height, int offset) {
    // On a menu screen 720 high, offset 230 gives a top of 72 + 230 = 302, clear of the first
    // button, which spans 144 to 244.
    return Rect{static_cast<float>(screen_width / 10),
                static_cast<float>(screen_height / 10 + offset), kWidth, kHeight};
}

Rect MenuScreen::on_screen(Rect r) const {
    // `top` counts menu pixels, so it is added before the scaling.
    return Rect{r.left * unit, (r.top + static_cast<float>(top)) * unit, r.width * unit,
                r.height * unit};
}

MenuScreen menu_screen(int screen_width, int screen_height, float pixels_per_unit) {
    // Written as a negation so that NaN, which fails every comparison, also takes the unfitted
    // path.
    if (pixels_per_unit == 1.0f || !(pixels_per_unit > 0.0f))
        return MenuScreen{screen_width, screen_height, 1.0f, false};
    // At least one pixel each way: a zero size would make the unit zero, and `whole` divides by
    // it.
    const float w = static_cast<float>(std::max(screen_width, 1));
    const float h = static_cast<float>(std::max(screen_height, 1));
    // The tightest limit wins: 1080 x 2400 at 3 pixels a unit gives min(3, 4, 2.25) = 2.25, so the
    // menu screen is 480 wide.
    const float unit =
        std::min({pixels_per_unit, h / MenuScreen::kMinHeight, w / MenuScreen::kMinWidth});
    // A hair over, so that a unit made from the height gives back the whole kMinHeight.
    const auto whole = [unit](float pixels) { return static_cast<int>(pixels / unit + 1e-3f); };
    // In that example 1066 menu pixels fit the height; 900 are used and `top` becomes (1066 - 900)
    // / 2 = 83.
    const int height = std::min(whole(h), MenuScreen::kMaxHeight);
    return MenuScreen{whole(w), height, unit, true, (whole(h) - height) / 2};
}

MenuScreen menu_screen(const platform::Engine& engine) {
    return menu_screen(engine.screen_width(), engine.screen_height(), engine.pixels_per_unit());
}

Rect first_button(const platform::Engine& engine) {
    const MenuScreen m = menu_screen(engine);
    return m.on_screen(first_button(m.width, m.height));
}

Rect later_button(const platform::Engine& engine, int offset) {
    const MenuScreen m = menu_screen(engine);
    return m.on_screen(later_button(m.width, m.height, offset));
}

void clear_end_of_game() {
    girasoldier::perdio = false;
    girasoldier::gano = false;
}

void clear_for_new_level() {
    girasoldier::maquina1 = false;
    girasoldier::maquina2 = false;
    girasoldier::maquina3 = false;
    girasoldier::maquina4 = false;
    girasoldier::maquina5 = false;
    girasoldier::maquina6 = false;
    clear_end_of_game();
}

void leave_to_level_menu(platform::Engine& engine) {
    clear_for_new_level();
    engine.load_scene(scenes::kLevelMenu);
}

void new_game_button(platform::Engine& engine) {
    if (engine.gui().button(first_button(engine), "Jugar")) {
        clear_end_of_game();
        engine.load_scene(scenes::kLevelMenu);
    }
}

void quit_button(platform::Engine& engine) {
    if (engine.gui().button(later_button(engine, kQuitOffset), "Salir")) engine.quit();
}

void quit_on_escape(platform::Engine& engine) {
    if (engine.input().key_went_down(platform::kKeyEscape)) engine.quit();
}

}  // namespace game::menu

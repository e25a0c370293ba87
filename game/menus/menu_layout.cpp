#include "game/menus/menu_layout.hpp"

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
    return Rect{static_cast<float>(screen_width / 10),
                static_cast<float>(screen_height / 10 + offset), kWidth, kHeight};
}

Rect first_button(const platform::Engine& engine) {
    return first_button(engine.screen_width(), engine.screen_height());
}

Rect later_button(const platform::Engine& engine, int offset) {
    return later_button(engine.screen_width(), engine.screen_height(), offset);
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

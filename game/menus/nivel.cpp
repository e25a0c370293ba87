/*
 * Turns the chosen level into a scene load and publishes its text in a static string, so the label
 * needs no reference to this component.
 */
#include "game/menus/nivel.hpp"

#include "game/menus/menu_layout.hpp"
#include "game/menus/scene_map.hpp"
#include "game/player/girasoldier.hpp"
#include "platform/core/engine.hpp"

namespace game {

void nivel::on_update() {
    cadena = "Nivel=" + std::to_string(level);
    menu::quit_on_escape(engine());
}

void nivel::on_gui() {
    platform::Engine& e = engine();
    platform::Gui& gui = e.gui();
    gui.set_content_color(menu::kCaptionColor);
    if (gui.button(menu::first_button(e), "Jugar")) {
        menu::clear_for_new_level();
        // A level outside 1 to 6 gives no scene: the flags are cleared all the same, but nothing
        // loads.
        if (const auto index = scenes::for_level(level)) e.load_scene(*index);
    }
    if (gui.button(menu::later_button(e, menu::kQuitOffset), "Salir")) e.quit();
}

}  // namespace game

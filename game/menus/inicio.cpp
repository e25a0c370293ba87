/*
 * Runs the start menu: the privacy address is settled at creation, then each GUI pass draws the
 * buttons and opens that address on request.
 */
#include "game/menus/inicio.hpp"

#include "game/menus/menu_layout.hpp"
#include "game/menus/settings.hpp"
#include "platform/core/engine.hpp"

namespace game {

void inicio::on_create() {
    // An address carried by the scene wins, and the settings file is then not read.
    if (url1.empty()) url1 = settings::privacy_url(engine().config().assets_dir);
}

void inicio::on_update() { menu::quit_on_escape(engine()); }

void inicio::on_gui() {
    platform::Engine& e = engine();
    platform::Gui& gui = e.gui();
    gui.set_content_color(menu::kCaptionColor);
    menu::new_game_button(e);
    if (gui.button(menu::later_button(e, menu::kPrivacyOffset), "Privacy Policy"))
        e.open_url(url1, &object());
    menu::quit_button(e);
}

}  // namespace game

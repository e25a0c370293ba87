/*
 * Draws the game-over menu with the shared helpers, setting the caption colour first because they
 * leave that to the caller.
 */
#include "game/menus/gameover.hpp"

#include "game/menus/menu_layout.hpp"
#include "platform/core/engine.hpp"

namespace game {

void gameover::on_update() { menu::quit_on_escape(engine()); }

void gameover::on_gui() {
    platform::Engine& e = engine();
    e.gui().set_content_color(menu::kCaptionColor);
    menu::new_game_button(e);
    menu::quit_button(e);
}

}  // namespace game

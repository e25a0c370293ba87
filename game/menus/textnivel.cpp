/*
 * Copies the shared level text into the object's own UI text every frame, using the pointer looked
 * up once at start.
 */
#include "game/menus/textnivel.hpp"

#include "game/menus/nivel.hpp"
#include "platform/core/engine.hpp"

namespace game {

void textnivel::on_start() {
    txt = object().get_component<platform::UiText>();
    if (!txt)
        engine().diagnose(&object(),
                          "textnivel: the object has no UiText, the level label shows nothing");
}

void textnivel::on_update() {
    if (txt) txt->set_text(nivel::cadena);
}

}  // namespace game

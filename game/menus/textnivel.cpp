#include "game/menus/textnivel.hpp"

#include "game/menus/nivel.hpp"
#include "platform/core/engine.hpp"

namespace game {

void textnivel::on_start() {
    txt = object().get_component<platform::UiText>();
    if (!txt)
        engine().log().write("textnivel on \"" + object().name() +
                             "\": the object has no UiText, the level label shows nothing");
}

void textnivel::on_update() {
    if (txt) txt->set_text(nivel::cadena);
}

}  // namespace game

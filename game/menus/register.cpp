/*
 * Enters the menu components in the registry, each class under a text name.
 */
#include "game/menus/register.hpp"

#include "game/menus/eligenivel.hpp"
#include "game/menus/game.hpp"
#include "game/menus/gameover.hpp"
#include "game/menus/inicio.hpp"
#include "game/menus/nivel.hpp"
#include "game/menus/textnivel.hpp"

namespace game {

void register_menu_components(platform::ComponentRegistry& registry) {
    registry.add<inicio>("inicio");
    registry.add<nivel>("nivel");
    registry.add<gameover>("gameover");
    registry.add<textnivel>("textnivel");
    registry.add<eligenivel>("eligenivel");
    registry.add<siguientenivel>("siguientenivel");
    // The `class` keyword makes the lookup skip namespaces, so the name can only mean the type,
    // not the namespace spelled the same.
    registry.add<class game>("game");
    registry.add<controlador>("controlador");
}

}  // namespace game

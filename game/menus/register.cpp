#include "game/menus/register.hpp"

namespace game {
void register_menu_components(platform::ComponentRegistry& registry) {}
}  // namespace game

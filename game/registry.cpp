#include "game/registry.hpp"

#include "game/camera/register.hpp"
#include "game/combat/register.hpp"
#include "game/enemies/register.hpp"
#include "game/menus/register.hpp"
#include "game/player/register.hpp"

namespace game {

void register_game_components(platform::ComponentRegistry& registry) {
    register_menu_components(registry);
    register_player_components(registry);
    register_enemy_components(registry);
    register_combat_components(registry);
    register_camera_components(registry);
}

}  // namespace game

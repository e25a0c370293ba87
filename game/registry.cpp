#include "game/registry.hpp"

#include "game/camera/register.hpp"
#include "game/combat/register.hpp"
#include "game/enemies/register.hpp"
#include "game/menus/menu_layout.hpp"
#include "game/menus/register.hpp"
#include "game/player/register.hpp"
#include "platform/setup/setup.hpp"

namespace game {

void register_game_components(platform::ComponentRegistry& registry) {
    register_menu_components(registry);
    register_player_components(registry);
    register_enemy_components(registry);
    register_combat_components(registry);
    register_camera_components(registry);
}

std::map<std::string, std::function<void(platform::Engine&)>, std::less<>> game_commands() {
    return {{"menu", menu::leave_to_level_menu}};
}

const platform::ComponentRegistry& every_component_type() {
    static const platform::ComponentRegistry registry = [] {
        platform::ComponentRegistry r;
        platform::register_platform_components(r);
        register_game_components(r);
        return r;
    }();
    return registry;
}

}  // namespace game

/*
 * Binds the game to the platform: one constant object hands over its component types, class-wide
 * fields, control names, level choice, commands and haptic cues. The chosen level goes into a
 * class-wide field, not into this object, which is why a const method can set it. Component types
 * are gathered from the registration functions of the game's folders.
 */
#include "game/registry.hpp"

#include "game/camera/register.hpp"
#include "game/combat/register.hpp"
#include "game/enemies/register.hpp"
#include "game/menus/menu_layout.hpp"
#include "game/menus/nivel.hpp"
#include "game/menus/register.hpp"
#include "game/player/controls.hpp"
#include "game/player/register.hpp"
#include "game/state/haptics.hpp"
#include "platform/setup/setup.hpp"

namespace game {

void register_game_components(platform::ComponentRegistry& registry) {
    register_menu_components(registry);
    register_player_components(registry);
    register_enemy_components(registry);
    register_combat_components(registry);
    register_camera_components(registry);
}

namespace {

class Trinchera final : public platform::Game {
  public:
    void register_components(platform::ComponentRegistry& registry) const override {
        register_game_components(registry);
    }
    const platform::ClassFieldRegistry& class_fields() const override { return class_wide_state(); }
    void restore_class_wide_state() const override { game::restore_class_wide_state(); }
    platform::LevelControlNames level_controls() const override {
        return {controls::kMove, controls::kJump, controls::kFire};
    }
    void choose_level(int level) const override { nivel::level = level; }
    std::map<std::string, std::function<void(platform::Engine&)>, std::less<>> commands()
        const override {
        return {{"menu", menu::leave_to_level_menu}};
    }
    std::function<int()> haptic_cues() const override {
        // The shared pointer lets copies of the returned function share one memory of the earlier
        // flags; another haptic_cues() call starts a fresh one.
        return [cues = std::make_shared<HapticCues>()] { return cues->after_frame(); };
    }
};

}  // namespace

const platform::Game& trinchera() {
    static const Trinchera game;
    return game;
}

const platform::ComponentRegistry& every_component_type() {
    // Built on the first call and kept for the rest of the program, so callers may hold the
    // reference.
    static const platform::ComponentRegistry registry = platform::component_types(trinchera());
    return registry;
}

}  // namespace game

/*
 * Starts a game and runs its logic frames: the caller builds the registry with component_types,
 * passes it to start_game, then calls run_logic_frame until it returns false.
 */
#include "platform/setup/game.hpp"

#include "platform/setup/setup.hpp"

namespace platform {

ComponentRegistry component_types(const Game& game) {
    ComponentRegistry registry;
    register_platform_components(registry);
    game.register_components(registry);
    return registry;
}

std::unique_ptr<Engine> start_game(const Game& game, const ComponentRegistry& registry,
                                   EngineConfig config, std::optional<int> level) {
    // Must precede choose_level, or the reset could undo the chosen level.
    game.restore_class_wide_state();
    if (level) game.choose_level(*level);
    config.class_fields = &game.class_fields();
    config.level_controls = game.level_controls();
    return create_engine(registry, std::move(config));
}

bool run_logic_frame(Engine& engine) {
    engine.events().clear();
    engine.step_frame();
    return !engine.quit_requested();
}

}  // namespace platform

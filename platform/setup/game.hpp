#pragma once
// The one interface between a game and what runs it: the program, the desktop and browser
// loops, the headless runner, the benchmarks and the fuzz targets start a game through it and
// run its logic frames through run_logic_frame, so each is written once.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine.hpp"

namespace platform {

class Game {
  public:
    virtual ~Game() = default;
    // Registers the game's own component types (the engine's are registered beside them).
    virtual void register_components(ComponentRegistry& registry) const = 0;
    // Every class-wide field: traced and hashed with the objects.
    virtual const ClassFieldRegistry& class_fields() const = 0;
    // Puts every class-wide field back to its initial value, as at launch.
    virtual void restore_class_wide_state() const = 0;
    // The names of the level's controls that keyboards and gamepads drive.
    virtual LevelControlNames level_controls() const = 0;
    // The level the game plays when the player starts one from its menus (from 1).
    virtual void choose_level(int level) const = 0;
    // What the player's commands do (the pause overlay's "Menú"), by name.
    virtual std::map<std::string, std::function<void(Engine&)>, std::less<>> commands() const {
        return {};
    }
    // Milliseconds of vibration the latest logic frame calls for (0: none), for a backend that
    // can vibrate; reads the game's state only. Each call of haptic_cues() starts afresh.
    virtual std::function<int()> haptic_cues() const { return {}; }
};

// The engine's own component types and the game's: every type the game's scenes may name.
ComponentRegistry component_types(const Game& game);

// A fresh game: class-wide state as at launch (with `level` chosen, when given) and an engine
// with every system, over `registry` (which outlives the engine). No scene is open yet.
std::unique_ptr<Engine> start_game(const Game& game, const ComponentRegistry& registry,
                                   EngineConfig config, std::optional<int> level = {});

// One logic frame, as every loop runs it: the previous frame's events are dropped, then the
// engine steps. Returns false once the game has asked to quit.
bool run_logic_frame(Engine& engine);

}  // namespace platform

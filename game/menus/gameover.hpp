#pragma once
#include "platform/core/component.hpp"

namespace game {

// The game-over menu: "Jugar" goes back to the level menu, "Salir" quits.
class gameover : public platform::Component {
  public:
    // Escape quits.
    void on_update() override;
    void on_gui() override;
};

}  // namespace game

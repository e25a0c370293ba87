#pragma once
#include "platform/core/component.hpp"
#include "platform/core/ui_text.hpp"

namespace game {

// The level label: shows nivel.cadena in the UI text of its own object.
class textnivel : public platform::Component {
  public:
    // Finds the UI text; without one the label says so once (a diagnostic, not the game log) and
    // shows nothing.
    void on_start() override;
    void on_update() override;

  private:
    platform::UiText* txt = nullptr;
};

}  // namespace game

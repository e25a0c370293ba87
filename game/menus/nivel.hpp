#pragma once
#include <cstdint>
#include <string>

#include "platform/core/component.hpp"

namespace game {

// The level menu: "Jugar" starts the scene of `level`, "Salir" quits. Every frame it rebuilds
// the level label's text.
class nivel : public platform::Component {
  public:
    static inline std::string cadena;  // the level label's text
    static inline constinit std::int32_t level = 1;

    // Rebuilds the label text; Escape quits.
    void on_update() override;
    // "Jugar" (clears the hit markers and the end-of-level flags, then loads the level's
    // scene) and "Salir".
    void on_gui() override;
};

}  // namespace game

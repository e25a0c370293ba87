#pragma once
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/fields.hpp"

namespace game {

// The start menu: "Jugar", "Privacy Policy", "Salir".
class inicio : public platform::Component {
  public:
    static void describe(platform::FieldList<inicio>& f) { f.add("url1", &inicio::url1); }

    // Without an address of its own the menu takes the game's setting.
    void on_create() override;
    // Escape quits.
    void on_update() override;
    void on_gui() override;

    std::string url1;  // the page "Privacy Policy" opens
};

}  // namespace game

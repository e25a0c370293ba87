#pragma once
#include "platform/core/component.hpp"

namespace game {

// Placeholders the scenes carry; they do nothing.
class game : public platform::Component {
  public:
    void on_start() override {}
    void on_update() override {}
};

class controlador : public platform::Component {};

}  // namespace game

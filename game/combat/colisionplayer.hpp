#pragma once
#include "platform/core/engine.hpp"

namespace game {

// On the soldier: touching a pickup selects its weapon and raises its class's flag; an enemy
// shot or the ground "suelo" spawns an explosion at him and loses the level. It removes
// nothing, and every further hit spawns one more explosion.
class colisionplayer : public platform::Component {
  public:
    static void describe(platform::FieldList<colisionplayer>& f) {
        f.add("sexplo2", &colisionplayer::sexplo2, platform::Need::required);
    }

    void on_collision_begin(platform::Object& other) override;

    const platform::Template* sexplo2 = nullptr;

  private:
    platform::Object* psexplo2 = nullptr;
};

}  // namespace game

#pragma once
#include "platform/core/engine.hpp"

namespace game {

// Keeps an enemy weapon turning smoothly so that its back points at `objetivo` (a barrel
// along the back axis aims at the target). Works from the scene's start; no flag gates it.
class armaenemygira : public platform::Component {
  public:
    static void describe(platform::FieldList<armaenemygira>& f) {
        f.add("objetivo", &armaenemygira::objetivo, platform::Need::required)
            .add("velocidad", &armaenemygira::velocidad);
    }

    void on_create() override;
    // Covers velocidad × elapsed time of the remaining turn (all of it from 1 on). Without a
    // target, or with the target exactly at the weapon, the rotation stays as it is.
    void on_update() override;

    platform::Object* objetivo = nullptr;
    float velocidad = 0.0f;  // fraction of the remaining turn per second

  private:
    // The target while it is still in the scene.
    platform::ObjectId target_id_ = 0;
};

}  // namespace game

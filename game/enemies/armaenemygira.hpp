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

    // Covers velocidad × elapsed time of the remaining turn (all of it from 1 on). Without a
    // target, or with the target exactly at the weapon, the rotation stays as it is.
    void on_update() override;

    platform::Object* objetivo = nullptr;
    float velocidad = 0.0f;  // fraction of the remaining turn per second

  private:
    // The latest look rotation and slerp, with what they were computed from: a barrel whose
    // target stays put (every cannon's) would compute the same ones again frame after frame.
    platform::Vec3 look_from_{0.0f};
    platform::Quat look_ = platform::identity_rotation();
    platform::Quat turn_from_ = platform::identity_rotation();
    platform::Quat turn_ = platform::identity_rotation();
    float turn_fraction_ = 0.0f;
    bool looked_ = false;
    bool turned_ = false;
};

}  // namespace game

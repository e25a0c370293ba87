#pragma once
#include "game/player/touch_controlled.hpp"
#include "platform/core/fields.hpp"
#include "platform/core/math.hpp"

namespace game {

// Aims its object along the left stick in the plane of the level; it never moves, fires or
// animates. It shares the soldier's controls, guard and control swap.
class GiraArma : public TouchControlled {
  public:
    static void describe(platform::FieldList<GiraArma>& f);

    // Finds the character mover (required by the guard, never moved) and the controls.
    void on_create() override;
    // Turns at once to look along (dx, dy, 0); a centred stick keeps the last aim.
    void on_update() override;

    platform::Vec3 movingDirection{0.0f};
};

}  // namespace game

#pragma once
#include "platform/core/component.hpp"
#include "platform/physics/physics.hpp"
#include "platform/touch/touch_controls.hpp"

namespace game {

// What the soldier and the turret share: the four on-screen controls looked up by name, the
// character mover on their own object, the guard that keeps them inert without these, and
// the control swap on entering a trigger volume.
class TouchControlled : public platform::Component {
  public:
    platform::TouchControls* touchControls = nullptr;  // may be empty: the component stays inert

    // Swaps which controls are offered: flips both buttons, and shows the right stick
    // (touchable) exactly while button A is hidden.
    void on_trigger_enter(platform::Object& other) override;

  protected:
    // Finds the character mover on the own object, then the controls in `touchControls`.
    void find_mover();
    void find_controls();
    // Buttons A and B, the left stick and the character mover are all there.
    bool ready() const;

    platform::CharacterMover* mCharacterMover = nullptr;
    platform::Thumbstick* mLeftThumbStick = nullptr;
    platform::Thumbstick* mRightThumbStick = nullptr;
    platform::TouchButton* mButtonA = nullptr;
    platform::TouchButton* mButtonB = nullptr;
};

}  // namespace game

/*
 * Fills a component's pointers to its character mover and on-screen controls by lookup, and swaps
 * the controls offered when a trigger is entered; find_mover and find_controls have to run before
 * ready() can be true.
 */
#include "game/player/touch_controlled.hpp"

#include "game/player/controls.hpp"
#include "platform/core/object.hpp"

namespace game {

void TouchControlled::find_mover() {
    mCharacterMover = object().get_component<platform::CharacterMover>();
}

void TouchControlled::find_controls() {
    if (!touchControls) return;
    mLeftThumbStick = touchControls->find_thumbstick(controls::kMove);
    mRightThumbStick = touchControls->find_thumbstick(controls::kAim);
    mButtonA = touchControls->find_button(controls::kJump);
    mButtonB = touchControls->find_button(controls::kFire);
}

bool TouchControlled::ready() const {
    return mButtonA && mButtonB && mLeftThumbStick && mCharacterMover;
}

void TouchControlled::on_trigger_enter(platform::Object& /*other*/) {
    if (!mButtonA || !mButtonB || !mRightThumbStick) return;
    mButtonA->set_hidden(!mButtonA->hidden());
    mButtonB->set_hidden(!mButtonB->hidden());
    // Button A is flipped by now, so its new state counts: if it was visible, it is hidden here
    // and the stick shows.
    mRightThumbStick->set_hidden(!mButtonA->hidden());
    mRightThumbStick->set_user_interaction(!mRightThumbStick->hidden());
}

}  // namespace game

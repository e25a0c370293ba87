/*
 * Components driven by engine time: a countdown, a removal scheduled once at start, and a steady
 * turn.
 */
#include "game/combat/timed.hpp"

namespace game {

void DestorySelf::on_update() {
    dtime = dtime - engine().delta_time();
    if (engine().frame_count() % 10 == 0 && dtime < 0.0f) engine().remove(object());
}

void SelfDestruct::on_start() { engine().remove_after(object(), selfdestruct_in); }

void Rotator::on_update() {
    const float t = engine().delta_time();
    object().rotate_local(platform::kWorldRight, rightSpeed * t);
    // This turn uses the y axis as already tilted by the turn before, so the order matters.
    object().rotate_local(platform::kWorldUp, upSpeed * t);
}

}  // namespace game

/*
 * Turns flags that stay set into one-time cues by comparing them with the values remembered from
 * the previous call.
 */
#include "game/state/haptics.hpp"

#include "game/player/girasoldier.hpp"

namespace game {

int HapticCues::after_frame() {
    const bool weapons[6] = {girasoldier::maquina1, girasoldier::maquina2, girasoldier::maquina3,
                             girasoldier::maquina4, girasoldier::maquina5, girasoldier::maquina6};
    int ms = 0;
    for (int i = 0; i < 6; ++i) {
        if (weapons[i] && !weapons_[i]) ms = kPickupMs;
        weapons_[i] = weapons[i];
    }
    // Tested last so that a loss outweighs a pickup in the same frame: 200, not 30.
    if (girasoldier::perdio && !lost_) ms = kLossMs;
    lost_ = girasoldier::perdio;
    return ms;
}

}  // namespace game

// The vibration's moments: once when a weapon's flag goes up, once (longer) when the level is
// lost; nothing while the flags stay as they are or come down.
#include "game/state/haptics.hpp"

#include <gtest/gtest.h>

#include "game/player/girasoldier.hpp"
#include "game/registry.hpp"

TEST(HapticCues, APickupAndTheLossEachVibrateOnce) {
    game::restore_class_wide_state();
    game::HapticCues cues;
    EXPECT_EQ(cues.after_frame(), 0);
    game::girasoldier::maquina4 = true;
    EXPECT_EQ(cues.after_frame(), game::HapticCues::kPickupMs);
    EXPECT_EQ(cues.after_frame(), 0) << "a flag that stays up is no new pickup";
    game::girasoldier::maquina4 = false;  // a new level clears it
    EXPECT_EQ(cues.after_frame(), 0);
    game::girasoldier::maquina1 = true;
    game::girasoldier::perdio = true;  // both in one frame: the loss is what the hand feels
    EXPECT_EQ(cues.after_frame(), game::HapticCues::kLossMs);
    EXPECT_EQ(cues.after_frame(), 0);
    game::restore_class_wide_state();
}

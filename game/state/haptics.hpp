#pragma once
// The moments a short vibration marks: a weapon picked up, the level lost. Read after each
// logic frame by a backend that can vibrate; it only reads the game's flags.
namespace game {

class HapticCues {
  public:
    static constexpr int kPickupMs = 30;
    static constexpr int kLossMs = 200;
    // Milliseconds to vibrate for what the latest frame brought, 0 for nothing.
    int after_frame();

  private:
    bool lost_ = false;
    bool weapons_[6] = {};
};

}  // namespace game

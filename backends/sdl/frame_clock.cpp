#include "backends/sdl/frame_clock.hpp"

#include <algorithm>
#include <cmath>

namespace sdl {

int FrameClock::advance(double elapsed_seconds) {
    if (!(frame_seconds_ > 0.0)) return 1;
    if (std::isfinite(elapsed_seconds) && elapsed_seconds > 0.0) accumulated_ += elapsed_seconds;
    const double whole = std::floor(accumulated_ / frame_seconds_);
    int frames = static_cast<int>(std::min(whole, static_cast<double>(max_frames_)));
    accumulated_ -= frames * frame_seconds_;
    // Behind by more than the cap: forget the rest, so the game slows down instead of spiralling.
    if (accumulated_ >= frame_seconds_) accumulated_ = std::fmod(accumulated_, frame_seconds_);
    return frames;
}

}  // namespace sdl

/*
 * Turns the time between two animation frames into a number of logic frames, rounding near-whole
 * intervals and leaving the rest to the clock, and tallies each result.
 */
#include "backends/web/frame_pacer.hpp"

#include <algorithm>
#include <cmath>

namespace web {

FramePacer::FramePacer(double frame_seconds, int max_frames_per_render)
    : frame_seconds_(frame_seconds),
      max_frames_(max_frames_per_render),
      clock_(frame_seconds, max_frames_per_render) {}

int FramePacer::advance(double elapsed_seconds) {
    if (frame_seconds_ > 0.0 && std::isfinite(elapsed_seconds) && elapsed_seconds > 0.0) {
        // With 60 logic frames a second, 17.5 ms is 1.05 frames and runs one; 8.3 ms is about 0.5
        // and goes to the accumulator.
        const double frames = elapsed_seconds / frame_seconds_;
        const double whole = std::round(frames);
        // The accumulator keeps what it held: the intervals it did not see were whole frames.
        if (whole >= 1.0 && std::abs(frames - whole) <= kSnap)
            return count(static_cast<int>(std::min(whole, static_cast<double>(max_frames_))));
    }
    return count(clock_.advance(elapsed_seconds));
}

int FramePacer::count(int steps) {
    ++by_steps_[static_cast<std::size_t>(std::clamp(steps, 0, 3))];
    return steps;
}

}  // namespace web

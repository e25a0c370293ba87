#pragma once
// Logic frames for each animation frame of the browser. On a display that runs at the logic
// rate every animation frame runs exactly one logic frame: the browser's frame timestamps
// jitter by a millisecond or so, which through a plain accumulator gives now two logic frames
// and now none, and the game stutters. An interval within kSnap of a whole number of logic
// frames counts as exactly that many (a display frame the browser dropped runs two); any
// other interval (a 90 or 120 Hz display, a stall) goes through the accumulator.
#include <array>
#include <cstdint>

#include "backends/sdl/frame_clock.hpp"

namespace web {

class FramePacer {
  public:
    // How far from a whole number of logic frames an interval may be, as a share of a frame.
    static constexpr double kSnap = 0.08;

    explicit FramePacer(double frame_seconds, int max_frames_per_render = 4);

    // Real seconds since the previous animation frame; returns how many logic frames to run.
    int advance(double elapsed_seconds);

    // Animation frames so far by the logic frames they ran: none, one, two, three or more.
    const std::array<std::uint64_t, 4>& frames_by_steps() const { return by_steps_; }

  private:
    int count(int steps);
    double frame_seconds_;
    int max_frames_;
    sdl::FrameClock clock_;
    std::array<std::uint64_t, 4> by_steps_{};
};

}  // namespace web

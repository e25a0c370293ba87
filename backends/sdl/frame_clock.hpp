#pragma once
// Fixed-length logic frames from real time: an accumulator that hands out whole frames and
// drops the backlog after a stall instead of trying to catch up with it.
namespace sdl {

class FrameClock {
  public:
    explicit FrameClock(double frame_seconds, int max_frames_per_render = 4)
        : frame_seconds_(frame_seconds), max_frames_(max_frames_per_render) {}

    // Real seconds since the previous call; returns how many logic frames to run now.
    // A frame length of 0 (a paused clock) runs one logic frame per rendered frame.
    int advance(double elapsed_seconds);
    double backlog() const { return accumulated_; }

  private:
    double frame_seconds_;
    int max_frames_;
    double accumulated_ = 0.0;
};

}  // namespace sdl

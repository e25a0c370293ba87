#pragma once
// Told after each logic frame, once its events are complete; presentation (sound) hangs here
// and reads the frame without changing it.
namespace platform {

class Engine;

class FrameObserver {
  public:
    virtual ~FrameObserver() = default;
    virtual void after_frame(Engine& engine) = 0;
};

}  // namespace platform

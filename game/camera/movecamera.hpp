#pragma once
#include <string>

#include "platform/core/component.hpp"

namespace game {

// Keeps the camera's x on the soldier's x. It updates after the soldier has published his x
// for the frame, so the picture of a frame, the first of a level included, shows him.
class movecamera : public platform::Component {
  public:
    static constexpr platform::UpdatePhase update_phase = platform::UpdatePhase::follow;
    static inline std::string cadena;
    static inline constinit float cx = 0.0f;
    static inline constinit float cy = 0.0f;

    // Moves the camera sideways to girasoldier.x; y and z stay as placed.
    void on_update() override;
};

// Drags the barrier behind the soldier, one unit per frame, from where he stands this frame.
class movebarrera : public platform::Component {
  public:
    static constexpr platform::UpdatePhase update_phase = platform::UpdatePhase::follow;
    static inline constinit float cx = 0.0f;
    static inline constinit float cy = 0.0f;

    // One unit toward +x while the barrier is more than 15 units behind the soldier.
    void on_update() override;
};

}  // namespace game

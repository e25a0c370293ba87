#pragma once
#include <cstdint>

#include "platform/core/component.hpp"

namespace game {

// The player's soldier. Its class-wide fields are how every other script learns about him.
class girasoldier : public platform::Component {
public:
    static inline std::int32_t Arma = 0;  // selected weapon, 0 to 3
    static inline bool maquina1 = false;
    static inline bool maquina2 = false;
    static inline bool maquina3 = false;
    static inline bool maquina4 = false;
    static inline bool maquina5 = false;
    static inline bool maquina6 = false;
    static inline float x = 0.0f;
    static inline float y = 0.0f;
    static inline bool perdio = false;  // the level is lost
    static inline bool gano = false;    // the level is won
};

}  // namespace game

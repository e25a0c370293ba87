#pragma once
#include "platform/core/component.hpp"

namespace game {

// Stationary cannons: members differ only in their wake-up flag.
template <class Member>
class Cannon : public platform::Component {
public:
    static inline bool activa = false;
};

class cañon : public Cannon<cañon> {};
class cañon2 : public Cannon<cañon2> {};
class canon3 : public Cannon<canon3> {};

}  // namespace game

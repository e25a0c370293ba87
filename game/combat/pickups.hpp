#pragma once
#include "platform/core/component.hpp"

namespace game {

// Weapon pickups: every object of a member bursts once its class's flag is up.
template <class Member>
class PickupBurst : public platform::Component {
public:
    static inline bool arma = false;
};

class Armadestruir : public PickupBurst<Armadestruir> {};
class armadestruir2 : public PickupBurst<armadestruir2> {};
class armadestruir3 : public PickupBurst<armadestruir3> {};
class armadestruir4 : public PickupBurst<armadestruir4> {};

}  // namespace game

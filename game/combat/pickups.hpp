#pragma once
#include "game/combat/explosion.hpp"
#include "game/family.hpp"
#include "platform/core/engine.hpp"

namespace game {

// Weapon pickups: every object of a member bursts once its class's flag is up. The flag is
// never lowered, so a kind once taken bursts on its first update in every later scene too.
template <class Member>
class PickupBurst : public platform::Component {
  public:
    static inline constinit bool arma = false;

    static void describe(platform::FieldList<Member>& f) {
        f.add("sexplo", &Member::sexplo, platform::Need::required);
    }

    void on_update() override {
        if (!arma) return;
        psexplo = explode_at(engine(), sexplo, object());
        engine().remove(object());
    }

    const platform::Template* sexplo = nullptr;

  private:
    platform::Object* psexplo = nullptr;
};

// clang-format off
class Armadestruir : public PickupBurst<Armadestruir> { public: static constexpr const char* name = "Armadestruir"; };
class armadestruir2 : public PickupBurst<armadestruir2> { public: static constexpr const char* name = "armadestruir2"; };
class armadestruir3 : public PickupBurst<armadestruir3> { public: static constexpr const char* name = "armadestruir3"; };
class armadestruir4 : public PickupBurst<armadestruir4> { public: static constexpr const char* name = "armadestruir4"; };
// clang-format on

// In the order of their flags in the class-wide state.
using PickupRoll = Members<Armadestruir, armadestruir2, armadestruir3, armadestruir4>;

}  // namespace game

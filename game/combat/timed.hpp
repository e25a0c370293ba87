#pragma once
#include "platform/core/engine.hpp"

namespace game {

// Removes its object once `dtime` has run below 0, looking only on frames whose number is a
// multiple of 10: up to nine frames late, in step with the application's frame counter.
class DestorySelf : public platform::Component {
  public:
    static void describe(platform::FieldList<DestorySelf>& f) {
        f.add("dtime", &DestorySelf::dtime);
    }
    void on_update() override;

    float dtime = 2.0f;  // seconds left
};

// Removes its object `selfdestruct_in` seconds after it starts; the value is read only then.
class SelfDestruct : public platform::Component {
  public:
    static void describe(platform::FieldList<SelfDestruct>& f) {
        f.add("selfdestruct_in", &SelfDestruct::selfdestruct_in);
    }
    void on_start() override;

    float selfdestruct_in = 4.0f;
};

// Turns its object steadily about its own x axis, then about its own y axis.
class Rotator : public platform::Component {
  public:
    static void describe(platform::FieldList<Rotator>& f) {
        f.add("rightSpeed", &Rotator::rightSpeed).add("upSpeed", &Rotator::upSpeed);
    }
    void on_update() override;

    float rightSpeed = 10.0f;  // degrees per second
    float upSpeed = 10.0f;     // degrees per second
};

}  // namespace game

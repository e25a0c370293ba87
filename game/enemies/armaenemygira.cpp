#include "game/enemies/armaenemygira.hpp"

namespace game {

void armaenemygira::on_update() {
    // A removed target object stays in memory, inert, until the scene is left (it is referred
    // to by a field), so the pointer can be asked whether it is still in the scene.
    const platform::Object* target = objetivo;
    if (!target || target->removed()) return;
    const platform::Vec3 d = object().world_position() - target->world_position();
    if (platform::is_zero(d)) return;
    const float fraction = velocidad * engine().delta_time();
    // Also keeps a NaN fraction (an infinite rate in a paused frame) out of the rotation.
    if (!(fraction > 0.0f)) return;
    if (!looked_ || !platform::same_bits(d, look_from_)) {
        look_ = platform::look_rotation(d, platform::kWorldUp);
        look_from_ = d;
        looked_ = true;
        turned_ = false;
    }
    const platform::Quat look = look_;
    const platform::Quat now = object().world_rotation();
    // Interpolating between equal rotations could still move the last bits.
    if (now == look || now == -look) return;
    // (A fraction here is more than 0, so equal fractions have equal bits.)
    if (!turned_ || !platform::same_bits(now, turn_from_) || fraction != turn_fraction_) {
        turn_ = platform::slerp_clamped(now, look, fraction);
        turn_from_ = now;
        turn_fraction_ = fraction;
        turned_ = true;
    }
    object().set_world_rotation(turn_);
}

}  // namespace game

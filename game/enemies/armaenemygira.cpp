#include "game/enemies/armaenemygira.hpp"

namespace game {

void armaenemygira::on_create() { target_id_ = objetivo ? objetivo->id() : 0; }

void armaenemygira::on_update() {
    const platform::Object* target = target_id_ ? engine().find_object(target_id_) : nullptr;
    if (!target) return;
    const platform::Vec3 d = object().world_position() - target->world_position();
    if (platform::is_zero(d)) return;
    const float fraction = velocidad * engine().delta_time();
    // Also keeps a NaN fraction (an infinite rate in a paused frame) out of the rotation.
    if (!(fraction > 0.0f)) return;
    const platform::Quat look = platform::look_rotation(d, platform::kWorldUp);
    const platform::Quat now = object().world_rotation();
    // Interpolating between equal rotations could still move the last bits.
    if (now == look || now == -look) return;
    object().set_world_rotation(platform::slerp_clamped(now, look, fraction));
}

}  // namespace game

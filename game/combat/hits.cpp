/*
 * Recognises the player's shots by name and answers them with an explosion and, when the hit is
 * fatal, the object's removal.
 */
#include "game/combat/hits.hpp"

#include "game/combat/explosion.hpp"

namespace game {

int player_shot_kind(std::string_view name) {
    for (std::size_t i = 0; i < kPlayerShots.size(); ++i)
        if (name == kPlayerShots[i]) return static_cast<int>(i);
    return -1;
}

void HitHandlerBase::burst(bool& marker, float lift) {
    marker = true;
    psexplo = explode_at(engine(), sexplo, object(), lift);
}

void ColisionEnemyM::on_collision_begin(platform::Object& other) {
    const int kind = player_shot_kind(other.name());
    if (kind < 0) return;
    // Every player shot bursts, fatal or not. Kinds other than 0 skip the hit points and remove
    // the object without setting gano.
    burst(*marker, explosion_height);
    if (kind == 0) {
        vida = vida - 1;
        // 20 hit points: it falls when the count drops below 0, not when it reaches 0.
        if (vida >= 0) return;
        girasoldier::gano = true;
    }
    engine().remove(object());
}

}  // namespace game

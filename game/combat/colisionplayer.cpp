/*
 * Decides what a touch does to the soldier by looking up the other object's name, first among the
 * pickups and then among the deadly things. The outcome goes into static fields of other classes,
 * and a name found in neither table changes nothing.
 */
#include "game/combat/colisionplayer.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "game/combat/explosion.hpp"
#include "game/combat/hits.hpp"
#include "game/combat/pickups.hpp"
#include "game/player/girasoldier.hpp"

namespace game {

namespace {

struct Pickup {
    std::string_view name;
    std::int32_t weapon;
    bool* taken;
};

// Not in numeric order: "arma0" is the kind armadestruir4 carries, "arma1" Armadestruir's.
const std::array<Pickup, 4> kPickups{{
    {"arma0", 0, &armadestruir4::arma},
    {"arma2", 2, &armadestruir2::arma},
    {"arma3", 3, &armadestruir3::arma},
    {"arma1", 1, &Armadestruir::arma},
}};

constexpr std::array<std::string_view, 3> kDeadly{kEnemyShots[0], kEnemyShots[1], "suelo"};

}  // namespace

void colisionplayer::on_collision_begin(platform::Object& other) {
    const std::string& name = other.name();
    for (const Pickup& p : kPickups) {
        if (name != p.name) continue;
        // Replaces the current weapon, so the last pickup touched wins.
        girasoldier::Arma = p.weapon;
        *p.taken = true;
        return;
    }
    for (std::string_view deadly : kDeadly) {
        if (name != deadly) continue;
        psexplo2 = explode_at(engine(), sexplo2, object());
        // The level is lost even if explode_at had no template and returned null.
        girasoldier::perdio = true;
        return;
    }
}

}  // namespace game

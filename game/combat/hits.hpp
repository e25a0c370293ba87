#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "game/player/girasoldier.hpp"
#include "platform/core/engine.hpp"

namespace game {

// The player's shots as spawned from their templates, in the order every hit handler tries
// them. Names match only exactly: whole name, same case, no trimming.
inline constexpr std::array<std::string_view, 4> kPlayerShots{
    "LightningBall(Clone)", "SlimeBallMobile(Clone)", "PurpleTrailParticlesMobile(Clone)",
    "Rocket1Mobile(Clone)"};

// The enemies' shots as spawned from their templates: deadly to the soldier.
inline constexpr std::array<std::string_view, 2> kEnemyShots{"InfernoRocket(Clone)",
                                                             "PhotonShotMobile(Clone)"};

// Position of `name` in kPlayerShots, or -1 for anything else.
int player_shot_kind(std::string_view name);

// What every enemy hit handler has: the explosion it spawns and the one it spawned last.
class HitHandlerBase : public platform::Component {
  public:
    template <class T>
    static void describe(platform::FieldList<T>& f) {
        f.add("sexplo", &T::sexplo, platform::Need::required);
    }

    const platform::Template* sexplo = nullptr;

  protected:
    platform::Object* psexplo = nullptr;

    // Records the hit in `marker` and spawns the explosion `lift` above the own position.
    void burst(bool& marker, float lift);
};

// The plain hit handlers: any player shot makes the enemy burst and vanish at once. Members
// differ in the hit marker they raise and in how many units above them the explosion appears.
// (A whole number of units: floating-point template arguments get distinct run-time type
// identities per translation unit with this compiler, which the sanitizers flag.)
template <bool* Marker, int ExplosionHeight>
class EnemyHitHandler : public HitHandlerBase {
  public:
    static constexpr bool* marker = Marker;
    static constexpr float explosion_height = static_cast<float>(ExplosionHeight);

    void on_collision_begin(platform::Object& other) override {
        if (player_shot_kind(other.name()) < 0) return;
        burst(*marker, explosion_height);
        engine().remove(object());
    }
};

class colisionenemy : public EnemyHitHandler<&girasoldier::maquina1, 1> {};
class colisionenemy2 : public EnemyHitHandler<&girasoldier::maquina2, 2> {};
class colisionenemy3 : public EnemyHitHandler<&girasoldier::maquina3, 0> {};
class colisionenemy4 : public EnemyHitHandler<&girasoldier::maquina4, 0> {};
class colisionenemy5 : public EnemyHitHandler<&girasoldier::maquina5, 0> {};
class colisionenemy6 : public EnemyHitHandler<&girasoldier::maquina6, 0> {};

// The enemy with hit points: it withstands 20 hits of the first player shot and falls on the
// 21st, which wins the level; any of the other three shots removes it at once, without a win.
class ColisionEnemyM : public HitHandlerBase {
  public:
    static constexpr bool* marker = &girasoldier::maquina1;
    static constexpr float explosion_height = 1.0f;

    static void describe(platform::FieldList<ColisionEnemyM>& f) {
        HitHandlerBase::describe(f);
        f.runtime("vida", &ColisionEnemyM::vida);
    }
    void on_collision_begin(platform::Object& other) override;
    std::int32_t hit_points_left() const { return vida; }

  private:
    std::int32_t vida = 20;
};

// Has no fields and no behaviour; scene objects may carry it all the same.
class colisio : public platform::Component {};

}  // namespace game

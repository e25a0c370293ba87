#pragma once
#include <cstdint>

#include "game/menus/scene_map.hpp"
#include "game/player/touch_controlled.hpp"
#include "platform/anim/animation.hpp"
#include "platform/core/fields.hpp"
#include "platform/core/math.hpp"
#include "platform/core/scene_file.hpp"

namespace game {

// The player's soldier: steered by the left stick, jumps with button A, fires the selected
// weapon with button B. He is also the pace-maker of the level: he publishes his position,
// wakes the enemy classes whose x threshold he has passed and, a second after the level is
// won or lost, loads the next scene. Its class-wide fields are how every other script learns
// about him.
class girasoldier : public TouchControlled {
  public:
    static inline constinit std::int32_t Arma = 0;  // selected weapon, 0 to 3
    static inline constinit bool maquina1 = false;
    static inline constinit bool maquina2 = false;
    static inline constinit bool maquina3 = false;
    static inline constinit bool maquina4 = false;
    static inline constinit bool maquina5 = false;
    static inline constinit bool maquina6 = false;
    static inline constinit float x = 0.0f;
    static inline constinit float y = 0.0f;
    static inline constinit bool perdio = false;  // the level is lost
    static inline constinit bool gano = false;    // the level is won

    // Build indices of the scenes loaded a second after a win and after a loss.
    static constexpr int kWonScene = scenes::kGameOver;
    static constexpr int kLostScene = scenes::kLevelMenu;

    static void describe(platform::FieldList<girasoldier>& f);

    // Shows weapon 0's model, finds the character mover and the controls.
    void check() const override;
    void on_create() override;
    // Follows touches on the left stick (they only choose the idle clip).
    void on_enable() override;
    void on_disable() override;
    void on_update() override;

    // Scene fields (touchControls comes from TouchControlled).
    platform::Object* firebeam = nullptr;
    platform::Object* bluebeam = nullptr;
    platform::Object* verde = nullptr;
    platform::Object* basoca = nullptr;
    const platform::Template* spoder = nullptr;
    const platform::Template* spoder1 = nullptr;
    const platform::Template* spoder2 = nullptr;
    platform::Object* bala = nullptr;  // the muzzle
    const platform::Template* spoder3 = nullptr;
    float speed = 5.0f;
    float jumpSpeed = 4.0f;
    float gravity = 9.81f;
    platform::AnimationPlayer* anim = nullptr;

    // Per-frame state.
    bool izq = false;                      // turned to face -x
    platform::Vec3 movingForce{0.0f};      // velocity, units per second
    platform::Vec3 movingDirection{0.0f};  // from the left stick
    bool corriendo = false;                // a touch holds the left stick
    bool salto = false;                    // a jump period is running
    float tiemposalto = 0.0f;
    bool detenido = true;  // the stick points steeply up or down: he is held still
    bool salt = false;     // the roll clip has played in this jump period
    bool ataque1 = false;  // the fire cooldown is running
    float tiempoataque1 = 0.0f;
    float tiempoperdio = 0.0f;  // seconds since the level was won or lost

    // The latest shots; kept for inspection only, never followed.
    platform::Object* pspoder = nullptr;
    platform::Object* pspoder1 = nullptr;
    platform::Object* pspoder2 = nullptr;
    platform::Object* pspoder3 = nullptr;
    platform::ProjectileEffect* projectileEffect = nullptr;

  private:
    void ThumbStickDown(const platform::StickEvent&) { corriendo = true; }
    void ThumbStickUp(const platform::StickEvent&) { corriendo = false; }

    void log_hit_markers();
    // Counts the win/loss second; true once it has passed (the timer then starts again).
    bool end_of_level_timer_fired(float elapsed);
    void activate_enemies() const;
    void show_weapon();
    void fire();
    void check_shot_templates() const;
};

}  // namespace game

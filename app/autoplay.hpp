#pragma once
// The game playing itself, the way a person would: it looks at the scene (where the soldier,
// the enemies, their shots, the ground and the pickups are, and which weapon he carries) and
// touches the on-screen controls and the menu buttons. It never writes game state.
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "backends/headless/runner.hpp"
#include "platform/core/engine.hpp"

namespace app {

// What the autoplay looks for in a level, by object name.
namespace autoplay_names {
inline constexpr const char* kSoldier = "Soldado";
inline constexpr const char* kGround = "terreno";
inline constexpr const char* kWalls[] = {"barrera", "muro"};
inline constexpr const char* kBoss = "Jefe";
inline constexpr const char* kWeapon0Pickup = "arma0";
inline constexpr const char* kWeapon0Model = "bluebeam";
inline constexpr const char* kPickups[] = {"arma0", "arma1", "arma2", "arma3"};
}  // namespace autoplay_names

// A prediction of the soldier's motion, frame by frame, as the soldier's controller moves
// him: full speed along the stick on the ground, a jump gives an upward speed, gravity pulls,
// and in the air nothing changes his course.
struct SoldierModel {
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    bool grounded = true;
};

// A shot seen in flight, moving in a straight line.
struct SeenShot {
    platform::Vec3 position{0.0f};
    platform::Vec3 velocity{0.0f};
    float radius = 0.25f;
};

// What the soldier walks on and bumps into, as drawn: pieces of ground (x from left to
// right, top surface at `top`) and walls as tall as the level (x from left to right).
struct GroundPiece {
    float left = 0.0f, right = 0.0f, top = 0.0f;
};
struct Wall {
    float left = 0.0f, right = 0.0f;
};
struct Terrain {
    std::vector<GroundPiece> ground;  // merged where pieces meet at the same height
    std::vector<Wall> walls;
};

// What one frame of play decides.
struct Move {
    int direction = 0;  // -1 left, 0 stand, 1 right
    bool jump = false;
};

// The planner: tries a few short plans (keep going, jump now or a little later, stand, back
// off) against the predicted shots and pits and picks the first that stays safe, jumping at
// the moment that leaves the widest margin.
class LevelPlanner {
  public:
    struct Tuning {
        float speed = 5.0f;
        float jump_speed = 4.0f;
        float gravity = 9.81f;
        float radius = 0.4f;  // the soldier's capsule
        float height = 1.8f;
        float margin = 0.12f;  // extra room kept from shots
        int horizon = 84;      // frames looked ahead
    };
    LevelPlanner(Terrain terrain, float frame_seconds)
        : terrain_(std::move(terrain)), dt_(frame_seconds) {}

    Move decide(const SoldierModel& soldier, int wanted_direction,
                const std::vector<SeenShot>& shots) const;

    // Frame-by-frame motion for a plan: `direction` throughout, a jump at frame `jump_at`
    // (none if negative). Returns the smallest margin met (negative: hit or fall).
    float margin_of(const SoldierModel& soldier, int direction, int jump_at,
                    const std::vector<SeenShot>& shots) const;

    // Whether jumping now, along `direction`, carries him through a ball at `center`.
    bool jump_reaches(const SoldierModel& soldier, int direction, platform::Vec3 center,
                      float radius) const;

    // One logic frame of the soldier's motion.
    void step(SoldierModel& s, int direction, bool jump) const;

    const Terrain& terrain() const { return terrain_; }

  private:
    Terrain terrain_;
    float dt_;
    Tuning tuning_;
};

class Autoplay : public headless::Player {
  public:
    explicit Autoplay(std::ostream& out) : out_(out) {}

    // Must be called once before the run: the autoplay counts shots and fallen enemies from
    // the engine's frame events.
    void attach(platform::Engine& engine);

    void before_input(platform::Engine& engine, headless::ControlDriver& controls,
                      std::uint64_t frame) override;
    bool finished() const override { return finished_; }

    // Numbers for the summary, also after the run.
    std::uint64_t shots_fired() const { return shots_fired_; }
    std::uint64_t enemies_down() const { return enemies_down_; }
    const std::string& result() const { return result_; }

    // Called by the event counter after every frame's updates and collisions.
    void count_frame_events(platform::Engine& engine);

  private:
    void enter_scene(platform::Engine& engine);
    void play_menu(platform::Engine& engine, headless::ControlDriver& controls);
    void play_level(platform::Engine& engine, headless::ControlDriver& controls);
    std::vector<SeenShot> track_shots(const platform::Engine& engine, float frame_seconds);
    void print_summary(const platform::Engine& engine);
    void say(const std::string& line);

    std::ostream& out_;
    bool finished_ = false;
    std::uint64_t generation_ = 0;
    int scene_ = -1;
    int previous_scene_ = -1;
    int frames_in_scene_ = 0;
    int menu_presses_ = 0;
    int attempts_ = 0;
    bool summary_printed_ = false;
    std::string result_ = "no game played";

    // Level play.
    std::map<platform::ObjectId, platform::Vec3> last_shot_positions_;
    bool jump_held_ = false;
    bool stick_held_ = false;
    bool fire_held_ = false;
    float last_soldier_x_ = 0.0f;
    bool boss_seen_ = false;
    int boss_gone_frames_ = 0;
    bool starting_over_ = false;

    // Counting.
    std::uint64_t shots_fired_ = 0;
    std::uint64_t enemies_down_ = 0;
    std::set<platform::ObjectId> enemy_ids_;
    std::uint64_t counted_generation_ = 0;
    bool owns_events_ = false;
};

}  // namespace app

#include "app/autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/combat/hits.hpp"
#include "game/menus/scene_map.hpp"
#include "game/player/controls.hpp"
#include "platform/core/ui_text.hpp"

namespace app {
using namespace platform;
namespace names = autoplay_names;

namespace {

constexpr const char* kStick = game::controls::kMove;
constexpr const char* kJump = game::controls::kJump;
constexpr const char* kFire = game::controls::kFire;

constexpr int kGameOverScene = game::scenes::kGameOver;
constexpr int kMaxAttempts = 5;
// A person takes a moment to read a menu before pressing.
constexpr int kMenuPause = 30;
// The soldier holds his ground this far from an enemy ahead and lets his shots do the work.
constexpr float kHoldDistance = 12.0f;
// The height of his shots above his feet, and their size.
constexpr float kMuzzleHeight = 1.2f;
constexpr float kShotRadius = 0.22f;
// Farther than any shot of the soldier's flies.
constexpr float kBossRange = 30.0f;

template <class List>
bool is_one_of(const std::string& name, const List& list) {
    return std::any_of(list.begin(), list.end(), [&](std::string_view s) { return name == s; });
}
bool is_player_shot(const std::string& name) { return is_one_of(name, game::kPlayerShots); }
bool is_enemy_shot(const std::string& name) { return is_one_of(name, game::kEnemyShots); }
bool is_enemy(const std::string& name) {
    return name == names::kBoss || name.rfind("Enemigo", 0) == 0;
}

bool is_level(const Engine& engine) { return engine.find_object(names::kSoldier) != nullptr; }

// Distance from p to the upright segment x = sx, y in [y0, y1], in the plane of the level.
float distance_to_segment(Vec3 p, float sx, float y0, float y1) {
    const float cy = std::clamp(p.y, y0, y1);
    const float dx = p.x - sx, dy = p.y - cy;
    return std::sqrt(dx * dx + dy * dy);
}

std::vector<GroundPiece> merged(std::vector<GroundPiece> pieces) {
    std::sort(pieces.begin(), pieces.end(),
              [](const GroundPiece& a, const GroundPiece& b) { return a.left < b.left; });
    std::vector<GroundPiece> out;
    for (const GroundPiece& p : pieces) {
        if (!out.empty() && p.left <= out.back().right + 1e-3f &&
            std::fabs(p.top - out.back().top) < 0.05f)
            out.back().right = std::max(out.back().right, p.right);
        else
            out.push_back(p);
    }
    return out;
}

// The ground under x: the highest piece whose span holds x, if any.
const GroundPiece* ground_under(const std::vector<GroundPiece>& ground, float x) {
    const GroundPiece* best = nullptr;
    for (const GroundPiece& g : ground)
        if (x >= g.left && x <= g.right && (!best || g.top > best->top)) best = &g;
    return best;
}

std::string fixed(double v, int digits) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The planner

void LevelPlanner::step(SoldierModel& s, int direction, bool jump) const {
    const float r = tuning_.radius;
    auto move = [&](float dx, float dy) {
        float x = s.x + dx;
        for (const Wall& w : terrain_.walls) {
            if (s.x >= w.right + r && x < w.right + r) x = w.right + r;
            if (s.x <= w.left - r && x > w.left - r) x = w.left - r;
        }
        s.x = x;
        s.y += dy;
        const GroundPiece* g = ground_under(terrain_.ground, s.x);
        s.grounded = false;
        if (g && dy <= 0.0f && s.y <= g->top && s.y > g->top - 0.5f) {
            s.y = g->top;
            s.grounded = true;
        }
    };
    if (s.grounded) {
        s.vx = static_cast<float>(direction) * tuning_.speed;
        s.vy = 0.0f;
        if (jump) {
            s.vy = tuning_.jump_speed;
            move(s.vx * dt_, s.vy * dt_);
        }
    }
    s.vy -= tuning_.gravity * dt_;
    move(s.vx * dt_, s.vy * dt_);
    if (s.grounded) s.vy = 0.0f;
}

float LevelPlanner::margin_of(const SoldierModel& start, int direction, int jump_at,
                              const std::vector<SeenShot>& shots) const {
    constexpr float kCap = 1.5f;
    SoldierModel s = start;
    float margin = kCap;
    const int frames = std::max(tuning_.horizon, jump_at + 60);
    for (int f = 0; f < frames; ++f) {
        const bool jump = f == jump_at;
        if (jump && !s.grounded) return -1.0f;
        step(s, direction, jump);
        // Dropping well below where he stood, with no ground under him, means a pit; down
        // a flight of low steps he only walks.
        const GroundPiece* floor = ground_under(terrain_.ground, s.x);
        if (floor ? s.y < floor->top - 0.6f : s.y < start.y - 0.6f) return -1.0f;
        const float t = static_cast<float>(f + 1) * dt_;
        for (const SeenShot& shot : shots) {
            const Vec3 p = shot.position + shot.velocity * t;
            const float d = distance_to_segment(p, s.x, s.y + tuning_.radius,
                                                s.y + tuning_.height - tuning_.radius) -
                            tuning_.radius - shot.radius - tuning_.margin;
            if (d < 0.0f) return d;
            margin = std::min(margin, d);
        }
        const GroundPiece* under = ground_under(terrain_.ground, s.x);
        if (s.grounded && under) {
            // How close he comes to a rim he would fall from; the edge of a low block he
            // only steps down from is no rim.
            const auto drops = [&](float beyond) {
                const GroundPiece* next = ground_under(terrain_.ground, beyond);
                return !next || next->top < under->top - 0.6f;
            };
            if (drops(under->left - 0.05f)) margin = std::min(margin, s.x - under->left);
            if (drops(under->right + 0.05f)) margin = std::min(margin, under->right - s.x);
        }
    }
    return margin;
}

bool LevelPlanner::jump_reaches(const SoldierModel& start, int direction, Vec3 center,
                                float radius) const {
    if (!start.grounded) return false;
    SoldierModel s = start;
    for (int f = 0; f < 70; ++f) {
        step(s, direction, f == 0);
        const float d = distance_to_segment(center, s.x, s.y + tuning_.radius,
                                            s.y + tuning_.height - tuning_.radius);
        if (d < tuning_.radius + radius - 0.1f) return true;
        if (f > 0 && s.grounded) return false;
    }
    return false;
}

// A jump is planned up to this many frames ahead: far enough to clear a pit that comes into
// view just as he steps down from a block.
constexpr int kLatestJump = 70;

Move LevelPlanner::decide(const SoldierModel& soldier, int wanted,
                          const std::vector<SeenShot>& shots) const {
    if (!soldier.grounded) return Move{wanted, false};
    std::vector<int> directions{wanted};
    for (int d : {0, -wanted, 1, -1})
        if (std::find(directions.begin(), directions.end(), d) == directions.end())
            directions.push_back(d);
    for (int direction : directions) {
        if (margin_of(soldier, direction, -1, shots) > 0.0f) return Move{direction, false};
        // Jump at the moment that leaves the widest margin; the earliest of equals.
        int best = -1;
        float best_margin = 0.0f;
        for (int k = 0; k <= kLatestJump; ++k) {
            const float m = margin_of(soldier, direction, k, shots);
            if (m > best_margin + 1e-4f) {
                best_margin = m;
                best = k;
            }
        }
        if (best == 0) return Move{direction, true};
        if (best > 0) return Move{direction, false};
    }
    return Move{0, true};
}

// ---------------------------------------------------------------------------------------------
// Counting what happened

namespace {
// Reads each frame's events after the collision step: spawned player shots and removed enemies.
class EventCounter : public System {
  public:
    explicit EventCounter(Autoplay& autoplay) : autoplay_(autoplay) {}
    void after_updates(Engine& engine) override { autoplay_.count_frame_events(engine); }

  private:
    Autoplay& autoplay_;
};
}  // namespace

void Autoplay::attach(Engine& engine) {
    // Without a trace nobody else clears the events: then the autoplay keeps them and lets
    // each frame's go once counted.
    owns_events_ = !engine.events().enabled();
    engine.events().set_enabled(true);
    engine.add_system(std::make_unique<EventCounter>(*this));
}

void Autoplay::count_frame_events(Engine& engine) {
    if (counted_generation_ != engine.scene_generation()) {
        counted_generation_ = engine.scene_generation();
        enemy_ids_.clear();
    }
    for (const std::string& text : engine.events().frame_events()) {
        const bool spawn = text.find("\"type\":\"spawn\"") != std::string::npos;
        const bool remove = text.find("\"type\":\"remove\"") != std::string::npos;
        if (!spawn && !remove) continue;
        const nlohmann::json e = nlohmann::json::parse(text);
        const ObjectId id = e.at("id").get<ObjectId>();
        if (spawn && is_player_shot(e.at("name").get<std::string>())) ++shots_fired_;
        if (remove && enemy_ids_.erase(id)) ++enemies_down_;
    }
    for (const Object* o : engine.objects())
        if (is_enemy(o->name())) enemy_ids_.insert(o->id());
    if (owns_events_) engine.events().clear();
}

// ---------------------------------------------------------------------------------------------
// Playing

void Autoplay::say(const std::string& line) { out_ << "autoplay: " << line << '\n'; }

void Autoplay::enter_scene(Engine& engine) {
    previous_scene_ = scene_;
    scene_ = engine.scene_index();
    generation_ = engine.scene_generation();
    frames_in_scene_ = 0;
    menu_presses_ = 0;
    last_shot_positions_.clear();
    jump_held_ = stick_held_ = fire_held_ = false;
    boss_seen_ = false;
    boss_gone_frames_ = 0;
    starting_over_ = false;

    const auto gano = [&] {
        const ClassFieldRegistry* fields = engine.class_fields();
        const ClassFieldRegistry::Entry* e = fields ? fields->find("girasoldier.gano") : nullptr;
        return e && std::get<bool>(ClassFieldRegistry::read(*e));
    };
    const bool came_from_level = previous_scene_ >= 0 && previous_scene_ != 0 &&
                                 previous_scene_ != game::scenes::kLevelMenu &&
                                 previous_scene_ != kGameOverScene;
    std::string line = "scene " + std::to_string(scene_) + " \"" + engine.scene_title() + "\"";
    if (came_from_level && scene_ == kGameOverScene && gano()) result_ = "won";
    if (came_from_level && scene_ != kGameOverScene) {
        result_ = "lost";
        line += ": lost in scene " + std::to_string(previous_scene_) +
                " at x = " + fixed(last_soldier_x_, 1);
    }
    if (is_level(engine)) {
        ++attempts_;
        line += ": attempt " + std::to_string(attempts_);
    }
    say(line);
}

void Autoplay::before_input(Engine& engine, headless::ControlDriver& controls, std::uint64_t) {
    if (finished_) return;
    if (engine.scene_generation() != generation_) enter_scene(engine);
    ++frames_in_scene_;
    if (is_level(engine))
        play_level(engine, controls);
    else
        play_menu(engine, controls);
}

void Autoplay::play_menu(Engine& engine, headless::ControlDriver& controls) {
    // Press once in a while, giving each press a moment to take effect.
    if (frames_in_scene_ < kMenuPause || (frames_in_scene_ - kMenuPause) % kMenuPause != 0) return;
    const bool gave_up = attempts_ >= kMaxAttempts && scene_ != kGameOverScene;
    const bool stuck = menu_presses_ >= 3;  // "Jugar" leads nowhere (a level without a scene)
    const bool done = scene_ == kGameOverScene || gave_up || stuck;
    if (done && !summary_printed_) {
        if (gave_up) say("giving up after " + std::to_string(attempts_) + " attempts");
        if (stuck && !gave_up && scene_ != kGameOverScene) say("\"Jugar\" leads nowhere here");
        print_summary(engine);
    }
    const std::string caption = done ? "Salir" : "Jugar";
    if (controls.click(engine, caption).empty()) {
        ++menu_presses_;
    } else if (frames_in_scene_ >= 10 * kMenuPause) {
        say("no \"" + caption + "\" to press in scene " + std::to_string(scene_) + "; stopping");
        print_summary(engine);
        finished_ = true;
    }
}

void Autoplay::print_summary(const Engine& engine) {
    if (summary_printed_) return;
    summary_printed_ = true;
    say("result: " + result_ + "; game time " + fixed(engine.time(), 1) + " s; shots fired " +
        std::to_string(shots_fired_) + "; enemies down " + std::to_string(enemies_down_));
}

namespace {

// The ground and the walls as drawn.
Terrain read_terrain(const Engine& engine) {
    Terrain terrain;
    for (const Object* o : engine.objects()) {
        const bool is_ground = o->name() == names::kGround;
        const bool is_wall = std::any_of(std::begin(names::kWalls), std::end(names::kWalls),
                                         [&](const char* w) { return o->name() == w; });
        const auto* look = o->get_component<Visual>();
        if (!look || !(is_ground || is_wall)) continue;
        const Vec3 c = o->world_position() + look->offset;
        const Vec3 half = look->size * o->world_scale() * 0.5f;
        if (is_ground)
            terrain.ground.push_back(GroundPiece{c.x - half.x, c.x + half.x, c.y + half.y});
        else
            terrain.walls.push_back(Wall{c.x - half.x, c.x + half.x});
    }
    terrain.ground = merged(std::move(terrain.ground));
    return terrain;
}

// The weapon-0 pickup to make for: a level may hold more than one. The nearest ahead of x,
// or else the nearest behind it that the trailing barrier has not shut off.
const Object* nearest_weapon0(const Engine& engine, float x) {
    const Object* barrier = engine.find_object(names::kWalls[0]);
    const float cut = barrier ? barrier->world_position().x + 1.0f : -1e9f;
    const Object* ahead = nullptr;
    const Object* behind = nullptr;
    for (const Object* o : engine.objects()) {
        if (o->name() != names::kWeapon0Pickup) continue;
        const float px = o->world_position().x;
        if (px >= x) {
            if (!ahead || px < ahead->world_position().x) ahead = o;
        } else if (px > cut && (!behind || px > behind->world_position().x)) {
            behind = o;
        }
    }
    return ahead ? ahead : behind;
}

// Where he wants to go: on to the right, holding his ground near an enemy and facing it; back
// to an enemy left behind once nothing is ahead; to weapon 0 when the boss needs it.
int wanted_direction(const Engine& engine, const Object& soldier) {
    const float at = soldier.world_position().x;
    const Object* weapon0 = engine.find_object(names::kWeapon0Model);
    const Object* pickup0 = nearest_weapon0(engine, at);
    if (engine.find_object(names::kBoss) && pickup0 && weapon0 && !weapon0->active_self())
        return pickup0->world_position().x > at ? 1 : -1;
    const Object* barrier = engine.find_object(names::kWalls[0]);
    const Object* nearest = nullptr;
    bool any_ahead = false;
    for (const Object* o : engine.objects()) {
        if (!is_enemy(o->name())) continue;
        const float x = o->world_position().x;
        // His shots stop at the barrier: what stands behind it is out of reach.
        if (barrier && x < barrier->world_position().x) continue;
        any_ahead = any_ahead || x > at;
        if (!nearest || std::fabs(x - at) < std::fabs(nearest->world_position().x - at))
            nearest = o;
    }
    if (!nearest) return 1;
    const float dx = nearest->world_position().x - at;
    const int side = dx < 0.0f ? -1 : 1;
    const int facing = soldier.forward().x < 0.0f ? -1 : 1;
    if (std::fabs(dx) < kHoldDistance) return side == facing ? 0 : side;  // turn to face it
    return dx < 0.0f && !any_ahead ? -1 : 1;
}

}  // namespace

std::vector<SeenShot> Autoplay::track_shots(const Engine& engine, float dt) {
    // Each shot's speed is how far it moved since the previous frame.
    std::vector<SeenShot> shots;
    std::map<ObjectId, Vec3> positions;
    for (const Object* o : engine.objects()) {
        if (!is_enemy_shot(o->name())) continue;
        const Vec3 p = o->world_position();
        positions[o->id()] = p;
        auto seen = last_shot_positions_.find(o->id());
        if (seen == last_shot_positions_.end() || dt <= 0.0f) continue;
        SeenShot s;
        s.position = p;
        s.velocity = (p - seen->second) / dt;
        if (const auto* look = o->get_component<Visual>())
            s.radius = std::max(s.radius, 0.5f * look->size.x * o->world_scale().x);
        shots.push_back(s);
    }
    last_shot_positions_ = std::move(positions);
    return shots;
}

void Autoplay::play_level(Engine& engine, headless::ControlDriver& controls) {
    const Object& soldier = *engine.find_object(names::kSoldier);
    const Vec3 at = soldier.world_position();
    last_soldier_x_ = at.x;
    const LevelPlanner planner(read_terrain(engine), engine.frame_seconds());
    const auto& ground = planner.terrain().ground;
    const std::vector<SeenShot> shots = track_shots(engine, engine.frame_seconds());

    SoldierModel model;
    model.x = at.x;
    model.y = at.y;
    const GroundPiece* under = ground_under(ground, at.x);
    // The mover keeps a thin skin of air under his feet.
    model.grounded = under && at.y <= under->top + 0.05f && at.y >= under->top - 0.3f;

    const int wanted = wanted_direction(engine, soldier);
    Move move = planner.decide(model, wanted, shots);

    // Only weapon 0 brings the boss down; another one takes him away without a win, and with
    // him the level. When that has happened, or weapon 0 is nowhere to be had, a fall into a
    // pit starts the level over.
    const Object* boss = engine.find_object(names::kBoss);
    const Object* weapon0 = engine.find_object(names::kWeapon0Model);
    const Object* pickup0 = nearest_weapon0(engine, at.x);
    const bool carries_weapon0 = weapon0 && weapon0->active_self();
    if (boss) boss_seen_ = true;
    boss_gone_frames_ = boss_seen_ && !boss ? boss_gone_frames_ + 1 : 0;
    const bool lost_cause = boss_gone_frames_ >= 120 || (boss && !carries_weapon0 && !pickup0);
    if (lost_cause) {
        if (!starting_over_) say("the boss cannot be won here any more: starting the level over");
        starting_over_ = true;
        if (const GroundPiece* here = ground_under(ground, at.x)) {
            // The barrier trails behind him: a pit ahead, if any, is the one within reach.
            const bool pit_ahead =
                std::any_of(ground.begin(), ground.end(),
                            [&](const GroundPiece& g) { return g.left > here->right; });
            move = Move{pit_ahead ? 1 : -1, false};
        }
    }

    // Pickups are taken with a jump. Any is worth one while weapon 0 still lies ahead to be
    // taken back for the boss; weapon 0 itself whenever he lacks it.
    if (!lost_cause && !move.jump && move.direction == wanted && model.grounded) {
        const std::vector<Object*> objects = engine.objects();
        const auto weapon0_after = [&](float x) {
            return std::any_of(objects.begin(), objects.end(), [&](const Object* o) {
                return o->name() == names::kWeapon0Pickup && o->world_position().x > x;
            });
        };
        for (const char* name : names::kPickups) {
            const Object* p =
                name == std::string(names::kWeapon0Pickup) ? pickup0 : engine.find_object(name);
            if (!p) continue;
            const bool worth =
                p == pickup0 ? !carries_weapon0 : weapon0_after(p->world_position().x);
            if (worth && planner.jump_reaches(model, move.direction, p->world_position(), 0.35f) &&
                planner.margin_of(model, move.direction, 0, shots) > 0.0f) {
                move.jump = true;
                break;
            }
        }
    }

    // A target standing above his line of fire (on a post, up a stand) is shot jumping.
    if (!lost_cause && !move.jump && model.grounded) {
        const float line = at.y + kMuzzleHeight + kShotRadius;
        for (const Object* o : engine.objects()) {
            const auto* look = o->get_component<Visual>();
            if (!look || !is_enemy(o->name())) continue;
            const Vec3 p = o->world_position();
            const float bottom = p.y + look->offset.y - 0.5f * look->size.y * o->world_scale().y;
            const bool close = std::fabs(p.x - at.x) < kHoldDistance + 1.0f;
            const bool ahead = (p.x - at.x) * soldier.forward().x > 0.0f;
            if (close && ahead && bottom > line &&
                planner.margin_of(model, move.direction, 0, shots) > 0.0f) {
                move.jump = true;
                break;
            }
        }
    }

    // Fire all the time, except with another weapon than 0 near the boss.
    const bool fire =
        !(boss && !carries_weapon0 && std::fabs(boss->world_position().x - at.x) < kBossRange);
    if (fire != fire_held_ && controls.hold_button(engine, kFire, fire).empty()) fire_held_ = fire;
    if (move.direction != 0) {
        controls.hold_stick(engine, kStick, static_cast<float>(move.direction), 0.0f);
        stick_held_ = true;
    } else if (stick_held_) {
        controls.release_stick(engine, kStick);
        stick_held_ = false;
    }
    // A jump is a tap: held for one frame, so that landing does not jump again.
    if (jump_held_) {
        controls.hold_button(engine, kJump, false);
        jump_held_ = false;
    } else if (move.jump) {
        jump_held_ = controls.hold_button(engine, kJump, true).empty();
    }
}

}  // namespace app

/*
 * Generates a level as scene text, opens it in an engine put together by hand and feeds in the
 * enemies a few per frame. The text holds one template per enemy class and a single placed object,
 * the soldier; the enemies are spawned later from those templates. Class-wide state is restored
 * first, the activity flags are raised once the scene is open, and only then do frames run. Two
 * systems around the collision world share one clock, which the returned level owns. The remaining
 * functions read counts and memory figures.
 */
#include "bench/scale_level.hpp"

#include <malloc.h>
#include <sys/resource.h>

#include <nlohmann/json.hpp>

#include "game/registry.hpp"
#include "platform/core/pool.hpp"
#include "platform/physics/physics.hpp"
#include "platform/setup/game.hpp"
#include "platform/setup/setup.hpp"
#include "platform/touch/touch_controls.hpp"

namespace bench {
using nlohmann::json;

namespace {

// Classes in neither this set nor is_cannon form a third group: "enemy2", for one, gets the
// cannons' shot and no Animator, but the infantry's box size and figure.
bool is_infantry(const std::string& c) {
    return c == "enemy1" || c == "enemy3" || c == "enemy4" || c == "enemy5" || c == "enemy6" ||
           c == "enemy7";
}
bool is_cannon(const std::string& c) { return c == "cañon" || c == "cañon2" || c == "canon3"; }

json enemy_template(const std::string& cls) {
    // Placed facing -x, as every enemy of the shipped levels; the soldier is on their right.
    json t = {{"name", "E_" + cls}, {"rotation", {0, -90, 0}}};
    json components = json::array();
    components.push_back({{"type", cls},
                          {"spoder", is_infantry(cls) ? "InfernoRocket" : "PhotonShotMobile"},
                          {"bala", "bala"}});
    if (is_infantry(cls))
        components.push_back({{"type", "Animator"}, {"parameters", {"corre", "dispara"}}});
    components.push_back(
        {{"type", is_cannon(cls) ? "colisionenemy3" : "colisionenemy"}, {"sexplo", "Explosion"}});
    const json size = is_cannon(cls) ? json{1.4, 1.8, 1.4} : json{0.8, 2.0, 0.8};
    // Half the height as the centre puts the box's base at the object's origin: a height of 2.0
    // gives a centre of 1.0 and a span from 0 to 2.
    components.push_back({{"type", "Collider"},
                          {"shape", "box"},
                          {"size", size},
                          {"center", {0, size[1].get<float>() / 2, 0}},
                          {"layer", "enemy"}});
    components.push_back({{"type", "Visual"},
                          {"shape", is_cannon(cls) ? "box" : "figure"},
                          {"size", size},
                          {"color", {0.6, 0.25, 0.2}}});
    // This stores a copy, so components have to be pushed before it.
    t["components"] = components;
    if (is_cannon(cls)) {
        // The barrel turns towards a mark 30 units on the soldier's side; the muzzle sits at
        // the barrel's end, facing back along it.
        t["children"] = {{{"id", "mira"}, {"name", "mira"}, {"position", {0, 0.3, -30}}},
                         {{"name", "tubo"},
                          {"position", {0, 0.3, 0}},
                          {"components",
                           {{{"type", "armaenemygira"}, {"objetivo", "mira"}, {"velocidad", 2.0}}}},
                          {"children",
                           {{{"id", "bala"},
                             {"name", "bala"},
                             {"position", {0, 0, -1.2}},
                             {"rotation", {0, 180, 0}}}}}}};
    } else {
        t["children"] = {{{"id", "bala"}, {"name", "bala"}, {"position", {0, 0.3, 0.7}}}};
    }
    return t;
}

class ClockStart : public platform::System {
  public:
    explicit ClockStart(CollisionClock& clock) : clock_(clock) {}
    void after_updates(platform::Engine&) override {
        clock_.started = std::chrono::steady_clock::now();
    }

  private:
    CollisionClock& clock_;
};

// Adds up the time since ClockStart's last stamp. Nothing here resets the totals, so they include
// the spawn and warm-up frames; to time later frames alone, take the difference between two
// readings.
class ClockStop : public platform::System {
  public:
    explicit ClockStop(CollisionClock& clock) : clock_(clock) {}
    void after_updates(platform::Engine&) override {
        clock_.seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - clock_.started)
                .count();
        ++clock_.steps;
    }

  private:
    CollisionClock& clock_;
};

}  // namespace

std::string scale_scene_text() {
    json templates = json::array();
    for (const char* cls : kEnemyClasses) templates.push_back(enemy_template(cls));
    json soldier = {{"name", "Soldado"},
                    {"position", {0, 0, 0}},
                    {"rotation", {0, 90, 0}},
                    {"components",
                     {{{"type", "Collider"},
                       {"shape", "capsule"},
                       {"radius", 0.4},
                       {"height", 1.8},
                       {"center", {0, 0.9, 0}},
                       {"layer", "player"}},
                      {{"type", "colisionplayer"}, {"sexplo2", "Explosion"}}}}};
    json scene = {{"title", "Escala"}, {"templates", templates}, {"objects", {soldier}}};
    return scene.dump();
}

std::filesystem::path assets_dir() { return TRINCHERA_ASSETS; }

ScaleLevel make_scale_level(const std::filesystem::path& assets, std::size_t enemies, int warmup) {
    const platform::Game& game = game::trinchera();
    // These values are shared by every engine in the process, so without this a level would start
    // with what the previous one left behind. It also has to precede the raising of the flags
    // below, or it would undo them.
    game.restore_class_wide_state();
    platform::EngineConfig config;
    config.assets_dir = assets;
    config.class_fields = &game.class_fields();
    ScaleLevel level;
    // As create_engine builds it, with the clock around the collision world.
    auto clock = std::make_unique<CollisionClock>();
    level.engine = std::make_unique<platform::Engine>(game::every_component_type(), config);
    platform::Engine& e = *level.engine;
    platform::install_touch_system(e);
    e.add_system(std::make_unique<ClockStart>(*clock));
    platform::install_physics_system(e);
    e.add_system(std::make_unique<ClockStop>(*clock));
    // Only the pointer moves: the clock stays at its heap address, so the references held by the
    // two systems remain valid, also when the level is returned.
    level.collision_clock = std::move(clock);
    e.open_scene_blueprint(
        platform::parse_scene_text(scale_scene_text(), "scale level", e.load_context()), -1);
    // Every class awake, and the soldier where he stands: nobody else writes these here.
    for (const auto& entry : game.class_fields().entries()) {
        const std::string& name = entry.name;
        // The suffix has 7 characters; the size test keeps the subtraction from wrapping on
        // shorter names. Every field that matches must be stored as a bool.
        if (name.size() > 7 && name.compare(name.size() - 7, 7, ".activa") == 0)
            *std::get<bool*>(entry.storage) = true;
    }
    const std::size_t classes = std::size(kEnemyClasses);
    std::size_t spawned = 0;
    for (int f = 1; f <= kSpawnFrames; ++f) {
        // The quota is cumulative and multiplies before dividing, so no enemy is lost to rounding:
        // 1000 enemies give 8, 16 and 25 after frames 1, 2 and 3, and exactly 1000 after frame
        // 120. Dividing first would stop at 960. With fewer than 120 enemies, some frames spawn
        // none.
        for (const std::size_t until = enemies * static_cast<std::size_t>(f) / kSpawnFrames;
             spawned < until; ++spawned) {
            // The name must match the one enemy_template gives. With 18 classes, enemy 18 is an
            // "enemy1" again, at x = -31 - 18 = -49.
            const std::string name = std::string("E_") + kEnemyClasses[spawned % classes];
            e.spawn(*e.find_template(name),
                    {kFirstX - kSpacing * static_cast<float>(spawned), 0.0f, 0.0f});
        }
        platform::run_logic_frame(e);
    }
    level.enemies = enemies;
    for (int f = 0; f < warmup; ++f) platform::run_logic_frame(e);
    return level;
}

LevelCounts count(const platform::Engine& engine) {
    LevelCounts c;
    const auto objects = engine.objects();
    c.objects = objects.size();
    for (const platform::Object* o : objects)
        if (o->get_component<platform::ProjectileEffect>()) ++c.shots;
    // Without a collision world the collider count stays 0.
    if (const auto* world = engine.system<platform::CollisionWorld>())
        c.colliders = world->collider_count();
    return c;
}

// What the program holds from the allocator: the arena's blocks in use and the large blocks
// it maps on their own (the big arrays of a large level), and the regions the objects' and
// components' pool maps itself.
std::size_t heap_bytes() {
    const std::size_t pool_mapped = platform::pool::held().mapped;
#ifdef __EMSCRIPTEN__
    const struct mallinfo info = mallinfo();
    return static_cast<std::size_t>(info.uordblks) + pool_mapped;
#else
    const struct mallinfo2 info = mallinfo2();
    // In glibc uordblks leaves out the blocks mapped on their own, which hblkhd holds, so both are
    // added. The fields of mallinfo2 are size_t, where those of mallinfo are int and would
    // overflow on large heaps.
    return info.uordblks + info.hblkhd + pool_mapped;
#endif
}

std::size_t peak_rss_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so a small
    // level measured after a large one still shows the large one's peak.
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

}  // namespace bench

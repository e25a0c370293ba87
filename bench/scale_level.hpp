#pragma once
// The scale workload: a generated level in which N enemies of every family, all awake, stand
// in a line to the soldier's left and fire at him, with their shots in flight. The same level
// is written for the Godot peer in bench/godot/.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.hpp"

namespace bench {

// The enemy classes in the order they take turns along the line: the six infantry, the nine
// variants and the three cannons (each cannon's barrel turns with the rotating weapon).
inline constexpr const char* kEnemyClasses[] = {
    "enemy1",  "enemy3",  "enemy4",  "enemy5",  "enemy6",  "enemy7",
    "enemy2",  "enemy10", "Denemy2", "Denemy3", "Denemy4", "Denemy5",
    "Denemy6", "Denemy7", "Denemy8", "cañon",   "cañon2",  "canon3"};

// Geometry of the line: the nearest enemy stands `kFirstX` from the soldier (beyond every
// walk distance, so all of them walk towards him at first), the next `kSpacing` further.
inline constexpr float kFirstX = -31.0f;
inline constexpr float kSpacing = 1.0f;
// The enemies arrive over the first kSpawnFrames frames, so that their shots do not all leave
// in the same frame. Then kWarmupFrames more run before measuring: longer than the longest
// shot lifetime (5 s), so that the number of shots in flight has settled.
inline constexpr int kSpawnFrames = 120;
inline constexpr int kWarmupFrames = 330;

// The level's scene text: the soldier (a capsule on the player layer with his collision
// handler), and one template per enemy class, built as the shipped levels build enemies.
std::string scale_scene_text();

// Time spent in the collision step of the frames run, measured by two engine systems that
// stand right before and right after the collision world.
struct CollisionClock {
    double seconds = 0.0;
    std::uint64_t steps = 0;
    std::chrono::steady_clock::time_point started;  // of the step under way
};

struct ScaleLevel {
    std::unique_ptr<platform::Engine> engine;
    std::size_t enemies = 0;
    std::unique_ptr<CollisionClock> collision_clock;
};

// A fresh engine over `assets` with the level open, every enemy class awake and N enemies
// spawned over kSpawnFrames frames, then `warmup` frames run. The engine is the one the game makes
// (touch routing, then the collision world), with the collision clock around the collision world.
ScaleLevel make_scale_level(const std::filesystem::path& assets, std::size_t enemies,
                            int warmup = kWarmupFrames);

// Counts of what is in the level now.
struct LevelCounts {
    std::size_t objects = 0;
    std::size_t shots = 0;
    std::size_t colliders = 0;
};
LevelCounts count(const platform::Engine& engine);

// The assets folder of the source tree.
std::filesystem::path assets_dir();

// Bytes the heap holds now: glibc's count of allocated bytes, mapped blocks included.
std::size_t heap_bytes();
// Peak resident memory of this process so far, in bytes.
std::size_t peak_rss_bytes();

}  // namespace bench

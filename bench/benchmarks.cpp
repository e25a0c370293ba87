// The benchmarks: level 1's frame, the scale workload, the collision step against a
// brute-force reference, and scene loads.
#include "bench/benchmarks.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "bench/level1.hpp"
#include "bench/scale_level.hpp"
#include "game/registry.hpp"
#include "platform/physics/physics.hpp"
#include "platform/setup/game.hpp"
#include "platform/setup/setup.hpp"

namespace bench {
namespace {

using benchmark::Counter;

// One scale level at a time stays built: building the largest takes seconds.
ScaleLevel& level_of(std::size_t enemies) {
    // Lives across calls, so repeated runs at one size share a level that keeps advancing from
    // where the last run left it. The returned reference holds only until a call with another
    // count.
    static std::optional<ScaleLevel> level;
    if (!level || level->enemies != enemies) {
        // Frees the old level before the new one is built, so that two large levels are never in
        // memory together.
        level.reset();
        level = make_scale_level(assets_dir(), enemies);
    }
    return *level;
}

// Called after the timed loop: the counts describe the level as the last frame left it, and
// counting costs no measured time.
void set_counts(benchmark::State& state, const platform::Engine& engine) {
    const LevelCounts c = count(engine);
    state.counters["objects"] = static_cast<double>(c.objects);
    state.counters["shots"] = static_cast<double>(c.shots);
    state.counters["colliders"] = static_cast<double>(c.colliders);
}

void level1_frame(benchmark::State& state) {
    const Level1Recording& recording = level1_recording(assets_dir());
    Level1Run run;
    for (auto _ : state) {
        run = replay_level1(assets_dir(), recording);
        // One iteration replays the whole recording but reports the mean of its level frames:
        // 3,000 frames in 6 s are reported as 2 ms. A run with no level frame reports 0 rather
        // than dividing by zero.
        state.SetIterationTime(
            run.level_frames ? run.level_seconds / static_cast<double>(run.level_frames) : 0.0);
    }
    // The counters come from the last replay alone, not from a mean over the iterations.
    state.counters["level_frames"] = static_cast<double>(run.level_frames);
    state.counters["run_frames"] = static_cast<double>(run.frames);
    state.counters["peak_objects"] = static_cast<double>(run.peak_objects);
    const double per_frame =
        run.level_frames ? run.level_seconds / static_cast<double>(run.level_frames) : 0.0;
    // A frame of 1 ms gives 100 * 0.001 * 60 = 6 per cent.
    state.counters["share_of_16.67ms_%"] = 100.0 * per_frame / (1.0 / 60.0);
}

void scale_frame(benchmark::State& state) {
    const auto enemies = static_cast<std::size_t>(state.range(0));
    platform::Engine& engine = *level_of(enemies).engine;
    for (auto _ : state) platform::run_logic_frame(engine);
    // The rate is enemies times iterations over the time, and the inversion turns it into seconds
    // per enemy and frame: 1,000 enemies at 2 ms a frame give 2 microseconds.
    state.counters["per_enemy"] = Counter(static_cast<double>(enemies),
                                          Counter::kIsIterationInvariantRate | Counter::kInvert);
    set_counts(state, engine);
}

void collision_step(benchmark::State& state) {
    const auto enemies = static_cast<std::size_t>(state.range(0));
    ScaleLevel& level = level_of(enemies);
    CollisionClock& clock = *level.collision_clock;
    for (auto _ : state) {
        // The clock is a running sum, so the difference across one frame is that frame's collision
        // time. The rest of the frame still runs, but stays out of the figure because the
        // benchmark is registered with manual time.
        const double before = clock.seconds;
        platform::run_logic_frame(*level.engine);
        state.SetIterationTime(clock.seconds - before);
    }
    set_counts(state, *level.engine);
}

// The reference: every pair of colliders, layer test, bounds test, exact test. Kept here only.
void collision_brute_force(benchmark::State& state) {
    const auto enemies = static_cast<std::size_t>(state.range(0));
    ScaleLevel& level = level_of(enemies);
    // No logic frame runs here, so every iteration tests the same standing level and its contacts
    // can be compared with those the world already holds.
    const platform::Engine& engine = *level.engine;
    const auto& world = *engine.system<platform::CollisionWorld>();
    // Shape and bounds are worked out once per collider; doing it inside the pair loop would
    // repeat the work for every partner.
    struct Entry {
        const platform::Object* object;
        int layer;
        platform::collision::Shape shape;
        platform::collision::Aabb bounds;
    };
    std::vector<Entry> entries;
    std::size_t pairs = 0, missed = 0;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later iterations gather the colliders without
        // growing it again.
        entries.clear();
        for (const platform::Object* o : engine.objects())
            for (const auto& c : o->components())
                if (const auto* collider = dynamic_cast<const platform::Collider*>(c.get())) {
                    const auto shape = collider->world_shape();
                    entries.push_back({o, collider->layer_index(), shape, shape.bounds()});
                }
        pairs = 0;
        missed = 0;
        const auto& layers = world.layers();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& a = entries[i];
            // Starting at i + 1 visits each unordered pair once and never pairs a collider with
            // itself: 4 colliders make 6 pairs.
            for (std::size_t j = i + 1; j < entries.size(); ++j) {
                const Entry& b = entries[j];
                if (a.object == b.object || !layers.touch(a.layer, b.layer)) continue;
                // The comparisons are strict, so bounds that just meet go on to the exact test: 0
                // to 1 against 1 to 2 is not rejected on x.
                if (a.bounds.hi.x < b.bounds.lo.x || b.bounds.hi.x < a.bounds.lo.x ||
                    !a.bounds.overlaps_yz(b.bounds))
                    continue;
                if (!platform::collision::touching(a.shape, b.shape)) continue;
                ++pairs;
                // Pairs are counted by collider but the world is asked by object, so two objects
                // touching through two collider pairs count twice in both figures if the world
                // lacks their contact.
                if (!world.in_contact(*a.object, *b.object)) ++missed;
            }
        }
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["colliders"] = static_cast<double>(entries.size());
    state.counters["touching_pairs"] = static_cast<double>(pairs);
    state.counters["not_in_world"] = static_cast<double>(missed);
}

// The floor a frame of N enemies cannot go below on this machine: one pass that reads and
// writes kFloorBytesPerEnemy bytes per enemy, front to back, and does nothing else. The scale
// frame over this floor is a figure that the machine's cache and memory change far less than
// the frame's own time.
void streaming_floor(benchmark::State& state) {
    const auto enemies = static_cast<std::size_t>(state.range(0));
    // At 2,048 bytes an enemy takes 256 words, so 1,000 enemies make 256,000. Filling them with 1
    // writes the memory once before the timing starts.
    std::vector<std::uint64_t> bytes(enemies * kFloorBytesPerEnemy / sizeof(std::uint64_t), 1);
    for (auto _ : state) {
        for (std::uint64_t& word : bytes) word += 1;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(bytes.data());
    state.counters["bytes_per_enemy"] = static_cast<double>(kFloorBytesPerEnemy);
}

void scene_load(benchmark::State& state, int index) {
    platform::EngineConfig config;
    config.assets_dir = assets_dir();
    // The engine is started outside the loop, so its start-up is not timed. From the second
    // iteration on, the scene is opened over itself.
    auto engine = platform::start_game(game::trinchera(), game::every_component_type(), config);
    for (auto _ : state) engine->open_scene(index);
    state.counters["objects"] = static_cast<double>(engine->objects().size());
}

}  // namespace

void register_benchmarks() {
    // Manual time makes the library use what SetIterationTime was given. The count is fixed at 3
    // because each iteration reports one mean frame yet replays the whole level; a count chosen
    // from the reported time would be far too high.
    benchmark::RegisterBenchmark("Level1Frame", level1_frame)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(3);
    auto* scale =
        benchmark::RegisterBenchmark("ScaleFrame", scale_frame)->Unit(benchmark::kMillisecond);
    auto* step = benchmark::RegisterBenchmark("CollisionStep", collision_step)
                     ->UseManualTime()
                     ->Unit(benchmark::kMillisecond);
    // The argument arrives as state.range(0) and also follows the slash in the benchmark's name,
    // where the figures reporter reads it to fit the growth exponent.
    for (const long n : kScaleSizes) {
        scale->Arg(n);
        step->Arg(n);
    }
    auto* brute = benchmark::RegisterBenchmark("CollisionBruteForce", collision_brute_force)
                      ->Unit(benchmark::kMillisecond);
    for (const long n : kScaleSizes)
        if (n <= kBruteForceLargest) brute->Arg(n);

    auto* floor = benchmark::RegisterBenchmark("StreamingFloor", streaming_floor)
                      ->Unit(benchmark::kMillisecond);
    for (const long n : kScaleSizes) floor->Arg(n);

    // Directory order is unspecified; the map sorts by number, so scene 10 comes after scene 2,
    // which sorting by name would not ensure.
    std::map<int, std::string> scenes;
    for (const auto& entry : std::filesystem::directory_iterator(assets_dir() / "scenes")) {
        const std::string name = entry.path().stem().string();
        // The digit test also guards std::stoi, which throws on a name that does not begin with a
        // number. It reads only the leading digits, and that number is the index given to
        // open_scene.
        if (entry.path().extension() == ".json" && !name.empty() &&
            std::isdigit(static_cast<unsigned char>(name[0])))
            scenes[std::stoi(name)] = name;
    }
    for (const auto& [index, name] : scenes)
        benchmark::RegisterBenchmark(("SceneLoad/" + name).c_str(), scene_load, index)
            ->Unit(benchmark::kMicrosecond);
}

}  // namespace bench

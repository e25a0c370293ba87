#include "bench/workload.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/level1.hpp"
#include "bench/scale_level.hpp"
#include "platform/core/state_hash.hpp"
#include "platform/setup/game.hpp"

namespace bench {
namespace {

// The scale level's workloads: enemies, and frames per repetition (about a second natively).
struct ScaleWorkload {
    const char* name;
    std::size_t enemies;
    int frames;
};
constexpr ScaleWorkload kScaleWorkloads[] = {{"scale/1000", 1000, 600},
                                             {"scale/10000", 10000, 120}};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void report(const char* name, std::uint64_t frames, const std::vector<double>& ms,
            const std::string& hash) {
    std::printf(
        "workload name=%s frames=%llu repetitions=%zu ms_per_frame=%.6g min=%.6g max=%.6g "
        "hash=%s\n",
        name, static_cast<unsigned long long>(frames), ms.size(), median(ms),
        *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
        hash.c_str());
    std::fflush(stdout);
}

}  // namespace

int workload_main(int argc, char** argv) {
    int repetitions = 5;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            repetitions = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--workload") != 0) {
            std::fprintf(stderr,
                         "workload: unknown argument \"%s\" (--repetitions R, --only NAME)\n",
                         argv[i]);
            return 2;
        }
    }
    if (repetitions < 1 || repetitions > 1000) {
        std::fprintf(stderr, "workload: --repetitions must be from 1 to 1000\n");
        return 2;
    }
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };

    if (wanted("level1")) {
        const Level1Recording& recording = level1_recording(assets_dir());
        std::vector<double> ms;
        std::string hash;
        std::uint64_t frames = 0;
        for (int r = 0; r < repetitions; ++r) {
            const Level1Run run = replay_level1(assets_dir(), recording);
            ms.push_back(run.level_frames
                             ? 1000.0 * run.level_seconds / static_cast<double>(run.level_frames)
                             : 0.0);
            // Every replay plays the same game: a different hash would be a fault of its own.
            if (r > 0 && run.final_hash != hash) {
                std::fprintf(stderr,
                             "workload: level 1 replays ended with different state hashes\n");
                return 1;
            }
            hash = run.final_hash;
            frames = run.level_frames;
        }
        report("level1", frames, ms, hash);
    }
    for (const ScaleWorkload& w : kScaleWorkloads) {
        if (!wanted(w.name)) continue;
        ScaleLevel level = make_scale_level(assets_dir(), w.enemies);
        std::vector<double> ms;
        using clock = std::chrono::steady_clock;
        for (int r = 0; r < repetitions; ++r) {
            const auto start = clock::now();
            for (int f = 0; f < w.frames; ++f) platform::run_logic_frame(*level.engine);
            ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count() /
                         w.frames);
        }
        report(w.name,
               static_cast<std::uint64_t>(w.frames) * static_cast<std::uint64_t>(repetitions), ms,
               platform::to_hex(platform::state_hash(*level.engine)));
    }
    return 0;
}

}  // namespace bench

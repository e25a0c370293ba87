#include "bench/workload.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/level1.hpp"
#include "bench/scale_level.hpp"
#include "platform/core/state_hash.hpp"
#include "platform/setup/game.hpp"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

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

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Plays untimed repetitions, each by `play`, until `seconds` have passed (at least one), and
// says how many it played. WebAssembly engines first run a quickly made translation and make
// the fast one of each function only once it has run a while, in the background: a phone plays
// for minutes, so the figure wanted is the one after that, and the native side is warmed the
// same way so that both are measured alike.
template <typename Play>
int warm_up(double seconds, Play play) {
    const auto start = Clock::now();
    int played = 0;
    do {
        play();
        ++played;
    } while (seconds_since(start) < seconds);
    return played;
}

void report(const char* name, std::uint64_t frames, int warm_ups, const std::vector<double>& ms,
            const std::string& hash) {
    std::printf(
        "workload name=%s frames=%llu warm_up_repetitions=%d repetitions=%zu ms_per_frame=%.6g "
        "min=%.6g max=%.6g hash=%s each=",
        name, static_cast<unsigned long long>(frames), warm_ups, ms.size(), median(ms),
        *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
        hash.c_str());
    for (std::size_t i = 0; i < ms.size(); ++i) std::printf("%s%.4g", i ? "," : "", ms[i]);
    std::printf("\n");
    std::fflush(stdout);
}

bool parse_number(const char* text, double low, double high, double& out) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= low && value <= high)) return false;
    out = value;
    return true;
}

}  // namespace

int workload_main(int argc, char** argv) {
    double repetitions = 5;
    double warm_up_seconds = 3;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--repetitions") == 0 && has_value) {
            if (!parse_number(argv[++i], 1, 1000, repetitions) ||
                repetitions != static_cast<int>(repetitions)) {
                std::fprintf(stderr,
                             "workload: --repetitions must be a whole number from 1 to "
                             "1000\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--warm-up") == 0 && has_value) {
            if (!parse_number(argv[++i], 0, 600, warm_up_seconds)) {
                std::fprintf(stderr, "workload: --warm-up must be seconds from 0 to 600\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--only") == 0 && has_value) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--workload") != 0) {
            std::fprintf(stderr,
                         "workload: unknown argument \"%s\" (--repetitions R, --warm-up SECONDS, "
                         "--only NAME)\n",
                         argv[i]);
            return 2;
        }
    }
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };
    bool known = wanted("level1");
    for (const ScaleWorkload& w : kScaleWorkloads) known = known || wanted(w.name);
    if (!known) {
        std::fprintf(stderr, "workload: no workload \"%s\" (level1, scale/1000, scale/10000)\n",
                     only.c_str());
        return 2;
    }

    if (wanted("level1")) {
        const Level1Recording& recording = level1_recording(assets_dir());
        const int warm_ups =
            warm_up(warm_up_seconds, [&] { (void)replay_level1(assets_dir(), recording); });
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
        report("level1", frames, warm_ups, ms, hash);
    }
    for (const ScaleWorkload& w : kScaleWorkloads) {
        if (!wanted(w.name)) continue;
        // The warm-up plays a level of its own, so that the timed frames and the hash at the
        // end do not depend on how long it took.
        int warm_ups = 0;
        {
            ScaleLevel warm = make_scale_level(assets_dir(), w.enemies);
            warm_ups = warm_up(warm_up_seconds, [&] {
                for (int f = 0; f < w.frames; ++f) platform::run_logic_frame(*warm.engine);
            });
        }
        ScaleLevel level = make_scale_level(assets_dir(), w.enemies);
        std::vector<double> ms;
        for (int r = 0; r < repetitions; ++r) {
            const auto start = Clock::now();
            for (int f = 0; f < w.frames; ++f) platform::run_logic_frame(*level.engine);
            ms.push_back(1000.0 * seconds_since(start) / w.frames);
        }
        report(w.name,
               static_cast<std::uint64_t>(w.frames) * static_cast<std::uint64_t>(repetitions),
               warm_ups, ms, platform::to_hex(platform::state_hash(*level.engine)));
    }
    return 0;
}

}  // namespace bench

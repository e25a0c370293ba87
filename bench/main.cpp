// trinchera_bench: the benchmarks (Google Benchmark flags apply), plus two measuring modes
// that each want a process of their own:
//   trinchera_bench [--figures FILE] [benchmark flags]   timings; the growth exponent printed
//   trinchera_bench --memory N                            the scale level with N enemies:
//                                                         peak RSS and heap bytes per enemy
//   trinchera_bench --peak-rss COMMAND [ARGS...]          runs COMMAND, prints its peak RSS
//   trinchera_bench --hashes N FRAMES                     the scale level with N enemies: the
//                                                         state hash of each of FRAMES frames,
//                                                         to compare two builds' behaviour
//   trinchera_bench --workload [--repetitions R]          level 1 replayed and the scale level
//                                                         at 1,000 and 10,000 enemies, as the
//                                                         WebAssembly build times them
//   trinchera_bench --cache-frames N WARM FRAMES          the scale level with N enemies, made
//                                                         as the timings make it, then WARM and
//                                                         FRAMES frames: under callgrind
//                                                         (--instr-atstart=no) only the FRAMES
//                                                         frames are counted, after the WARM
//                                                         ones filled the simulated cache
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/benchmarks.hpp"
#include "bench/scale_level.hpp"
#include "bench/workload.hpp"
#include "platform/core/state_hash.hpp"
#include "platform/setup/game.hpp"

// Where valgrind's header is at hand, the cache-frames mode tells callgrind what to count;
// elsewhere it only runs the frames.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

// Prints what the console reporter prints, keeps every benchmark's figure, and at the end fits
// the growth exponent: the slope of log(cost per frame) over log(enemies). With repetitions
// (--benchmark_repetitions) a benchmark's figure is the median of its repetitions.
class FiguresReporter : public benchmark::ConsoleReporter {
  public:
    explicit FiguresReporter(std::string figures_file) : figures_file_(std::move(figures_file)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median) continue;
            const std::string name = r.run_name.str();
            auto it = std::find_if(figures_.begin(), figures_.end(),
                                   [&](const Figure& f) { return f.name == name; });
            if (it == figures_.end()) {
                figures_.push_back(Figure{name, 0.0, false, 1, {}});
                it = figures_.end() - 1;
            } else if (it->median && !median) {
                continue;
            }
            it->median = median;
            it->seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            it->repetitions = median ? r.repetitions : 1;
            for (const auto& [key, counter] : r.counters) it->counters[key] = counter.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* family : {"ScaleFrame", "CollisionStep"}) {
            std::vector<std::pair<double, double>> points;
            for (const Figure& f : figures_) {
                const auto slash = f.name.find('/');
                if (f.name.substr(0, slash) != family || slash == std::string::npos) continue;
                const double n = std::stod(f.name.substr(slash + 1));
                if (n >= bench::kExponentFrom && f.seconds > 0)
                    points.emplace_back(std::log(n), std::log(f.seconds));
            }
            if (points.size() < 2) continue;
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (auto [x, y] : points) {
                sx += x;
                sy += y;
                sxx += x * x;
                sxy += x * y;
            }
            const double k = static_cast<double>(points.size());
            const double slope = (k * sxy - sx * sy) / (k * sxx - sx * sx);
            std::printf("growth exponent of %s from %ld enemies up: %.3f (%zu sizes)\n", family,
                        bench::kExponentFrom, slope, points.size());
            exponents_[family] = slope;
        }
        if (figures_file_.empty()) return;
        std::ofstream out(figures_file_);
        for (const Figure& f : figures_) {
            out << f.name << '\t' << f.seconds << '\t' << "repetitions=" << f.repetitions;
            for (const auto& [key, value] : f.counters) out << '\t' << key << '=' << value;
            out << '\n';
        }
        for (const auto& [family, slope] : exponents_)
            out << "exponent/" << family << '\t' << slope << '\n';
    }

  private:
    struct Figure {
        std::string name;
        double seconds = 0.0;
        bool median = false;  // of several repetitions, or a single run
        long repetitions = 1;
        std::map<std::string, double> counters;
    };
    std::string figures_file_;
    std::vector<Figure> figures_;
    std::map<std::string, double> exponents_;
};

int memory_mode(std::size_t enemies) {
    // The heap of the level without enemies, then with them (and their shots, settled).
    std::size_t empty_heap = 0;
    {
        bench::ScaleLevel empty = bench::make_scale_level(bench::assets_dir(), 0);
        empty_heap = bench::heap_bytes();
    }
    bench::ScaleLevel level = bench::make_scale_level(bench::assets_dir(), enemies);
    for (int f = 0; f < 120; ++f) platform::run_logic_frame(*level.engine);
    const std::size_t heap = bench::heap_bytes();
    const bench::LevelCounts c = bench::count(*level.engine);
    const double per_enemy =
        enemies ? static_cast<double>(heap - empty_heap) / static_cast<double>(enemies) : 0.0;
    std::printf(
        "memory enemies=%zu objects=%zu shots=%zu colliders=%zu heap_bytes=%zu "
        "bytes_per_enemy=%.0f peak_rss_bytes=%zu\n",
        enemies, c.objects, c.shots, c.colliders, heap, per_enemy, bench::peak_rss_bytes());
    return 0;
}

int hashes_mode(std::size_t enemies, int frames) {
    bench::ScaleLevel level = bench::make_scale_level(bench::assets_dir(), enemies, 0);
    for (int f = 0; f < frames; ++f) {
        platform::run_logic_frame(*level.engine);
        std::printf("%d %s\n", f, platform::to_hex(platform::state_hash(*level.engine)).c_str());
    }
    return 0;
}

int cache_frames_mode(std::size_t enemies, int warm, int frames) {
    bench::ScaleLevel level = bench::make_scale_level(bench::assets_dir(), enemies);
    // The making of the level is not simulated (minutes at 100,000 enemies); the warm frames
    // are, so that the counted ones start from the cache a running game would have.
    CALLGRIND_START_INSTRUMENTATION;
    for (int f = 0; f < warm; ++f) platform::run_logic_frame(*level.engine);
    CALLGRIND_ZERO_STATS;
    for (int f = 0; f < frames; ++f) platform::run_logic_frame(*level.engine);
    CALLGRIND_DUMP_STATS;
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("cache-frames enemies=%zu warm=%d frames=%d\n", enemies, warm, frames);
    return 0;
}

int peak_rss_mode(char** command) {
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("trinchera_bench: fork");
        return 1;
    }
    if (pid == 0) {
        execvp(command[0], command);
        std::perror("trinchera_bench: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) {
        std::perror("trinchera_bench: wait");
        return 1;
    }
    std::printf("peak_rss_bytes=%ld\n", usage.ru_maxrss * 1024L);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--memory") == 0) return memory_mode(std::stoul(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--peak-rss") == 0) return peak_rss_mode(argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "--workload") == 0)
        return bench::workload_main(argc - 1, argv + 1);
    if (argc >= 4 && std::strcmp(argv[1], "--hashes") == 0)
        return hashes_mode(std::stoul(argv[2]), std::stoi(argv[3]));
    if (argc >= 5 && std::strcmp(argv[1], "--cache-frames") == 0)
        return cache_frames_mode(std::stoul(argv[2]), std::stoi(argv[3]), std::stoi(argv[4]));
    std::string figures;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--figures") == 0 && i + 1 < argc) {
            figures = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    bench::register_benchmarks();
    FiguresReporter reporter(figures);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

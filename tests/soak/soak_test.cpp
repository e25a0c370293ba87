// A long headless run that plays level 1 over and over: the autoplay plays the level, the
// menus lead back to it after every win or loss. At the end: peak memory no higher than at
// the reference frame (within 1 MiB), every scene opened with exactly its own objects, and
// no log line but the soldier's per-frame line.
//   TRINCHERA_SOAK_FRAMES=1000000 build/release/tests/test_soak --gtest_filter=Soak.*
// (scripts/soak.sh runs that; the test command runs the default 50,000 frames.)
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <streambuf>

#include "app/autoplay.hpp"
#include "backends/headless/runner.hpp"
#include "game/registry.hpp"
#include "platform/setup/setup.hpp"
#include "tests/support/fixture.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define TRINCHERA_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRINCHERA_SOAK_SANITIZED 1
#endif
#endif

namespace {
using namespace platform;

constexpr int kLevelMenu = 1;
constexpr int kLevel1 = 2;
constexpr std::uint64_t kDefaultFrames = 50000;
constexpr std::uint64_t kReferenceFrame = 50000;
constexpr int kMenuPressEvery = 30;

std::uint64_t soak_frames() {
    const char* text = std::getenv("TRINCHERA_SOAK_FRAMES");
    return text && *text ? std::stoull(text) : kDefaultFrames;
}

std::size_t peak_rss() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// Checks each log line as it is written, keeping only counts and the first few strangers:
// a million lines must not pile up in memory.
class LogCheck : public std::streambuf {
  public:
    std::uint64_t lines = 0;
    std::uint64_t strangers = 0;
    std::vector<std::string> first_strangers;

  protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return 0;
        if (c == '\n') {
            ++lines;
            if (!std::regex_match(line_, soldier_line_)) {
                ++strangers;
                if (first_strangers.size() < 5) first_strangers.push_back(line_);
            }
            line_.clear();
        } else {
            line_ += static_cast<char>(c);
        }
        return c;
    }

  private:
    std::string line_;
    const std::regex soldier_line_{"maquina1(True|False)maquina2(True|False)"};
};

// Plays the levels with the autoplay and presses "Jugar" in every menu, so that the game goes
// round and round instead of ending.
class RoundAndRound : public headless::Player {
  public:
    explicit RoundAndRound(app::Autoplay& autoplay) : autoplay_(autoplay) {}
    void before_input(Engine& engine, headless::ControlDriver& controls,
                      std::uint64_t frame) override {
        if (engine.scene_generation() != generation_) {
            generation_ = engine.scene_generation();
            frames_in_scene_ = 0;
        }
        ++frames_in_scene_;
        if (engine.find_object(app::autoplay_names::kSoldier)) {
            autoplay_.before_input(engine, controls, frame);
        } else if (frames_in_scene_ % kMenuPressEvery == 0) {
            controls.click(engine, "Jugar");
        } else if (frames_in_scene_ == kMenuPressEvery / 2 && engine.scene_index() == kLevelMenu) {
            controls.click(engine, "1");  // a win offers the next level: choose level 1 again
        }
    }

  private:
    app::Autoplay& autoplay_;
    std::uint64_t generation_ = 0;
    int frames_in_scene_ = 0;
};

// Right after every scene load (frame step 2, before anything of the new scene has run),
// compares the objects in the engine with those its file lists.
class ReloadCheck : public System {
  public:
    explicit ReloadCheck(std::function<std::size_t(int)> own_objects)
        : own_objects_(std::move(own_objects)) {}
    void feed_input(Engine& engine) override {
        if (engine.scene_generation() == generation_) return;
        generation_ = engine.scene_generation();
        ++loads;
        if (engine.scene_index() == kLevel1) ++level_loads;
        const std::size_t own = own_objects_(engine.scene_index());
        if (engine.objects().size() != own) {
            ++mismatches;
            if (first_mismatch.empty())
                first_mismatch = "frame " + std::to_string(engine.frame_count()) + ": scene " +
                                 std::to_string(engine.scene_index()) + " opened with " +
                                 std::to_string(engine.objects().size()) +
                                 " objects, its file has " + std::to_string(own);
        }
    }
    std::uint64_t loads = 0, level_loads = 0, mismatches = 0;
    std::string first_mismatch;

  private:
    std::function<std::size_t(int)> own_objects_;
    std::uint64_t generation_ = 0;
};

std::size_t count_objects(const ObjectBlueprint& o) {
    std::size_t n = 1;
    for (const auto& c : o.children) n += count_objects(c);
    return n;
}

}  // namespace

TEST(Soak, LevelOneOverAndOverKeepsMemoryObjectsAndLogClean) {
    const std::uint64_t frames = soak_frames();
    // The reference is frame 50,000 of a full run; a shorter run takes its first fifth.
    const std::uint64_t reference = std::min(kReferenceFrame, frames / 5);

    auto e = testing_support::make_engine(testing_support::assets_dir());
    LogCheck log;
    std::ostream log_stream(&log);
    e->log().set_sink(&log_stream);

    std::map<int, std::size_t> own;
    auto own_objects = [&](int index) {
        auto it = own.find(index);
        if (it != own.end()) return it->second;
        const auto blueprint = parse_scene_file(*e->scene_file(index), e->load_context());
        std::size_t n = 0;
        for (const auto& o : blueprint->objects) n += count_objects(o);
        return own[index] = n;
    };
    e->add_system(std::make_unique<ReloadCheck>(own_objects));
    auto* reloads = e->system<ReloadCheck>();

    std::ostringstream said;
    app::Autoplay autoplay(said);
    autoplay.attach(*e);
    RoundAndRound player(autoplay);
    e->open_scene(0);
    headless::HeadlessRunner runner(*e, headless::InputScript{}, nullptr);
    runner.set_player(&player);

    runner.run(reference);
    const std::size_t peak_at_reference = peak_rss();
    const std::size_t heap_at_reference = mallinfo2().uordblks;
    const headless::RunResult rest = runner.run(frames - reference);
    const std::size_t peak_at_end = peak_rss();
    const std::size_t heap_at_end = mallinfo2().uordblks;
    e->log().flush();

    ASSERT_FALSE(rest.quit) << "the game quit; the autoplay said:\n" << said.str();
    EXPECT_EQ(e->frame_count(), frames);
    EXPECT_GE(reloads->level_loads, 2u) << "level 1 was not played over again";
    EXPECT_EQ(reloads->mismatches, 0u) << reloads->first_mismatch;
    EXPECT_EQ(log.strangers, 0u) << "first: "
                                 << (log.first_strangers.empty() ? "" : log.first_strangers[0]);
    EXPECT_GT(log.lines, 0u);
    std::printf(
        "soak: %llu frames, %llu scene loads (%llu of level 1), %llu log lines; peak RSS %.2f MiB "
        "at "
        "frame %llu, %.2f MiB at the end; heap %.2f MiB then, %.2f MiB at the end\n",
        static_cast<unsigned long long>(frames), static_cast<unsigned long long>(reloads->loads),
        static_cast<unsigned long long>(reloads->level_loads),
        static_cast<unsigned long long>(log.lines), peak_at_reference / 1048576.0,
        static_cast<unsigned long long>(reference), peak_at_end / 1048576.0,
        heap_at_reference / 1048576.0, heap_at_end / 1048576.0);
#ifndef TRINCHERA_SOAK_SANITIZED
    // The sanitizer's allocator keeps freed memory in quarantine: its peaks say nothing here.
    EXPECT_LE(peak_at_end, peak_at_reference + (1u << 20));
#endif
}

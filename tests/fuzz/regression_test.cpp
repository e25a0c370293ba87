// Replays what the fuzzers found (tests/fixtures/fuzz/regressions/<target>/) and their seeds:
// every input ends in a clear error naming its source, or loads, and never crashes. The
// sanitizer build of the tests catches leaks and memory errors in the same inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/fuzz/json_mutator.hpp"
#include "tests/fuzz/targets.hpp"
#include "tests/support/fixture.hpp"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

std::vector<fs::path> files_in(const std::vector<fs::path>& folders) {
    std::vector<fs::path> out;
    for (const auto& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path regressions(const char* target) {
    return fixtures_dir() / "fuzz" / "regressions" / target;
}
fs::path seeds(const char* target) { return fixtures_dir() / "fuzz" / "seeds" / target; }
// What a long run of the fuzzers kept: small inputs that reach far, replayed here and given
// to every run of the fuzzers to start from.
fs::path corpus(const char* target) { return fixtures_dir() / "fuzz" / "corpus" / target; }

}  // namespace

TEST(FuzzRegressions, SceneFilesEndInALoadedSceneOrAClearError) {
    std::vector<fs::path> folders{regressions("scene_file"), corpus("scene_file"),
                                  assets_dir() / "scenes", assets_dir() / "templates"};
    for (const auto& entry : fs::directory_iterator(fixtures_dir()))
        if (fs::is_directory(entry.path() / "scenes")) folders.push_back(entry.path() / "scenes");
    const auto files = files_in(folders);
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        fuzz_targets::Outcome outcome;
        ASSERT_NO_THROW(outcome = fuzz_targets::load_scene(contents(file), assets_dir()));
        if (!outcome.accepted) {
            EXPECT_TRUE(outcome.error.rfind("fuzz scene", 0) == 0 ||
                        outcome.error.rfind("fuzz templates", 0) == 0)
                << outcome.error;
        }
    }
}

TEST(FuzzTargets, ALoadedLevelPlaysLongEnoughForShotsToFlyAndGo) {
    // The scene target's bounded play must still reach the game's depth: the soldier's shots
    // spawned by the pressed fire button, and removed again (a hit or the end of their flight).
    fuzz_targets::EngineHolder holder(assets_dir());
    holder.engine().events().set_enabled(true);
    int frames = 0, spawns = 0, removals = 0;
    const auto outcome = fuzz_targets::load_scene(
        contents(fixtures_dir() / "player" / "scenes" / "2-level.json"), holder,
        [&](const platform::Engine& engine) {
            ++frames;
            for (const auto& event : engine.events().frame_events()) {
                spawns += event.find("\"type\":\"spawn\"") != std::string::npos;
                removals += event.find("\"type\":\"remove\"") != std::string::npos;
            }
        });
    ASSERT_TRUE(outcome.accepted) << outcome.error;
    EXPECT_EQ(frames, fuzz_targets::kFramesAfterLoad);
    EXPECT_GT(spawns, 0);
    EXPECT_GT(removals, 0);
}

TEST(FuzzTargets, PlayStopsWhenObjectsSpawnWithoutBound) {
    // 25 objects loaded that double every frame (48, 96, ...): the target must stop playing
    // after the frame that leaves more than the bound beyond the loaded ones instead of taking
    // minutes, and still accept the scene.
    fuzz_targets::EngineHolder holder(assets_dir());
    int frames = 0;
    std::size_t objects = 0;
    const auto outcome = fuzz_targets::load_scene(
        contents(regressions("scene_file") / "objects-doubling-every-frame.json"), holder,
        [&](const platform::Engine& engine) {
            ++frames;
            objects = engine.objects().size();
        });
    ASSERT_TRUE(outcome.accepted) << outcome.error;
    EXPECT_GT(objects, 25 + fuzz_targets::kGrowthPlayed);
    EXPECT_LT(objects, 25 + fuzz_targets::kGrowthHeld);
    EXPECT_LT(frames, fuzz_targets::kFramesAfterLoad);
}

TEST(FuzzTargets, AScenePlaysAllItsFramesHoweverManyObjectsItLoadsWith) {
    // The play bound counts what a scene grew by, not what it holds: a scene of many objects
    // that spawn nothing plays as long as a small one.
    std::string text = "{\"objects\":[";
    for (std::size_t i = 0; i < 3 * fuzz_targets::kGrowthHeld; ++i)
        text += std::string(i ? "," : "") + "{\"name\":\"o" + std::to_string(i) + "\"}";
    text += "]}";
    fuzz_targets::EngineHolder holder(assets_dir());
    int frames = 0;
    const auto outcome =
        fuzz_targets::load_scene(text, holder, [&](const platform::Engine&) { ++frames; });
    ASSERT_TRUE(outcome.accepted) << outcome.error;
    EXPECT_EQ(frames, fuzz_targets::kFramesAfterLoad);
}

TEST(FuzzTargets, SpawnsWithinOneFrameStopAtTheObjectBound) {
    // Copies that spawn copies at every contact: two objects loaded, then 17 and 185 (or 8,
    // 28 and 368) after a frame without the bound, and tens of thousands within the next. The
    // spawn past the bound beyond the loaded ones ends the input with that error instead of
    // seconds of contacts.
    for (const char* file :
         {"copies-multiplying-within-one-frame.json", "copies-that-spawn-copies-on-contact.json"}) {
        SCOPED_TRACE(file);
        fuzz_targets::EngineHolder holder(assets_dir());
        int frames = 0;
        const auto outcome =
            fuzz_targets::load_scene(contents(regressions("scene_file") / file), holder,
                                     [&](const platform::Engine&) { ++frames; });
        EXPECT_FALSE(outcome.accepted);
        EXPECT_NE(outcome.error.find("at most " + std::to_string(2 + fuzz_targets::kGrowthHeld) +
                                     " are allowed here"),
                  std::string::npos)
            << outcome.error;
        EXPECT_LT(frames, fuzz_targets::kFramesAfterLoad);
    }
}

TEST(FuzzRegressions, InputScriptsEndInAScriptOrAClearError) {
    const auto files =
        files_in({regressions("input_script"), seeds("input_script"), corpus("input_script")});
    ASSERT_FALSE(files.empty());
    fuzz_targets::EngineHolder level(fixtures_dir() / "player");
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        fuzz_targets::Outcome outcome;
        ASSERT_NO_THROW(outcome = fuzz_targets::play_input_script(contents(file), level));
        if (!outcome.accepted) {
            EXPECT_EQ(outcome.error.rfind("fuzz input:", 0), 0u) << outcome.error;
        }
    }
}

TEST(FuzzRegressions, SeedScriptsParse) {
    // The seeds stand for valid input: if one stops parsing, the fuzzer starts from less.
    for (const auto& file : files_in({fixtures_dir() / "fuzz" / "seeds" / "input_script"})) {
        SCOPED_TRACE(file.string());
        EXPECT_TRUE(fuzz_targets::parse_input_script(contents(file)).accepted);
    }
}

TEST(FuzzMutator, ChangesKeepScenesAndScriptsValidJson) {
    // The structure-aware mutations must leave JSON that parses (else the fuzzer gains
    // nothing over byte flips) and must change something.
    const std::string scene = contents(assets_dir() / "scenes" / "3-campo-de-tiro.json");
    const std::string script =
        contents(fixtures_dir() / "fuzz" / "seeds" / "input_script" / "every_action.jsonl");
    auto never = [](std::uint8_t*, std::size_t, std::size_t) -> std::size_t {
        ADD_FAILURE() << "fell back to byte mutations on valid JSON";
        return 0;
    };
    int changed = 0, valid = 0, tried = 0;
    for (unsigned seed = 0; seed < 200; ++seed) {
        for (const std::string* input : {&scene, &script}) {
            std::vector<std::uint8_t> data(input->begin(), input->end());
            data.resize(input->size() * 2 + 4096);
            const bool is_scene = input == &scene;
            fuzz_targets::JsonMutator probe(seed);
            if (probe.chance(5)) continue;  // the share that goes to the byte mutator
            ++tried;
            const std::size_t n = is_scene ? fuzz_targets::mutate_scene(data.data(), input->size(),
                                                                        data.size(), seed, never)
                                           : fuzz_targets::mutate_script(data.data(), input->size(),
                                                                         data.size(), seed, never);
            const std::string out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
            if (out != *input) ++changed;
            bool ok = true;
            std::istringstream lines(out);
            if (is_scene) {
                ok = !nlohmann::json::parse(out, nullptr, false).is_discarded();
            } else {
                for (std::string line; std::getline(lines, line);)
                    ok = ok && !nlohmann::json::parse(line, nullptr, false).is_discarded();
            }
            valid += ok;
        }
    }
    EXPECT_EQ(valid, tried);
    EXPECT_GT(changed, tried * 9 / 10);
}

namespace {

// Equal and of the same kinds throughout (nlohmann's == takes 5 and 5u for one value).
bool same_tree(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !same_tree(*ia, *ib)) return false;
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_tree(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

}  // namespace

TEST(FuzzMutator, TheTreeItSharesIsTheOneItsTextParsesTo) {
    // The scene target reads the mutator's tree in place of parsing the mutated text, and the
    // mutator's next change starts from it: the two must not differ in anything the loader or
    // the mutator could tell apart, or a finding would not replay from its text.
    auto bytes = [](std::uint8_t*, std::size_t size, std::size_t) { return size; };
    int shared = 0;
    for (const auto& file : files_in({corpus("scene_file"), regressions("scene_file")})) {
        const std::string input = contents(file);
        for (unsigned seed = 0; seed < 8; ++seed) {
            std::vector<std::uint8_t> data(input.begin(), input.end());
            data.resize(4096 + input.size());
            const std::size_t n =
                fuzz_targets::mutate_scene(data.data(), input.size(), data.size(), seed, bytes);
            const std::string out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
            const nlohmann::json* tree = fuzz_targets::mutated_scene_tree(out);
            if (!tree) continue;
            ++shared;
            EXPECT_TRUE(same_tree(*tree, nlohmann::json::parse(out)))
                << file.string() << " seed " << seed << ":\n"
                << out;
            // The next change, from the shared tree and from the text parsed afresh.
            std::vector<std::uint8_t> again = data, afresh = data;
            const std::size_t m =
                fuzz_targets::mutate_scene(again.data(), n, again.size(), seed + 100, bytes);
            fuzz_targets::last_mutated_scene().ready = false;
            const std::size_t k =
                fuzz_targets::mutate_scene(afresh.data(), n, afresh.size(), seed + 100, bytes);
            EXPECT_EQ(std::string(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(m)),
                      std::string(afresh.begin(), afresh.begin() + static_cast<std::ptrdiff_t>(k)))
                << file.string() << " seed " << seed;
        }
    }
    EXPECT_GT(shared, 1000);
}

TEST(FuzzMutator, AChainFromAKeptTreeChangesAsFromTheText) {
    // A corpus input's tree is kept after its first chain: every later chain from it must
    // start from the very tree its text parses to, and make the same changes for a seed.
    auto bytes = [](std::uint8_t*, std::size_t size, std::size_t) { return size; };
    auto& starts = fuzz_targets::chain_starts();
    int kept = 0;
    for (const auto& file : files_in({corpus("scene_file"), regressions("scene_file")})) {
        const std::string input = contents(file);
        const auto* raw = reinterpret_cast<const std::uint8_t*>(input.data());
        const nlohmann::json parsed = nlohmann::json::parse(input, nullptr, false);
        // Text that is not JSON is kept as such (nlohmann's == never holds for it).
        auto same_parse = [&](const nlohmann::json& tree) {
            return parsed.is_discarded() ? tree.is_discarded() : same_tree(tree, parsed);
        };
        starts.forget();
        EXPECT_TRUE(same_parse(starts.tree(raw, input.size()))) << file.string();
        kept += starts.keeps(input);
        EXPECT_TRUE(same_parse(starts.tree(raw, input.size()))) << file.string();
        for (unsigned seed = 0; seed < 4; ++seed) {
            std::string outputs[2];
            for (int warm = 0; warm < 2; ++warm) {
                if (!warm) starts.forget();
                std::vector<std::uint8_t> data(input.begin(), input.end());
                data.resize(4096 + input.size());
                fuzz_targets::last_mutated_scene().ready = false;
                const std::size_t n =
                    fuzz_targets::mutate_scene(data.data(), input.size(), data.size(), seed, bytes);
                outputs[warm].assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
            }
            EXPECT_EQ(outputs[0], outputs[1]) << file.string() << " seed " << seed;
        }
    }
    EXPECT_GT(kept, 100);
}

TEST(FuzzMutator, AnInputTheTargetFoundNotJsonIsRefusedAlikeAgainAndChangedAsBytes) {
    // The target tells the mutator which input was not JSON, so that the next change goes to
    // the byte mutator without parsing it again. Run again, such an input must meet the very
    // refusal it met first (never a tree standing for it); an input refused by the limits
    // before parsing (nesting too deep) is JSON all the same, and is still changed as JSON.
    std::string deep = R"({"objects":[{"name":"A","position":)";
    for (int i = 0; i < 70; ++i) deep += '[';
    for (int i = 0; i < 70; ++i) deep += ']';
    deep += "}]}";
    const struct {
        const char* name;
        std::string text;
        bool json;
    } cases[] = {
        {"cut short", R"({"objects":[{"name":"A","components":[{"type":)", false},
        {"a stray comma", R"({"objects":[{"name":"A",}]})", false},
        {"a number no double holds", R"({"objects":[{"name":"A","position":[1e400,0,0]}]})", false},
        {"not a scene", "hello", false},
        {"nested too deep", deep, true},
    };
    fuzz_targets::EngineHolder holder(assets_dir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        for (int run = 0; run < 2; ++run) {
            const auto outcome = fuzz_targets::load_scene(c.text, holder, {},
                                                          fuzz_targets::mutated_scene_tree(c.text),
                                                          fuzz_targets::not_json_scene);
            ASSERT_FALSE(outcome.accepted);
            errors.push_back(outcome.error);
            EXPECT_EQ(fuzz_targets::mutated_scene_tree(c.text), nullptr);
        }
        EXPECT_EQ(errors[0], errors[1]);
        EXPECT_EQ(errors[0], fuzz_targets::load_scene(c.text, assets_dir()).error);
        // The changes that go to the mutator's own JSON changes (four in five seeds).
        int byte_changes = 0, tried = 0;
        for (unsigned seed = 0; seed < 20; ++seed) {
            if (fuzz_targets::JsonMutator(seed).chance(5)) continue;
            ++tried;
            // As libFuzzer does: the target ran the bytes just before the change.
            fuzz_targets::load_scene(c.text, holder, {}, fuzz_targets::mutated_scene_tree(c.text),
                                     fuzz_targets::not_json_scene);
            std::vector<std::uint8_t> data(c.text.begin(), c.text.end());
            data.resize(c.text.size() + 4096);
            bool bytes_called = false;
            auto bytes = [&](std::uint8_t*, std::size_t size, std::size_t) {
                bytes_called = true;
                return size;
            };
            fuzz_targets::mutate_scene(data.data(), c.text.size(), data.size(), seed, bytes);
            byte_changes += bytes_called;
        }
        ASSERT_GT(tried, 0);
        EXPECT_EQ(byte_changes, c.json ? 0 : tried);
    }
}

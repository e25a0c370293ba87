// Replays what the fuzzers found (tests/fixtures/fuzz/regressions/<target>/) and their seeds:
// every input ends in a clear error naming its source, or loads, and never crashes. The
// sanitizer build of the tests catches leaks and memory errors in the same inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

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

fs::path regressions(const char* target) { return fixtures_dir() / "fuzz" / "regressions" / target; }

}  // namespace

TEST(FuzzRegressions, SceneFilesEndInALoadedSceneOrAClearError) {
    std::vector<fs::path> folders{regressions("scene_file"), assets_dir() / "scenes"};
    for (const auto& entry : fs::directory_iterator(fixtures_dir()))
        if (fs::is_directory(entry.path() / "scenes")) folders.push_back(entry.path() / "scenes");
    const auto files = files_in(folders);
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        fuzz_targets::Outcome outcome;
        ASSERT_NO_THROW(outcome = fuzz_targets::load_scene(contents(file), assets_dir()));
        if (!outcome.accepted) {
            EXPECT_EQ(outcome.error.rfind("fuzz scene", 0), 0u) << outcome.error;
        }
    }
}

TEST(FuzzRegressions, InputScriptsEndInAScriptOrAClearError) {
    const auto files = files_in({regressions("input_script"), fixtures_dir() / "fuzz" / "seeds" / "input_script"});
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        fuzz_targets::Outcome outcome;
        ASSERT_NO_THROW(outcome = fuzz_targets::parse_input_script(contents(file)));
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

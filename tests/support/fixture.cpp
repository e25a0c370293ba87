/*
 * Starts engines over one shared component registry, opens scenes from JSON text, and runs the
 * built program as a child process whose standard streams are redirected to temporary files. The
 * registry and the list of probe calls belong to the whole test process, so make_engine empties
 * that list before it starts a game. Captured output and TempFile take their names from the same
 * generator, which keeps them apart.
 */
#include "tests/support/fixture.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/registry.hpp"
#include "platform/setup/game.hpp"
#include "tests/support/probes.hpp"

namespace testing_support {
namespace fs = std::filesystem;

fs::path fixtures_dir() { return TRINCHERA_TEST_FIXTURES; }
fs::path assets_dir() { return TRINCHERA_ASSETS; }

// Built on first use and returned by reference, so a type added by one caller is there for later
// ones.
platform::ComponentRegistry& registry() {
    static platform::ComponentRegistry r = [] {
        platform::ComponentRegistry reg = platform::component_types(game::trinchera());
        register_probes(reg);
        return reg;
    }();
    return r;
}

TestEngine make_engine(const fs::path& assets, float dt) {
    probe_calls().clear();
    platform::EngineConfig config;
    config.assets_dir = assets.empty() ? fixtures_dir() / "empty" : assets;
    config.frame_seconds = dt;
    return TestEngine{platform::start_game(game::trinchera(), registry(), config)};
}

void scribble_class_wide_state() {
    for (const auto& entry : game::class_wide_state().entries())
        std::visit(
            [](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                // The pointer type held in the entry picks the branch at compile time; a plain if
                // would not compile, as text cannot be assigned to a number.
                if constexpr (std::is_same_v<T, bool>)
                    *p = true;
                else if constexpr (std::is_same_v<T, std::int32_t>)
                    *p = 3;
                else if constexpr (std::is_same_v<T, float>)
                    *p = -7.25f;
                else
                    *p = "left over";
            },
            entry.storage);
}

void open_scene_text(platform::Engine& engine, const std::string& json) {
    engine.open_scene_blueprint(
        platform::parse_scene_text(json, "test scene", engine.load_context()), -1);
}

static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

static std::string temp_path(const std::string& suffix) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side, the counter separates calls
    // within one: the first call in process 812 gives trinchera-test-812-0 plus the suffix.
    return (fs::temp_directory_path() / ("trinchera-test-" + std::to_string(getpid()) + "-" +
                                         std::to_string(counter++) + suffix))
        .string();
}

ProcessResult run_program(const std::vector<std::string>& args, const std::string& stdin_text) {
    // The input is written in a block of its own, which closes and flushes the file before the
    // child opens it.
    const std::string out_path = temp_path(".out"), err_path = temp_path(".err"),
                      in_path = temp_path(".in");
    { std::ofstream(in_path) << stdin_text; }
    ProcessResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen(in_path.c_str(), "r", stdin);
        std::freopen(out_path.c_str(), "w", stdout);
        std::freopen(err_path.c_str(), "w", stderr);
        std::vector<char*> argv;
        std::string binary = TRINCHERA_BINARY;
        argv.push_back(binary.data());
        // argv points into these strings, so they must stay alive and unchanged until execv.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only if execv fails; _exit skips the exit handlers inherited from the test
        // process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit with 3 gives 3; death by signal 9 gives 128 + 9 = 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    fs::remove(in_path);
    return result;
}

TempFile::TempFile(const std::string& content, const std::string& suffix)
    : path_(temp_path(suffix)) {
    std::ofstream(path_, std::ios::binary) << content;
}
TempFile::~TempFile() { fs::remove(path_); }

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace testing_support

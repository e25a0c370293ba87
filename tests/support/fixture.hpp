#pragma once
// Test helpers: a fresh engine over a fixtures folder, scenes from inline text, and runs of
// the real program.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/runner.hpp"
#include "platform/core/engine.hpp"

namespace testing_support {

// Sanitizer builds run many times slower: the longest game runs play a part of their cases there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

std::filesystem::path fixtures_dir();
std::filesystem::path assets_dir();

// Registry with every platform and game component, plus extra test components.
platform::ComponentRegistry& registry();

struct TestEngine {
    std::unique_ptr<platform::Engine> engine;
    platform::Engine* operator->() { return engine.get(); }
    platform::Engine& operator*() { return *engine; }
};

// An engine over `assets` (default: an empty folder of fixtures), class-wide state restored.
TestEngine make_engine(const std::filesystem::path& assets = {}, float dt = 1.0f / 60.0f);
// Opens a scene given as JSON text.
void open_scene_text(platform::Engine& engine, const std::string& json);

// What a long game can leave behind: every class-wide flag up, every number and text set to
// a value no script starts with.
void scribble_class_wide_state();

// Runs the built trinchera program with these arguments; returns exit code and outputs.
struct ProcessResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};
ProcessResult run_program(const std::vector<std::string>& args, const std::string& stdin_text = "");

// A temporary file that removes itself.
class TempFile {
  public:
    explicit TempFile(const std::string& content, const std::string& suffix = ".json");
    ~TempFile();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

std::vector<std::string> read_lines(const std::string& path);

}  // namespace testing_support

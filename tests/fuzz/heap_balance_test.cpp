// libFuzzer runs an input a second time when it allocates more than it frees, and scans the
// whole heap for leaks when the second run does so too: tens of milliseconds against a quarter
// of one for an input. An input the scene target has played before must leave the engine
// holding no more than it held. This program counts every allocation of its own to see that.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "tests/fuzz/targets.hpp"
#include "tests/support/fixture.hpp"

namespace {
std::atomic<long> allocations{0};
std::atomic<long> releases{0};

void* allocate(std::size_t bytes, std::size_t alignment) {
    ++allocations;
    const std::size_t align =
        alignment < alignof(std::max_align_t) ? alignof(std::max_align_t) : alignment;
    void* p = std::aligned_alloc(align, (bytes + align - 1) / align * align + (bytes ? 0 : align));
    if (!p) throw std::bad_alloc();
    return p;
}
void release(void* p) noexcept {
    if (!p) return;
    ++releases;
    std::free(p);
}
}  // namespace

void* operator new(std::size_t bytes) { return allocate(bytes, 0); }
void* operator new(std::size_t bytes, std::align_val_t a) {
    return allocate(bytes, static_cast<std::size_t>(a));
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return allocate(bytes, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Allocations less releases while `run` runs.
template <class F>
long held_after(F&& run) {
    const long a = allocations, r = releases;
    run();
    return (allocations - a) - (releases - r);
}

}  // namespace

TEST(FuzzTargets, AnInputPlayedAgainFreesAllItAllocates) {
    // Scenes whose colliders come and go: the soldier's shots spawned and removed, objects that
    // double every frame. A collider removed in one input is given back to the collision world
    // at its next refresh, in the next input, and the lists that take it back must not grow then.
    using testing_support::fixtures_dir;
    const std::filesystem::path scenes[] = {
        fixtures_dir() / "player" / "scenes" / "2-level.json",
        fixtures_dir() / "fuzz" / "regressions" / "scene_file" /
            "objects-doubling-every-frame.json",
    };
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.filename().string());
        const std::string text = contents(scene);
        fuzz_targets::EngineHolder holder(testing_support::assets_dir());
        holder.engine();
        ASSERT_TRUE(fuzz_targets::load_scene(text, holder).accepted);
        for (int again = 0; again < 2; ++again) {
            SCOPED_TRACE(again);
            bool accepted = false;
            EXPECT_LE(
                held_after([&] { accepted = fuzz_targets::load_scene(text, holder).accepted; }), 0);
            EXPECT_TRUE(accepted);
        }
    }
}

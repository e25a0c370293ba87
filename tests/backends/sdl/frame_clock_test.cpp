#include "backends/sdl/frame_clock.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sdl {
namespace {

TEST(FrameClock, HandsOutWholeFramesAndDropsTheBacklogOfAStall) {
    struct Case {
        const char* what;
        double frame;
        std::vector<double> elapsed;
        std::vector<int> frames;
    };
    const double f = 1.0 / 60.0;
    const Case cases[] = {
        {"display at 60 Hz", f, {f, f, f}, {1, 1, 1}},
        {"display at 120 Hz: every other frame", f, {f / 2, f / 2, f / 2, f / 2}, {0, 1, 0, 1}},
        {"display at 30 Hz: two a frame", f, {2 * f, 2 * f}, {2, 2}},
        {"a stall of a second runs four and forgets the rest", f, {1.0, f}, {4, 1}},
        {"a clock going backwards counts as no time", f, {-1.0, f}, {0, 1}},
        {"a paused clock still steps once a frame", 0.0, {f, 1.0}, {1, 1}},
        {"slow motion frames of a quarter second", 0.25, {0.1, 0.1, 0.1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        FrameClock clock(c.frame, 4);
        std::vector<int> got;
        for (double e : c.elapsed) got.push_back(clock.advance(e));
        EXPECT_EQ(got, c.frames) << c.what;
        if (c.frame > 0.0) {
            EXPECT_GE(clock.backlog(), 0.0) << c.what;
            EXPECT_LT(clock.backlog(), c.frame) << c.what;
        }
    }
}

}  // namespace
}  // namespace sdl

// This test program opens SDL's video; the memory that libdbus keeps until exit is not ours
// (the same list as lsan.supp, which the game started from these tests reads).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libubsan.so\n";
}

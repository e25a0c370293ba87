/*
 * Feeds a frame pacer made-up times between display frames and checks how many logic frames it
 * asks for each time. The pacer carries time over from one call to the next, so the order within a
 * case matters and each case starts with a new pacer. Its own tally of those answers is checked
 * against the same list.
 */
#include "backends/web/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace web {
namespace {

TEST(FramePacer, RunsOneLogicFrameForEachFrameOfADisplayAtTheLogicRate) {
    struct Case {
        const char* what;
        std::vector<double> elapsed_ms;
        std::vector<int> frames;
    };
    // At 50 Hz, five frames of 20 ms make 100 ms, which is six logic frames, so the fifth runs
    // two.
    const Case cases[] = {
        // Through the accumulator alone, 16.0 then 17.3 ms gives 0 then 2.
        {"60 Hz with a millisecond of jitter either way",
         {16.0, 17.3, 15.9, 17.4, 16.7, 16.0, 17.3},
         {1, 1, 1, 1, 1, 1, 1}},
        {"a dropped display frame runs two", {16.7, 33.0, 16.7}, {1, 2, 1}},
        {"about 120 Hz: every other display frame", {8.4, 8.4, 8.4, 8.4}, {0, 1, 0, 1}},
        {"about 90 Hz: two in three display frames",
         {11.2, 11.2, 11.2, 11.2, 11.2, 11.2},
         {0, 1, 1, 0, 1, 1}},
        {"50 Hz keeps the game's pace", {20.0, 20.0, 20.0, 20.0, 20.0, 20.0}, {1, 1, 1, 1, 2, 1}},
        {"a stall of a second runs four and forgets the rest", {1000.0, 16.7}, {4, 1}},
        {"time going backwards, or none, runs nothing", {-5.0, 0.0, 16.7}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        FramePacer pacer(1.0 / 60.0);
        std::vector<int> got;
        for (double ms : c.elapsed_ms) got.push_back(pacer.advance(ms / 1000.0));
        EXPECT_EQ(got, c.frames) << c.what;
        // The counts by steps add up to the animation frames, each in its place.
        std::array<std::uint64_t, 4> expected{};
        // Three steps or more share the last slot: the stall case's {4, 1} gives {0, 1, 0, 1}.
        for (int f : c.frames) ++expected[static_cast<std::size_t>(std::min(f, 3))];
        EXPECT_EQ(pacer.frames_by_steps(), expected) << c.what;
    }
}

}  // namespace
}  // namespace web

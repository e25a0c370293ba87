// A game of level 1 recorded with --record while the autoplay plays it, replayed headless
// from the recording: the same trace, frame by frame and hash by hash.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/fixture.hpp"

using namespace testing_support;

namespace {

constexpr const char* kFrames = "1200";

std::vector<std::string> hashes(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    for (const auto& line : trace) {
        const auto at = line.find("\"hash\":\"");
        out.push_back(at == std::string::npos ? "" : line.substr(at + 8, 16));
    }
    return out;
}

}  // namespace

TEST(Determinism, ARecordedGameReplaysToTheSameTrace) {
    // On a laptop's screen, and on a phone's whose controls a window sizes for a thumb (the
    // replay line then names the window's pixels per unit).
    struct Case {
        std::vector<std::string> screen;
        std::string replay_screen;
    };
    const Case cases[] = {
        {{}, "--screen 1280x720"},
        {{"--screen", "2400x1080", "--pixels-per-unit", "1.5"},
         "--screen 2400x1080 --pixels-per-unit 1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay_screen);
        TempFile recording("", ".jsonl"), played("", ".jsonl"), replayed("", ".jsonl");
        const std::string assets = assets_dir().string();
        std::vector<std::string> args{"--headless", "--assets",       assets,     "--scene",
                                      "2",          "--autoplay",     "--frames", kFrames,
                                      "--record",   recording.path(), "--trace",  played.path()};
        args.insert(args.end(), c.screen.begin(), c.screen.end());
        const ProcessResult record = run_program(args);
        ASSERT_EQ(record.exit_code, 0) << record.err;
        EXPECT_NE(record.err.find("trinchera: recorded " + std::string(kFrames) +
                                  " frames; replay: trinchera --headless --scene 2 " +
                                  c.replay_screen + " --input " + recording.path()),
                  std::string::npos)
            << record.err;

        const auto script = read_lines(recording.path());
        ASSERT_FALSE(script.empty());
        EXPECT_EQ(script.front(), "{\"frame\":1,\"dt\":0.016666668}");
        const auto pointers = std::count_if(script.begin(), script.end(), [](const std::string& l) {
            return l.find("\"pointer\":") != std::string::npos;
        });
        EXPECT_GT(pointers, 10) << "the autoplay touched the controls hardly at all";

        std::vector<std::string> again{
            "--headless", "--assets",       assets,    "--scene",      "2", "--frames", kFrames,
            "--input",    recording.path(), "--trace", replayed.path()};
        again.insert(again.end(), c.screen.begin(), c.screen.end());
        const ProcessResult replay = run_program(again);
        ASSERT_EQ(replay.exit_code, 0) << replay.err;

        const auto a = read_lines(played.path());
        const auto b = read_lines(replayed.path());
        ASSERT_EQ(a.size(), std::stoul(kFrames));
        ASSERT_EQ(b.size(), a.size());
        const auto ha = hashes(a), hb = hashes(b);
        for (std::size_t i = 0; i < ha.size(); ++i) {
            ASSERT_EQ(ha[i].size(), 16u) << "frame " << i + 1;
            ASSERT_EQ(ha[i], hb[i]) << "the replay leaves the game at frame " << i + 1;
        }
        EXPECT_TRUE(a == b) << "same hashes, yet the traces differ";
    }
}

TEST(Determinism, TheRecordingReadsBackExactly) {
    // Every float the recorder writes must come back as the same float through the input
    // script's reader, or a replay drifts by a bit.
    TempFile recording("", ".jsonl");
    const ProcessResult r =
        run_program({"--headless", "--assets", assets_dir().string(), "--scene", "2", "--dt",
                     "0.0123456789", "--frames", "3", "--record", recording.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto lines = read_lines(recording.path());
    ASSERT_FALSE(lines.empty());
    const headless::InputScript script =
        headless::InputScript::parse(lines.front() + "\n", "recording");
    const auto& first = script.actions_for(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(std::get<headless::SetFrameLength>(first[0].action).seconds, 0.0123456789f);
}

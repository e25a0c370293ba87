#pragma once
// Level 1 as the autoplay plays it, recorded once and then replayed: the replay runs the
// game's own logic only, without the autoplay's planning.
#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

inline constexpr int kLevel1Scene = 2;
inline constexpr std::uint64_t kLevel1MaxFrames = 36000;

// The input of one autoplay run from level 1 (until the autoplay is done, or the cap), as an
// input script, and the run's length. Made once per process.
struct Level1Recording {
    std::string script;
    std::uint64_t frames = 0;
};
const Level1Recording& level1_recording(const std::filesystem::path& assets);

struct Level1Run {
    std::uint64_t frames = 0;        // every frame of the run
    std::uint64_t level_frames = 0;  // frames that ended in level 1
    double level_seconds = 0.0;      // wall time of those frames
    std::size_t peak_objects = 0;
    std::string final_hash;  // the state hash after the last frame
};

// Replays the recording from level 1 in a fresh engine, timing each frame.
Level1Run replay_level1(const std::filesystem::path& assets, const Level1Recording& recording);

}  // namespace bench

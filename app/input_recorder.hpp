#pragma once
// Writes down the input the game receives, frame by frame, in the headless runner's input-script
// format, so that `--headless --input FILE` replays the game to the same trace. It watches the
// engine's input, so it records whatever backend feeds it: the window, the autoplay, a script.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"

namespace app {

class InputRecorder : public platform::InputObserver {
  public:
    // Records from the engine's next frame on, numbering that frame 1.
    InputRecorder(platform::Engine& engine, std::ostream& out);
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    void on_frame_input(const std::vector<platform::KeyEvent>& keys,
                        const std::vector<platform::PointerEvent>& pointers,
                        bool cancel_all) override;
    void on_frame_commands(const std::vector<std::string>& commands) override;
    void on_frame_layout(const std::string& layout) override;

    std::uint64_t frames() const { return frames_; }
    // The screen of the first frame recorded: the replay needs the same (--screen WxH).
    struct Screen {
        int width = 0;
        int height = 0;
        float pixels_per_unit = 1.0f;
    };
    const Screen& screen() const { return replay_screen_; }
    // What the format cannot hold and a replay will therefore miss (a resized screen), each
    // with its frame; empty when the replay will match.
    const std::vector<std::string>& gaps() const { return gaps_; }

  private:
    platform::Engine& engine_;
    std::ostream& out_;
    std::uint64_t first_frame_;
    std::uint64_t frames_ = 0;
    bool dt_written_ = false;
    float dt_ = 0.0f;
    int screen_width_;
    int screen_height_;
    float pixels_per_unit_;
    Screen replay_screen_;
    std::vector<std::string> gaps_;
};

// A float as text that reads back as exactly the same float.
std::string exact_number(float value);

}  // namespace app

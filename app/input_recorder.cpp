/*
 * Writes the input of each frame as JSON lines, by standing as the engine input's observer from
 * construction to destruction. The input callback works out the frame number and stores it; the
 * command and layout callbacks only reuse the stored number, so within a frame they belong after
 * it. Screen changes have no line in the script and are collected as gaps instead.
 */
#include "app/input_recorder.hpp"

#include <charconv>
#include <cstdlib>

namespace app {
using namespace platform;

std::string exact_number(float value) {
    // The shortest form reads back exactly when parsed straight to a float; the input script
    // reads through a double, so check that road and fall back to the double's full form.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, end);
    // For 0.1f the short form is "0.1"; strtod reads the double 0.1, which casts back to 0.1f, so
    // the short form stays. Rounding twice, first to double and then to float, can land on a
    // neighbouring float, and only then is the longer text used.
    if (static_cast<float>(std::strtod(text.c_str(), nullptr)) != value) {
        auto [end2, ec2] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value));
        text.assign(buf, end2);
    }
    return text;
}

namespace {

const char* phase_name(PointerPhase phase) {
    switch (phase) {
        case PointerPhase::down:
            return "down";
        case PointerPhase::move:
            return "move";
        case PointerPhase::up:
            return "up";
        case PointerPhase::cancel:
            return "cancel";
    }
    // Reached only by a value outside the cases above, which is then written as a cancel.
    return "cancel";
}

}  // namespace

// The engine and the stream are held by reference and must outlive the recorder. The replay screen
// is built from the three screen members, so it has to stay declared after them in the class.
InputRecorder::InputRecorder(Engine& engine, std::ostream& out)
    : engine_(engine),
      out_(out),
      first_frame_(engine.frame_count()),
      screen_width_(engine.screen_width()),
      screen_height_(engine.screen_height()),
      pixels_per_unit_(engine.pixels_per_unit()),
      replay_screen_{screen_width_, screen_height_, pixels_per_unit_} {
    engine_.input().set_observer(this);
}

InputRecorder::~InputRecorder() {
    // Without this the engine's input would keep a pointer to a destroyed recorder.
    engine_.input().set_observer(nullptr);
    out_.flush();
}

void InputRecorder::on_frame_input(const std::vector<KeyEvent>& keys,
                                   const std::vector<PointerEvent>& pointers, bool cancel_all) {
    // Counts from the engine's frame count at construction: built at count 40, the recorder
    // numbers count 41 as frame 1.
    const std::uint64_t frame = engine_.frame_count() - first_frame_;
    frames_ = frame;
    const std::string head = "{\"frame\":" + std::to_string(frame);
    const float dt = engine_.delta_time();
    // A dt line is written for the first frame and then only on a change. The flag is needed
    // because dt_ starts at 0, so a first step of exactly 0 would otherwise go unwritten.
    if (!dt_written_ || dt != dt_) {
        out_ << head << ",\"dt\":" << exact_number(dt) << "}\n";
        dt_written_ = true;
        dt_ = dt;
    }
    for (const KeyEvent& k : keys)
        out_ << head << ",\"key\":" << k.key << ",\"down\":" << (k.down ? "true" : "false")
             << "}\n";
    for (const PointerEvent& p : pointers)
        out_ << head << ",\"pointer\":" << p.pointer << ",\"phase\":\"" << phase_name(p.phase)
             << "\",\"x\":" << exact_number(p.x) << ",\"y\":" << exact_number(p.y) << "}\n";

    // A cancel lets go of every control before the frame's events take effect: it comes first.
    if (cancel_all) out_ << head << ",\"cancel\":true}\n";

    const std::string at = "frame " + std::to_string(frame) + ": ";
    if (frame == 1) {
        // A window settles its size before the first frame; the replay takes that size.
        screen_width_ = engine_.screen_width();
        screen_height_ = engine_.screen_height();
        pixels_per_unit_ = engine_.pixels_per_unit();
        replay_screen_ = {screen_width_, screen_height_, pixels_per_unit_};
    } else if (engine_.screen_width() != screen_width_ ||
               engine_.screen_height() != screen_height_ ||
               engine_.pixels_per_unit() != pixels_per_unit_) {
        // A change of pixels per unit alone also lands here, though the text gives only the size.
        // The new values are stored below, so one resize makes one gap rather than one for each
        // later frame; replay_screen_ keeps the first frame's size.
        gaps_.push_back(at + "the screen changed to " + std::to_string(engine_.screen_width()) +
                        "x" + std::to_string(engine_.screen_height()));
        screen_width_ = engine_.screen_width();
        screen_height_ = engine_.screen_height();
        pixels_per_unit_ = engine_.pixels_per_unit();
    }
}

void InputRecorder::on_frame_layout(const std::string& layout) {
    // The layout goes in unquoted, so it must already be valid JSON on a single line.
    out_ << "{\"frame\":" << frames_ << ",\"layout\":" << layout << "}\n";
}

void InputRecorder::on_frame_commands(const std::vector<std::string>& commands) {
    for (const std::string& name : commands) {
        std::string line = "{\"frame\":" + std::to_string(frames_) + ",\"command\":";
        append_json_string(line, name);
        out_ << line << "}\n";
    }
}

}  // namespace app

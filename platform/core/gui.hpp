#pragma once
// Immediate-mode GUI: scripts draw buttons in the GUI pass; the pass keeps a draw list for
// the renderers and the button rectangles for the headless "click" action.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/input.hpp"

namespace platform {

class EventLog;

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    bool operator==(const Color&) const = default;
};

// Screen pixels, origin top-left, y down.
struct Rect {
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    bool contains(float x, float y) const {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
    float center_x() const { return left + width * 0.5f; }
    float center_y() const { return top + height * 0.5f; }
    bool operator==(const Rect&) const = default;
};

struct GuiButton {
    Rect rect;
    std::string caption;
    Color content_color;
    bool pressed = false;
    bool held = false;  // a press that began inside is still down (drawn highlighted)
};

class Gui {
  public:
    explicit Gui(EventLog& events) : events_(events) {}

    // Engine side.
    void begin_pass(const Input& input);
    void end_pass();
    void reset();  // scene change: presses in flight are dropped

    // Script side.
    void set_content_color(Color c) { content_color_ = c; }
    Color content_color() const { return content_color_; }
    // True in the pass in which a press that began inside `rect` is released inside it.
    bool button(Rect rect, std::string_view caption);

    // Renderer and headless side: the buttons of the latest complete pass.
    const std::vector<GuiButton>& draw_list() const { return last_pass_; }
    const GuiButton* find_button(std::string_view caption) const;

  private:
    struct Release {
        float down_x, down_y, up_x, up_y;
        bool used = false;
    };
    struct Press {
        float x, y;
    };
    EventLog& events_;
    Color content_color_;
    std::map<int, Press> presses_;
    std::vector<Release> releases_;
    std::vector<GuiButton> current_pass_;
    std::vector<GuiButton> last_pass_;
};

}  // namespace platform

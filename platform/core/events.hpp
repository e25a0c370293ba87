#pragma once
// What happened in the current frame, for the headless trace. Recording is off unless a
// trace is being written, so the game pays nothing for it otherwise.
#include <string>
#include <vector>

#include "platform/core/json_line.hpp"

namespace platform {

class EventLog {
  public:
    bool enabled() const { return enabled_; }
    void set_enabled(bool on) { enabled_ = on; }
    void add(const JsonLine& event) {
        if (enabled_) events_.push_back(event.str());
    }
    const std::vector<std::string>& frame_events() const { return events_; }
    void clear() { events_.clear(); }

  private:
    bool enabled_ = false;
    std::vector<std::string> events_;
};

}  // namespace platform

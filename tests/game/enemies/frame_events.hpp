#pragma once
// Steps an engine frame by frame and keeps every event with the frame it happened in.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.hpp"

namespace game_tests {

struct FrameEvent {
    std::uint64_t frame;
    nlohmann::json event;
};

class FrameEvents {
  public:
    explicit FrameEvents(platform::Engine& engine) : engine_(engine) {
        engine_.events().set_enabled(true);
        engine_.events().clear();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine_.events().clear();
            engine_.step_frame();
            for (const std::string& e : engine_.events().frame_events())
                all_.push_back({engine_.frame_count(), nlohmann::json::parse(e)});
        }
    }

    // Frames in which an object of this name was spawned, one entry per spawn.
    std::vector<std::uint64_t> spawn_frames(std::string_view name) const {
        std::vector<std::uint64_t> out;
        for (const auto& e : all_)
            if (e.event["type"] == "spawn" && e.event["name"] == name) out.push_back(e.frame);
        return out;
    }

    // Animator changes as "frame:param=value".
    std::vector<std::string> animator_changes() const {
        std::vector<std::string> out;
        for (const auto& e : all_)
            if (e.event["type"] == "animator")
                out.push_back(std::to_string(e.frame) + ":" + e.event["param"].get<std::string>() +
                              "=" + (e.event["value"].get<bool>() ? "true" : "false"));
        return out;
    }

    const std::vector<FrameEvent>& all() const { return all_; }

  private:
    platform::Engine& engine_;
    std::vector<FrameEvent> all_;
};

}  // namespace game_tests

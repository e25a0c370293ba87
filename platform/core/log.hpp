#pragma once
#include <cstddef>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace platform {

class EventLog;

// The game log: one line per call, to a sink chosen by the application.
class Log {
  public:
    explicit Log(EventLog& events) : events_(events) {}
    void set_sink(std::ostream* sink) { sink_ = sink; }
    // Control characters are escaped and the line is cut after kMaxLineBytes (escaped()).
    void write(std::string_view line);
    static constexpr std::size_t kMaxLineBytes = 1000;
    void flush();

  private:
    EventLog& events_;
    std::ostream* sink_ = nullptr;
};

// Faults of the scene data met while the game runs (an address refused, a clip or an
// animator parameter the scene lacks): for the scene's author, so never in the game log,
// which carries the soldier's line only. Each different message is told once a run, to
// standard error unless the application names another stream, and in the trace as a
// "diagnostic" event.
class Diagnostics {
  public:
    explicit Diagnostics(EventLog& events);
    void set_sink(std::ostream* sink) { sink_ = sink; }
    // Tells `message` unless it was told before; returns whether it was new.
    bool report(std::string_view message);
    // Forgets what was told, so that each message is told again: for a program that runs
    // scene after scene in one engine, each on its own (the fuzz target), which would keep
    // every message of every scene.
    void forget_told() { told_.clear(); }

  private:
    EventLog& events_;
    std::ostream* sink_;
    std::set<std::string, std::less<>> told_;
};

}  // namespace platform

#pragma once
#include <cstddef>
#include <ostream>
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

}  // namespace platform

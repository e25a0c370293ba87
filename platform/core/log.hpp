#pragma once
#include <ostream>
#include <string_view>

namespace platform {

class EventLog;

// The game log: one line per call, to a sink chosen by the application.
class Log {
public:
    explicit Log(EventLog& events) : events_(events) {}
    void set_sink(std::ostream* sink) { sink_ = sink; }
    void write(std::string_view line);
    void flush();

private:
    EventLog& events_;
    std::ostream* sink_ = nullptr;
};

}  // namespace platform

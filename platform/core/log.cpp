#include "platform/core/log.hpp"

#include <iostream>

#include "platform/core/events.hpp"
#include "platform/core/load_error.hpp"

namespace platform {

void Log::write(std::string_view text) {
    // Lines carry names and addresses from the files: one call, one line, of bounded length.
    const std::string line = escaped(text, kMaxLineBytes);
    if (sink_) {
        sink_->write(line.data(), static_cast<std::streamsize>(line.size()));
        sink_->put('\n');
    }
    if (events_.enabled()) events_.add(JsonLine().field("type", "log").field("line", line));
}

void Log::flush() {
    if (sink_) sink_->flush();
}

Diagnostics::Diagnostics(EventLog& events) : events_(events), sink_(&std::cerr) {}

bool Diagnostics::report(std::string_view text) {
    // Bounded and escaped like a log line: the names in it come from the files.
    const std::string message = escaped(text, Log::kMaxLineBytes);
    if (told_.find(message) != told_.end()) return false;
    told_.emplace(message);
    if (sink_) *sink_ << "trinchera: " << message << std::endl;
    if (events_.enabled())
        events_.add(JsonLine().field("type", "diagnostic").field("text", message));
    return true;
}

}  // namespace platform

#include "platform/core/log.hpp"

#include "platform/core/events.hpp"

namespace platform {

void Log::write(std::string_view line) {
    if (sink_) {
        sink_->write(line.data(), static_cast<std::streamsize>(line.size()));
        sink_->put('\n');
    }
    if (events_.enabled()) events_.add(JsonLine().field("type", "log").field("line", line));
}

void Log::flush() {
    if (sink_) sink_->flush();
}

}  // namespace platform

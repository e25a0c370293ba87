#include "platform/core/log.hpp"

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

}  // namespace platform

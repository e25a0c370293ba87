#include "platform/core/log.hpp"

#include <iostream>

#include "platform/core/events.hpp"
#include "platform/core/load_error.hpp"

namespace platform {

namespace {

// A short line of printable ASCII is its own escaped form. The soldier writes one every
// frame: it goes out as it is, without being copied byte by byte.
bool already_plain(std::string_view text) {
    if (text.size() > Log::kMaxLineBytes) return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) return false;
    }
    return true;
}

}  // namespace

void Log::write(std::string_view text) {
    // Lines carry names and addresses from the files: one call, one line, of bounded length.
    const bool plain = already_plain(text);
    const std::string made = plain ? std::string() : escaped(text, kMaxLineBytes);
    const std::string_view line = plain ? text : std::string_view(made);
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

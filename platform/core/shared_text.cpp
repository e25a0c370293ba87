#include "platform/core/shared_text.hpp"

#include <mutex>
#include <unordered_set>

namespace platform {

const std::string& SharedText::shared(std::string_view text) {
    // Never destroyed: fields may still be read while the program exits.
    static auto* texts = new std::unordered_set<std::string>;
    static auto* mutex = new std::mutex;
    std::lock_guard lock(*mutex);
    return *texts->emplace(text).first;
}

}  // namespace platform

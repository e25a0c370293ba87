#include "platform/core/shared_text.hpp"

#include <mutex>
#include <set>
#include <unordered_set>

namespace platform {

const std::string& SharedText::shared(std::string_view text) {
    // Never destroyed: fields may still be read while the program exits.
    static auto* texts = new std::unordered_set<std::string>;
    static auto* mutex = new std::mutex;
    std::lock_guard lock(*mutex);
    return *texts->emplace(text).first;
}

const std::vector<std::string>& SharedNames::shared(std::vector<std::string> names) {
    static auto* lists = new std::set<std::vector<std::string>>;
    static auto* mutex = new std::mutex;
    std::lock_guard lock(*mutex);
    return *lists->insert(std::move(names)).first;
}

}  // namespace platform

#include "platform/core/shared_text.hpp"

#include <mutex>
#include <set>
#include <unordered_set>

namespace platform {
namespace {

// The one copy of `value` in a set of its kind, kept for the whole run. Never destroyed:
// fields may still be read while the program exits.
template <class Set, class Value>
const typename Set::value_type& one_copy(Value&& value) {
    static auto* values = new Set;
    static auto* mutex = new std::mutex;
    std::lock_guard lock(*mutex);
    return *values->emplace(std::forward<Value>(value)).first;
}

}  // namespace

const std::string& SharedText::shared(std::string_view text) {
    return one_copy<std::unordered_set<std::string>>(text);
}

const std::vector<std::string>& SharedNames::shared(std::vector<std::string> names) {
    return one_copy<std::set<std::vector<std::string>>>(std::move(names));
}

}  // namespace platform

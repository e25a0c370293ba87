// libFuzzer target: the scene-file and template-file loader, then a loaded scene played for a
// while. The engine is reused between inputs. With -use_value_profile or not, the custom
// mutator below keeps most inputs valid JSON so that they reach the component checks, and
// shares its tree of each input it makes with the target and its own next change.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/json_mutator.hpp"
#include "tests/fuzz/targets.hpp"

namespace {
fuzz_targets::EngineHolder& holder() {
    static fuzz_targets::EngineHolder h(TRINCHERA_ASSETS);
    return h;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // An input the mutator just made comes with its tree: it is not parsed a second time. One
    // that is not JSON is not parsed again by the mutator's next change.
    fuzz_targets::load_scene(text, holder(), {}, fuzz_targets::mutated_scene_tree(text),
                             fuzz_targets::not_json_scene);
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
    return fuzz_targets::mutate_scene(data, size, max_size, seed, LLVMFuzzerMutate);
}

// libFuzzer target: the headless runner's input-script parser, then the script played on the
// soldier's small test level.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/json_mutator.hpp"
#include "tests/fuzz/targets.hpp"

namespace {
fuzz_targets::EngineHolder& level() {
    static fuzz_targets::EngineHolder h(TRINCHERA_LEVEL_ASSETS);
    return h;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_targets::play_input_script(std::string_view(reinterpret_cast<const char*>(data), size),
                                    level());
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
    return fuzz_targets::mutate_script(data, size, max_size, seed, LLVMFuzzerMutate);
}

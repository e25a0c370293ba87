// libFuzzer target: the scene-file loader, then a few frames of any scene that loads.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_targets::load_scene(std::string_view(reinterpret_cast<const char*>(data), size),
                             TRINCHERA_ASSETS);
    return 0;
}

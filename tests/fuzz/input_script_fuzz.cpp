// libFuzzer target: the headless runner's input-script parser.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_targets::parse_input_script(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

#pragma once
#include <cstddef>

namespace bench {

// The enemy counts of the scale workload; the growth exponent is fitted from 1,000 up.
inline constexpr long kScaleSizes[] = {100, 300, 1000, 3000, 10000, 30000, 100000};
inline constexpr long kExponentFrom = 1000;
// The all-pairs reference grows with the square of the colliders: beyond this it takes minutes.
inline constexpr long kBruteForceLargest = 10000;

// The bytes per enemy the streaming floor reads and writes: the heap one enemy of the scale
// level holds with its shots (about 2 KB, see --memory).
inline constexpr std::size_t kFloorBytesPerEnemy = 2048;

void register_benchmarks();

}  // namespace bench

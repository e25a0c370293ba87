#pragma once
// Asking the memory for what a loop will read a few steps later, so that the objects and
// components it reaches through pointers are in the cache when it gets there.
#include <cstddef>

namespace platform {

// WebAssembly has no instruction for it: there `__builtin_prefetch` becomes nothing, but the
// loads that find the address stay, each one a wait on memory if the address is reached
// through pointers. Code that finds its addresses that way asks only where this is true.
// TRINCHERA_NO_FETCH_AHEAD makes a native build read ahead as the WebAssembly one does, so that
// its way can be timed natively, where timings are steadier.
#if defined(__wasm__) || defined(TRINCHERA_NO_FETCH_AHEAD)
inline constexpr bool kCanFetchAhead = false;
#else
inline constexpr bool kCanFetchAhead = true;
#endif
// Where such code stores what its loads ahead read, so that the compiler keeps the loads.
inline volatile unsigned char fetched_ahead = 0;

// The cache lines of the first `bytes` bytes at `p`.
inline void fetch_ahead(const void* p, std::size_t bytes) {
    const char* c = static_cast<const char*>(p);
    for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(c + offset);
    __builtin_prefetch(c + bytes - 1);
}

}  // namespace platform

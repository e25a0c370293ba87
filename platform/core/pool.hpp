#pragma once
// Storage for objects and components: one free list per size (in steps of 8 bytes) carved
// from 16 KiB blocks, so that the many small pieces of a level (tens of thousands of shots
// of four pieces each) carry no allocator header each, and pieces of one size lie together.
// Blocks are kept for reuse, never handed back. Sanitizer builds use the plain allocator, so
// that every piece is still checked on its own.
#include <cstddef>

namespace platform::pool {

// Alignment: a size that is a multiple of 16 gets 16-byte aligned storage, any other size
// 8-byte aligned storage, which is all a type of that size can need.
void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;

// Once the pool holds a few megabytes (a level far larger than the game's own), its blocks are
// cut from regions of one large page each that the pool maps itself where the system backs
// them with large pages (Linux), so that a frame's reads scattered over hundreds of thousands
// of pieces do not each miss the address translation cache too.
inline constexpr std::size_t kRegionBytes = std::size_t{2} << 20;
inline constexpr std::size_t kRegionsAfter = std::size_t{2} << 20;
// What the pool has taken so far: bytes in all, how many regions, and the bytes of those it
// mapped itself (which the C allocator's own figures do not count). All 0 in sanitizer builds.
struct Held {
    std::size_t bytes = 0;
    std::size_t regions = 0;
    std::size_t mapped = 0;
};
Held held();

}  // namespace platform::pool

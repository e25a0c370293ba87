#pragma once
// Storage for objects and components: one free list per size (in steps of 8 bytes) carved
// from 16 KiB blocks, so that the many small pieces of a level (tens of thousands of shots
// of four pieces each) carry no allocator header each, and pieces of one size lie together.
// Once the pool holds a few megabytes, its blocks are cut from regions of a few megabytes
// that the system backs with large pages where it can (Linux), so that a frame's reads
// scattered over a large level's pieces do not each miss the address translation cache too.
// Blocks are kept for reuse, never handed back. Sanitizer builds use the plain allocator, so
// that every piece is still checked on its own.
#include <cstddef>

namespace platform::pool {

// Alignment: a size that is a multiple of 16 gets 16-byte aligned storage, any other size
// 8-byte aligned storage, which is all a type of that size can need.
void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;

// What the pool has taken from the allocator so far: bytes in all, and how many of its blocks
// were cut from regions. Both stay 0 in sanitizer builds.
struct Held {
    std::size_t bytes = 0;
    std::size_t regions = 0;
};
Held held();

// The bytes of one region, and how much the pool holds in single blocks before it takes them.
inline constexpr std::size_t kRegionBytes = std::size_t{4} << 20;
inline constexpr std::size_t kRegionsAfter = std::size_t{2} << 20;

}  // namespace platform::pool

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

}  // namespace platform::pool

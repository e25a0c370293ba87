#include "platform/core/pool.hpp"

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TRINCHERA_PLAIN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRINCHERA_PLAIN_ALLOCATOR 1
#endif
#endif

namespace platform::pool {
namespace {
#ifndef TRINCHERA_PLAIN_ALLOCATOR

constexpr std::size_t kStep = 8;
constexpr std::size_t kLargest = 512;  // larger pieces go to the plain allocator
constexpr std::size_t kBlock = 16 * 1024;
constexpr std::size_t kClasses = kLargest / kStep + 1;

struct FreePiece {
    FreePiece* next;
};

struct Pools {
    std::mutex mutex;
    FreePiece* free[kClasses] = {};
    char* next[kClasses] = {};  // the unused rest of each size's latest block
    char* end[kClasses] = {};
    char* region_next = nullptr;  // the blocks not yet handed out of the latest region
    char* region_end = nullptr;
    Held held;
};

// A region is asked for a little short of its size: with the allocator's own header the
// mapping it makes is then whole large pages, which the system places on a large page's
// boundary, so that every page of it can be a large one.
constexpr std::size_t kRegionAsked = kRegionBytes - 32;
// Every block, the region's last one too, holds a piece of the largest size.
static_assert(kRegionAsked % kBlock == 0 || kRegionAsked % kBlock >= kLargest + kStep);
static_assert(kRegionAsked % 16 == 0);

// A new block for one size's pieces: [begin, end), aligned to 16.
std::pair<char*, char*> new_block(Pools& p) {
    if (p.region_next == p.region_end) {
        if (p.held.bytes < kRegionsAfter) {
            char* block = static_cast<char*>(::operator new(kBlock));
            p.held.bytes += kBlock;
            return {block, block + kBlock};
        }
        char* region = static_cast<char*>(::operator new(kRegionAsked));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        // The pages the region touches, the allocator's header on the first one included (a
        // large page must lie wholly in memory so marked): the system backs with large pages
        // the parts of them it can.
        const std::uintptr_t page = 4096;
        const auto begin = reinterpret_cast<std::uintptr_t>(region) & ~(page - 1);
        const auto end =
            (reinterpret_cast<std::uintptr_t>(region) + kRegionAsked + page - 1) & ~(page - 1);
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
        p.region_next = region;
        p.region_end = region + kRegionAsked;
        p.held.bytes += kRegionAsked;
        ++p.held.regions;
    }
    // The region's last block is what is left of it, short of a whole one.
    char* block = p.region_next;
    const std::size_t left = static_cast<std::size_t>(p.region_end - block);
    p.region_next = block + (left < kBlock ? left : kBlock);
    return {block, p.region_next};
}

// Never destroyed: pieces may be released during the program's exit.
Pools& pools() {
    static Pools* p = new Pools;
    return *p;
}

// Pieces of 1 to 8 bytes are class 1, of 9 to 16 class 2, and so on.
std::size_t size_class(std::size_t size) { return size == 0 ? 1 : (size + kStep - 1) / kStep; }
#endif

}  // namespace

void* allocate(std::size_t size) {
#ifdef TRINCHERA_PLAIN_ALLOCATOR
    return ::operator new(size);
#else
    if (size > kLargest) return ::operator new(size);
    const std::size_t cls = size_class(size);
    const std::size_t bytes = cls * kStep;
    Pools& p = pools();
    std::lock_guard lock(p.mutex);
    if (FreePiece* piece = p.free[cls]) {
        // The next piece's link is asked for now: by the next request of this size (the
        // next object of a spawn like this one) it is in the cache, not in the memory.
        FreePiece* next = piece->next;
        p.free[cls] = next;
        if (next) __builtin_prefetch(next, 1);
        return piece;
    }
    if (static_cast<std::size_t>(p.end[cls] - p.next[cls]) < bytes) {
        // Blocks are aligned to 16; pieces follow each other at `bytes`.
        const auto [begin, end] = new_block(p);
        p.next[cls] = begin;
        p.end[cls] = end;
    }
    void* out = p.next[cls];
    p.next[cls] += bytes;
    return out;
#endif
}

Held held() {
#ifdef TRINCHERA_PLAIN_ALLOCATOR
    return {};
#else
    Pools& p = pools();
    std::lock_guard lock(p.mutex);
    return p.held;
#endif
}

void release(void* piece, std::size_t size) noexcept {
    if (!piece) return;
#ifdef TRINCHERA_PLAIN_ALLOCATOR
    ::operator delete(piece);
#else
    if (size > kLargest) {
        ::operator delete(piece);
        return;
    }
    const std::size_t cls = size_class(size);
    Pools& p = pools();
    std::lock_guard lock(p.mutex);
    auto* f = static_cast<FreePiece*>(piece);
    f->next = p.free[cls];
    p.free[cls] = f;
#endif
}

}  // namespace platform::pool

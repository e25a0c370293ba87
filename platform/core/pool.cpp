#include "platform/core/pool.hpp"

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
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

static_assert(kRegionBytes % kBlock == 0);

// One region of kRegionBytes. Where the system can back it with a large page, the pool maps
// it itself, on a boundary of its size: twice its size, the whole region inside kept, the rest
// handed back at once. Elsewhere it is plain memory (blocks need no more than 16 bytes'
// alignment).
char* new_region(Held& held) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(MADV_HUGEPAGE)
    void* mapped =
        mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const auto begin = (start + kRegionBytes - 1) & ~(kRegionBytes - 1);
    const auto end = begin + kRegionBytes;
    if (begin > start) munmap(mapped, begin - start);
    if (start + 2 * kRegionBytes > end)
        munmap(reinterpret_cast<void*>(end), start + 2 * kRegionBytes - end);
    madvise(reinterpret_cast<void*>(begin), kRegionBytes, MADV_HUGEPAGE);
    held.mapped += kRegionBytes;
    return reinterpret_cast<char*>(begin);
#else
    (void)held;
    return static_cast<char*>(::operator new(kRegionBytes));
#endif
}

// A new block for one size's pieces: [begin, end), aligned to 16.
std::pair<char*, char*> new_block(Pools& p) {
    if (p.region_next == p.region_end) {
        if (p.held.bytes < kRegionsAfter) {
            char* block = static_cast<char*>(::operator new(kBlock));
            p.held.bytes += kBlock;
            return {block, block + kBlock};
        }
        p.region_next = new_region(p.held);
        p.region_end = p.region_next + kRegionBytes;
        p.held.bytes += kRegionBytes;
        ++p.held.regions;
    }
    char* block = p.region_next;
    p.region_next += kBlock;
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

#include "platform/core/pool.hpp"

#include <mutex>
#include <new>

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
};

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
        // The operator's storage is aligned to 16; pieces follow each other at `bytes`.
        char* block = static_cast<char*>(::operator new(kBlock));
        p.next[cls] = block;
        p.end[cls] = block + kBlock;
    }
    void* out = p.next[cls];
    p.next[cls] += bytes;
    return out;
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

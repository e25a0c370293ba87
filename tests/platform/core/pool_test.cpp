#include "platform/core/pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Piece {
    unsigned char* p;
    std::size_t size;
    unsigned char mark;
};

void fill(const Piece& piece) { std::memset(piece.p, piece.mark, piece.size); }
bool intact(const Piece& piece) {
    for (std::size_t i = 0; i < piece.size; ++i)
        if (piece.p[i] != piece.mark) return false;
    return true;
}

TEST(Pool, PiecesAreAlignedForTheirSizeAndNeverShareBytesWhileReused) {
    // Sizes around the steps of 8 and the largest pooled size, several of each, released in
    // part and asked for again: every piece keeps its own bytes.
    std::vector<Piece> live;
    unsigned char mark = 1;
    auto take = [&](std::size_t size) {
        Piece piece{static_cast<unsigned char*>(platform::pool::allocate(size)), size, mark++};
        if (mark == 0) mark = 1;
        const auto address = reinterpret_cast<std::uintptr_t>(piece.p);
        EXPECT_EQ(address % (size % 16 == 0 ? 16 : 8), 0u) << "size " << size;
        fill(piece);
        live.push_back(piece);
    };
    const std::size_t sizes[] = {1, 8, 12, 16, 24, 40, 88, 104, 120, 128, 152, 504, 512, 513, 4096};
    for (int round = 0; round < 300; ++round)
        for (std::size_t size : sizes) take(size);
    for (std::size_t i = 0; i < live.size(); i += 2)
        platform::pool::release(live[i].p, live[i].size);
    std::vector<Piece> kept;
    for (std::size_t i = 1; i < live.size(); i += 2) kept.push_back(live[i]);
    live = kept;
    for (int round = 0; round < 200; ++round)
        for (std::size_t size : sizes) take(size);
    for (const Piece& piece : live) ASSERT_TRUE(intact(piece)) << "size " << piece.size;
    for (const Piece& piece : live) platform::pool::release(piece.p, piece.size);
}

TEST(Pool, PiecesCutFromRegionsStayAlignedDistinctAndWholeAcrossTheirEnds) {
    // Enough pieces of mixed sizes (an enemy's and a shot's) for the pool to take regions and
    // cut from several of them, so that pieces lie at a region's start and end: each is
    // aligned for its size, no two share a byte, each keeps what was written to it, and pieces
    // handed back are handed out again before the pool takes more memory.
    {
        void* probe = platform::pool::allocate(8);
        platform::pool::release(probe, 8);
        if (platform::pool::held().bytes == 0) GTEST_SKIP() << "the plain allocator";
    }
    const platform::pool::Held before = platform::pool::held();
    const std::size_t sizes[] = {88, 72, 64, 72, 32, 8, 24, 136, 512, 48, 16, 504, 40};
    std::vector<Piece> live;
    unsigned char mark = 1;
    auto take_all = [&](std::size_t bytes) {
        std::size_t taken = 0;
        for (std::size_t i = 0; taken < bytes; ++i) {
            const std::size_t size = sizes[i % std::size(sizes)];
            Piece piece{static_cast<unsigned char*>(platform::pool::allocate(size)), size, mark};
            mark = static_cast<unsigned char>(mark % 251 + 1);
            const auto address = reinterpret_cast<std::uintptr_t>(piece.p);
            ASSERT_EQ(address % (size % 16 == 0 ? 16 : 8), 0u) << "size " << size;
            fill(piece);
            live.push_back(piece);
            taken += size;
        }
    };
    const std::size_t bytes = platform::pool::kRegionsAfter + 3 * platform::pool::kRegionBytes;
    take_all(bytes);
    const platform::pool::Held held = platform::pool::held();
    ASSERT_GE(held.regions, before.regions + 3);
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Regions the pool maps itself are counted apart, whole.
    EXPECT_EQ(held.mapped, held.regions * platform::pool::kRegionBytes);
#endif
    std::vector<Piece> sorted = live;
    std::sort(sorted.begin(), sorted.end(),
              [](const Piece& a, const Piece& b) { return a.p < b.p; });
    for (std::size_t i = 1; i < sorted.size(); ++i)
        ASSERT_LE(sorted[i - 1].p + sorted[i - 1].size, sorted[i].p) << "overlapping pieces";
    for (const Piece& piece : live) ASSERT_TRUE(intact(piece)) << "size " << piece.size;

    for (const Piece& piece : live) platform::pool::release(piece.p, piece.size);
    live.clear();
    take_all(bytes);
    EXPECT_EQ(platform::pool::held().bytes, held.bytes) << "freed pieces not handed out again";
    for (const Piece& piece : live) ASSERT_TRUE(intact(piece)) << "size " << piece.size;
    for (const Piece& piece : live) platform::pool::release(piece.p, piece.size);
}

}  // namespace

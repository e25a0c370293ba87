#include "platform/core/pool.hpp"

#include <gtest/gtest.h>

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

}  // namespace

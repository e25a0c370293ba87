// The web build's replacement for floating-point std::to_chars must write what the desktop's
// standard library writes, or traces and recordings would read differently in the browser.
#include "backends/web/float_to_chars.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

template <class F>
std::string library_text(F value) {
    // Ample room: the longest shortest-form double, such as -2.2250738585072014e-308, takes 24
    // characters.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    EXPECT_EQ(ec, std::errc());
    // std::to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buf, end);
}

template <class F>
std::vector<F> notable_values() {
    using L = std::numeric_limits<F>;
    // The limits of the type, including subnormals: half of min() and the smallest value of either
    // sign.
    std::vector<F> v = {L::min(),     L::max(),     L::denorm_min(), L::lowest(),
                        L::epsilon(), L::min() / 2, -L::denorm_min()};
    // Some of these meet once narrowed: 123456790 becomes 123456792 as a float, where neighbours
    // are 8 apart. 9007199254740993 is 2^53 + 1, which even a double rounds to 9007199254740992.
    for (double d :
         {0.0,  -0.0, 1.0,  -1.0, 0.1,  0.3,         0.5,         1.0 / 3.0,  2.0,
          1e6,  1e7,  1e-5, 1e21, 1e22, 123456790.0, 123456792.0, 16777216.0, 9007199254740993.0,
          4.35, 0.02})
        v.push_back(static_cast<F>(d));
    // The bound stops p before the multiplication could overflow to infinity, which would never
    // end the loop. For float the last p is about 1e37.
    for (F p = 1; p < L::max() / 10; p *= 10) v.insert(v.end(), {p, -p, 1 / p});
    // Powers of two, where the spacing of floats changes, and their neighbours.
    for (F p = 1; p < L::max() / 2; p *= 2)
        v.insert(v.end(), {p, 1 / p, std::nextafter(p, F(0)), std::nextafter(p, L::infinity()),
                           std::nextafter(1 / p, F(0)), std::nextafter(1 / p, L::infinity())});
    return v;
}

// A fixed stream of bit patterns, so every run checks the same numbers.
template <class Bits>
std::vector<Bits> pattern_stream(int count) {
    std::vector<Bits> out;
    // The state must not start at zero, because shifts and xors would then yield zero forever.
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // For 32-bit patterns the cast keeps the low half of the state.
        out.push_back(static_cast<Bits>(state));
    }
    return out;
}

template <class F, class Bits>
void expect_same_as_library(int random_count) {
    std::vector<F> values = notable_values<F>();
    for (Bits bits : pattern_stream<Bits>(random_count)) {
        const F f = std::bit_cast<F>(bits);
        // Random patterns also encode infinities and NaNs, which are left out of the comparison.
        if (std::isfinite(f)) values.push_back(f);
    }
    int mismatches = 0;
    for (F f : values) {
        const std::string ours = trinchera_compat::shortest_text(f);
        const std::string theirs = library_text(f);
        // The counter rises only on a mismatch, since && skips it when the texts agree. The first
        // ten are printed in detail, the rest only counted.
        if (ours != theirs && ++mismatches <= 10)
            ADD_FAILURE() << "bits " << std::bit_cast<Bits>(f) << ": " << ours << " vs " << theirs;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FloatToChars, FloatsReadLikeTheStandardLibrary) {
    expect_same_as_library<float, std::uint32_t>(60000);
}

TEST(FloatToChars, DoublesReadLikeTheStandardLibrary) {
    expect_same_as_library<double, std::uint64_t>(30000);
}

TEST(FloatToChars, TooSmallABufferIsReported) {
    // Four characters are one too few for "0.125" and exactly enough for "0.25", so the second
    // call also shows that no room is needed for a terminator.
    char buf[4];
    const auto [end, ec] = trinchera_compat::shortest_to_chars(buf, buf + sizeof buf, 0.125f);
    EXPECT_EQ(ec, std::errc::value_too_large);
    // On overflow the returned pointer is the end of the buffer, as with std::to_chars.
    EXPECT_EQ(end, buf + sizeof buf);
    const auto [end2, ec2] = trinchera_compat::shortest_to_chars(buf, buf + sizeof buf, 0.25f);
    EXPECT_EQ(ec2, std::errc());
    EXPECT_EQ(std::string(buf, end2), "0.25");
}

}  // namespace

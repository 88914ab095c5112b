#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "noise_cosine.h"
#include "noise_eval.h"

namespace {

constexpr std::uint32_t LAST_BITS = 0x40490fdbu;  // 3.1415927f
constexpr std::uint32_t STRIDE = 101;

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float FromBits(std::uint32_t b) { return std::bit_cast<float>(b); }

// Expected bits worked out in quad precision. The second group are inputs whose exact
// cosine lies so near a midpoint between floats that the fast polynomial alone mostly
// rounds the wrong way; glibc's cosf gets several of them wrong too.
TEST(NoiseCosine, GivesTheFloatNearestTheExactCosine) {
    const struct {
        std::uint32_t x, expected;
    } cases[] = {
        {0x00000000u, 0x3f800000u},  // 0 -> 1
        {0x00000001u, 0x3f800000u},  // smallest subnormal
        {0x39800000u, 0x3f800000u},  // 2^-12: just above the midpoint below 1
        {0x3f800000u, 0x3f0a5140u},  // 1
        {0x3f860a92u, 0x3effffffu},  // 1.0471976 (pi/3)
        {0x3f490fdbu, 0x3f3504f3u},  // the float nearest pi/4
        {0x3fc90fdau, 0x33a22169u},  // the floats either side of pi/2
        {0x3fc90fdbu, 0xb33bbd2eu}, {0x4016cbe4u, 0xbf3504f3u},  // 2.3561945 (3 pi/4)
        {LAST_BITS, 0xbf800000u},                                // pi's float -> -1

        {0x3dac4fc0u, 0x3f7f182du}, {0x3e0e4199u, 0x3f7d889eu}, {0x3e30b2ccu, 0x3f7c32b9u},
        {0x3e4bf1a4u, 0x3f7af082u}, {0x3f6294f8u, 0x3f221aebu}, {0x3f8626a5u, 0x3eff9eb8u},
        {0x3faa2672u, 0x3e74e5b3u}, {0x3fdb3c0eu, 0xbe10e4b3u}, {0x4010a4bfu, 0xbf22cea3u},
        {0x40186f52u, 0xbf3997f6u}, {0x40259f7cu, 0xbf59bec4u}, {0x4038486cu, 0xbf774096u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bits(NoiseCosine(FromBits(c.x))), c.expected) << "x " << FromBits(c.x);
}

// glibc's x86-64 cosl works in 80-bit extended precision, ample for a float reference;
// mingw's long double functions are not trusted to be, so Windows relies on the hash below.
TEST(NoiseCosine, MatchesLongDoubleCosineOverAStridedSample) {
#ifdef _WIN32
    GTEST_SKIP() << "no trusted long double cosine";
#else
    for (std::uint32_t b = 0; b <= LAST_BITS; b += STRIDE) {
        const float x = FromBits(b);
        const float expected = static_cast<float>(std::cos(static_cast<long double>(x)));
        ASSERT_EQ(Bits(NoiseCosine(x)), Bits(expected)) << "x " << x << " bits " << b;
    }
#endif
}

// The same sample hashed; the constant comes from the correctly rounded values, so every
// platform and compiler must reproduce it.
TEST(NoiseCosine, StridedSampleHasTheSameBitsOnEveryPlatform) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the result bytes
    for (std::uint32_t b = 0; b <= LAST_BITS; b += STRIDE) {
        const std::uint32_t r = Bits(NoiseCosine(FromBits(b)));
        for (int i = 0; i < 4; ++i) {
            hash ^= (r >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    }
    EXPECT_EQ(hash, 0x295f692cbc92a4f7ull);
}

// The exact path's final rounding: a high part exactly halfway between two floats must
// follow the sign of the low part, not round to even.
TEST(NoiseCosine, DoubleDoubleOnAMidpointRoundsTowardTheLowPart) {
    using noise_cosine_detail::RoundToFloat;
    const double mid = 1.0 + 0x1p-24;  // halfway between 1 and the float above
    const float up = 1.0f + 0x1p-23f;
    EXPECT_EQ(RoundToFloat({mid, 0x1p-80}), up);
    EXPECT_EQ(RoundToFloat({mid, -0x1p-80}), 1.0f);
    EXPECT_EQ(RoundToFloat({mid, 0.0}), 1.0f);
    EXPECT_EQ(RoundToFloat({-mid, -0x1p-80}), -up);
    EXPECT_EQ(RoundToFloat({-mid, 0x1p-80}), -1.0f);
    EXPECT_EQ(RoundToFloat({mid + 0x1p-52, -0x1p-60}), up);
}

// Values the shading tests and saved scenes depend on.
TEST(NoiseCosine, ThresholdCurveKeepsItsValues) {
    EXPECT_EQ(Bits(ShapeThreshold(0.25f, 0.0f, 1.0f)), Bits(0.14644662f));
    EXPECT_EQ(Bits(ShapeThreshold(0.5f, 0.0f, 1.0f)), Bits(0.5f));
    EXPECT_EQ(Bits(ShapeThreshold(0.75f, 0.0f, 1.0f)), 0x3f5a827au);
    EXPECT_EQ(Bits(ShapeThreshold(0.1f, 0.0f, 1.0f)), 0x3cc878f0u);
}

}  // namespace

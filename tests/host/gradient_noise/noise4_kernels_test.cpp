// The SIMD kernels return the scalar reference's bits, and noise4 returns theirs.
#include "sdk/noise.h"
#include "hostapp/gradient_noise/noise_testing.h"
#include "noise4_test_points.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

// Random points of every scale plus coordinates on, just off and far from lattice
// lines, so each rounding and range branch of the kernels is exercised.
std::vector<Noise4Sample> KernelSamples() {
    std::vector<Noise4Sample> out;
    for (const float range : {1.0f, 40.0f, 5000.0f, 1.0e7f, 3.0e9f}) {
        // Each range adds 40000 points, 200000 in all, before the mixed ones below.
        const auto some = UniformSamples(40000, range, 101u);
        out.insert(out.end(), some.begin(), some.end());
    }
    // The values sit around the limits of float and int conversion. From 8388608 (2^23) on, floats
    // have no fraction; 2147483520 is the largest float below 2^31, and -2147483904 the first one
    // below -2^31.
    const float special[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             0.5f,
                             -0.5f,
                             1.0e-45f,
                             -1.0e-45f,
                             FLT_MIN,
                             std::nextafter(1.0f, 0.0f),
                             std::nextafter(-1.0f, 0.0f),
                             std::nextafter(0.0f, -1.0f),
                             8388607.5f,
                             -8388607.5f,
                             8388608.0f,
                             -8388609.0f,
                             2147483520.0f,
                             -2147483648.0f,
                             2147483648.0f,
                             -2147483904.0f,
                             1.0e30f,
                             -1.0e30f,
                             FLT_MAX,
                             -FLT_MAX,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    // The fixed seed repeats the same sequence on each run, so a reported mismatch can be
    // reproduced.
    std::mt19937 rng(7u);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(special) - 1);
    std::uniform_real_distribution<float> ordinary(-3.0f, 3.0f);
    for (int i = 0; i < 40000; ++i) {
        float c[4];
        for (float& v : c) {
            // Each coordinate is special or ordinary with even odds, so about one point in sixteen
            // is special in all four and most mix both kinds.
            v = (rng() & 1u) != 0 ? special[pick(rng)] : ordinary(rng);
        }
        out.push_back({Point3(c[0], c[1], c[2]), c[3]});
    }
    return out;
}

TEST(Noise4Kernels, SimdKernelsMatchScalarReferenceBitForBit) {
    // Every other kernel is measured against the scalar one, so without it the test can't go on.
    ASSERT_TRUE(Noise4KernelAvailableForTesting(Noise4Kernel::Scalar));
    std::vector<Noise4Kernel> simd;
    for (const Noise4Kernel k : {Noise4Kernel::Sse2, Noise4Kernel::Sse41, Noise4Kernel::Avx2}) {
        if (Noise4KernelAvailableForTesting(k)) {
            simd.push_back(k);
        }
    }
    // With nothing to compare, the loop below would pass without testing anything, so the test
    // reports a skip instead.
    if (simd.empty()) {
        GTEST_SKIP() << "no SIMD kernel on this machine";
    }
    int mismatches = 0;
    for (const Noise4Sample& s : KernelSamples()) {
        // Comparing bit patterns rather than floats tells -0.0 from 0.0, which == would treat as
        // equal.
        const std::uint32_t expected =
            Bits(Noise4WithKernelForTesting(Noise4Kernel::Scalar, s.p, s.t));
        for (const Noise4Kernel k : simd) {
            const std::uint32_t got = Bits(Noise4WithKernelForTesting(k, s.p, s.t));
            // The count rises on every difference, but only the first ten are printed, so a broken
            // kernel doesn't flood the log. The check after the loop still reports the full total.
            if (got != expected && ++mismatches <= 10) {
                ADD_FAILURE() << "kernel " << static_cast<int>(k) << " at " << s.p.x << ", "
                              << s.p.y << ", " << s.p.z << ", " << s.t << ": " << std::hex << got
                              << " instead of " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Every kernel is compiled in on x86-64, the optimised Windows build included, and chosen
// by the CPU alone, so the comparison above covers each one the CPU can run.
TEST(Noise4Kernels, EveryKernelTheCpuSupportsIsAvailable) {
#if defined(__x86_64__) && defined(__GNUC__)
    // Fills in the CPU data that the feature queries below read.
    __builtin_cpu_init();
    // SSE2 belongs to the x86-64 baseline, so this needs no CPU query.
    EXPECT_TRUE(Noise4KernelAvailableForTesting(Noise4Kernel::Sse2));
    EXPECT_EQ(Noise4KernelAvailableForTesting(Noise4Kernel::Sse41),
              __builtin_cpu_supports("sse4.1") != 0);
#if defined(_WIN32) && !defined(__OPTIMIZE__)
    // Left out of unoptimised Windows builds, whose ymm spills would be misaligned.
    EXPECT_FALSE(Noise4KernelAvailableForTesting(Noise4Kernel::Avx2));
#else
    EXPECT_EQ(Noise4KernelAvailableForTesting(Noise4Kernel::Avx2),
              __builtin_cpu_supports("avx2") != 0);
#endif
#else
    GTEST_SKIP() << "no SIMD kernels on this target";
#endif
}

TEST(Noise4Kernels, Noise4ReturnsTheKernelsValue) {
    // Comparing with the scalar kernel is enough whichever kernel noise4 uses, since the
    // bit-for-bit test holds the others to the same values. ASSERT stops at the first difference.
    for (const Noise4Sample& s : UniformSamples(20000, 100.0f, 3u)) {
        ASSERT_EQ(Bits(noise4(s.p, s.t)),
                  Bits(Noise4WithKernelForTesting(Noise4Kernel::Scalar, s.p, s.t)));
    }
}

}  // namespace

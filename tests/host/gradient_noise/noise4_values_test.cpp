// noise4 values: fixed bits, range, scale headroom, mean and isotropy.
#include "sdk/noise.h"
#include "hostapp/gradient_noise/noise_testing.h"
#include "noise4_test_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Exact results: any change to the algorithm, constants or operation order shows
// here, on every platform the tests run on.
TEST(Noise4Values, GoldenBits) {
    // Results are compared as bit patterns, not as floats, because a float comparison treats -0.0
    // and +0.0 as equal and would hide a changed sign of zero.
    struct Case {
        Point3 p;
        float t;
        std::uint32_t bits;
    };
    // The last two rows sit on whole-number coordinates, where the noise must be exactly +0; a
    // result of -0.0 has the bits 0x80000000 and fails.
    const Case cases[] = {
        {Point3(0.5f, 0.5f, 0.5f), 0.5f, 0x3E7AE148u},
        {Point3(1.25f, -2.75f, 3.5f), 0.125f, 0x3D8BB680u},
        {Point3(-17.3f, 4.01f, 99.9f), -3.3f, 0xBE56D96Au},
        {Point3(1000.7f, -2000.2f, 3000.3f), 77.7f, 0xBD1B00D4u},
        {Point3(0.0f, 0.0f, 0.0f), 0.0f, 0x00000000u},
        {Point3(3.0f, -4.0f, 5.0f), 6.0f, 0x00000000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(noise4(c.p, c.t)), c.bits) << c.p.x << ", " << c.p.y << ", " << c.p.z << ", "
                                                  << c.t << " gave " << noise4(c.p, c.t);
    }
}

// The seed is the same for the three ranges, so the same pattern of points is stretched outwards.
// Near 3.0e5 neighbouring floats are 1/32 apart, which tests the range with coarse positions
// inside a cell.
TEST(Noise4Values, StaysInRangeAndClampsOnlyTheUnclampedValue) {
    float maxAbs = 0.0f;
    for (const float range : {3.0f, 300.0f, 3.0e5f}) {
        for (const Noise4Sample& s : UniformSamples(300000, range, 11u)) {
            const float n = noise4(s.p, s.t);
            const float u = Noise4UnclampedForTesting(s.p, s.t);
            ASSERT_GE(n, -1.0f);
            ASSERT_LE(n, 1.0f);
            // The public value must be the clamped raw value bit for bit: a raw 1.02 has to become
            // 1.0, while 0.4 has to come through untouched.
            ASSERT_EQ(Bits(n), Bits(std::clamp(u, -1.0f, 1.0f)));
            maxAbs = std::max(maxAbs, std::fabs(n));
        }
    }
    // The scale must not waste the range either.
    EXPECT_GT(maxAbs, 0.8f);
}

// Climbs from the most extreme of many samples: the scale must keep even these local
// extremes inside [-1, 1] (so the clamp is the exception), yet bring them close to 1.
TEST(Noise4Values, HillClimbedExtremesStayBelowOne) {
    // A point to climb from: q holds x, y, z and the phase, sign is -1 for a trough so that it can
    // be climbed like a peak, and value serves the sort.
    struct Start {
        float q[4];
        float sign;
        float value;
    };
    std::vector<Start> starts;
    for (const Noise4Sample& s : UniformSamples(2000000, 1000.0f, 29u)) {
        const float u = Noise4UnclampedForTesting(s.p, s.t);
        if (std::fabs(u) > 0.7f) {
            starts.push_back({{s.p.x, s.p.y, s.p.z, s.t}, u > 0.0f ? 1.0f : -1.0f, std::fabs(u)});
        }
    }
    ASSERT_FALSE(starts.empty());
    std::sort(starts.begin(), starts.end(),
              [](const Start& a, const Start& b) { return a.value > b.value; });
    // The list is in descending order here, so this keeps the 40 strongest starts; the min stops
    // resize from adding zeroed entries when fewer were found.
    starts.resize(std::min<std::size_t>(starts.size(), 40));

    float best = 0.0f;
    for (Start& s : starts) {
        // Climbs the unclamped noise, since the clamp would flatten a peak above 1 and hide the
        // overshoot this test looks for. A raw -0.8 with sign -1 counts as 0.8.
        const auto value = [&](const float* q) {
            return s.sign * Noise4UnclampedForTesting(Point3(q[0], q[1], q[2]), q[3]);
        };
        float current = value(s.q);
        // The step halves from 0.05 to about 1.2e-5, which makes 13 rounds, each refining the
        // point the previous one reached.
        for (float step = 0.05f; step > 1.0e-5f; step *= 0.5f) {
            for (bool improved = true; improved;) {
                improved = false;
                for (int k = 0; k < 4; ++k) {
                    for (const float dir : {-1.0f, 1.0f}) {
                        float trial[4] = {s.q[0], s.q[1], s.q[2], s.q[3]};
                        trial[k] += dir * step;
                        const float v = value(trial);
                        // The comparison must be strict: accepting an equal value would let the
                        // search step back and forth on a flat spot without ending.
                        if (v > current) {
                            current = v;
                            s.q[k] = trial[k];
                            improved = true;
                        }
                    }
                }
            }
        }
        best = std::max(best, current);
    }
    EXPECT_LT(best, 1.0f);
    EXPECT_GT(best, 0.85f);
}

TEST(Noise4Values, MeanNearZeroAndSpreadTheSameAlongEveryAxis) {
    const auto samples = UniformSamples(400000, 500.0f, 5u);
    double sum = 0.0, sumSq = 0.0;
    // Correlation with a neighbour half a cell away, along each of the four axes.
    double corr[4] = {0.0, 0.0, 0.0, 0.0};
    for (const Noise4Sample& s : samples) {
        const float n = noise4(s.p, s.t);
        sum += n;
        sumSq += static_cast<double>(n) * n;
        const float along[4] = {noise4(Point3(s.p.x + 0.5f, s.p.y, s.p.z), s.t),
                                noise4(Point3(s.p.x, s.p.y + 0.5f, s.p.z), s.t),
                                noise4(Point3(s.p.x, s.p.y, s.p.z + 0.5f), s.t),
                                noise4(s.p, s.t + 0.5f)};
        for (int k = 0; k < 4; ++k) {
            corr[k] += static_cast<double>(n) * along[k];
        }
    }
    const double count = static_cast<double>(samples.size());
    const double mean = sum / count;
    const double variance = sumSq / count - mean * mean;
    EXPECT_NEAR(mean, 0.0, 0.003);
    EXPECT_GT(variance, 0.02);
    for (int k = 0; k < 4; ++k) {
        // Dividing by the variance turns the mean product into a correlation. The mean is left out
        // because its square, at most 0.000009 within the bound above, is tiny beside a variance
        // over 0.02.
        const double c = corr[k] / count / variance;
        EXPECT_GT(c, 0.1) << "axis " << k;
        EXPECT_NEAR(c, corr[0] / count / variance, 0.03) << "axis " << k;
    }
}

}  // namespace

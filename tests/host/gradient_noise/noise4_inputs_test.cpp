// noise4 at the edges of the float range: non-finite inputs, huge coordinates.
#include "sdk/noise.h"
#include "noise4_test_points.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Puts v into coordinate axis (3 is the phase) of an ordinary point.
Noise4Sample WithCoordinate(int axis, float v) {
    Noise4Sample s{Point3(0.37f, -1.61f, 2.23f), 0.71f};
    if (axis == 3) {
        s.t = v;
    } else {
        s.p[axis] = v;
    }
    return s;
}

TEST(Noise4Inputs, NonFiniteCoordinateGivesZero) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
          std::numeric_limits<float>::signaling_NaN(), inf, -inf}) {
        for (int axis = 0; axis < 4; ++axis) {
            const Noise4Sample s = WithCoordinate(axis, bad);
            EXPECT_EQ(Bits(noise4(s.p, s.t)), 0u) << "axis " << axis << " value " << bad;
        }
    }
    EXPECT_EQ(Bits(noise4(Point3(inf, -inf, inf), std::nanf(""))), 0u);
}

TEST(Noise4Inputs, HugeCoordinatesStayFiniteAndInRange) {
    const float huge[] = {1.0e30f,
                          -1.0e30f,
                          2147483648.0f,
                          -2147483648.0f,
                          2147483520.0f,
                          -2147483520.0f,
                          1099511627776.0f /* 2^40 */,
                          FLT_MAX,
                          -FLT_MAX,
                          8388608.0f /* 2^23 */,
                          8388607.5f,
                          -8388607.5f,
                          16777217.0f,
                          FLT_MIN,
                          -FLT_MIN,
                          1.0e-45f /* smallest subnormal */,
                          -0.0f};
    for (const float v : huge) {
        for (int axis = 0; axis < 4; ++axis) {
            const Noise4Sample s = WithCoordinate(axis, v);
            const float n = noise4(s.p, s.t);
            EXPECT_TRUE(std::isfinite(n)) << "axis " << axis << " value " << v;
            EXPECT_LE(std::fabs(n), 1.0f) << "axis " << axis << " value " << v;
        }
        const float all = noise4(Point3(v, -v, v), -v);
        EXPECT_TRUE(std::isfinite(all)) << v;
    }
}

// From 2^23 on a coordinate has no fractional part: with all four such, every corner
// term vanishes, which is what the header promises.
TEST(Noise4Inputs, AllCoordinatesIntegralGivesExactlyZero) {
    for (const float v : {8388608.0f, -8388610.0f, 3.0e9f, -1.0e30f, FLT_MAX}) {
        EXPECT_EQ(Bits(noise4(Point3(v, v, -v), v)), 0u) << v;
    }
}

// A huge coordinate only picks a lattice slice; the other three still vary.
TEST(Noise4Inputs, HugeCoordinateLeavesTheOthersVarying) {
    for (const float v : {16777216.0f, 1.0e30f, -FLT_MAX}) {
        const float a = noise4(Point3(v, 0.3f, 0.6f), 0.2f);
        const float b = noise4(Point3(v, 0.55f, 0.6f), 0.2f);
        const float c = noise4(Point3(v, 0.3f, 0.6f), 0.45f);
        EXPECT_TRUE(a != b || a != c) << v;
    }
}

// -0.0 and +0.0 are the same point.
TEST(Noise4Inputs, NegativeZeroMatchesPositiveZero) {
    for (int axis = 0; axis < 4; ++axis) {
        const Noise4Sample neg = WithCoordinate(axis, -0.0f);
        const Noise4Sample pos = WithCoordinate(axis, 0.0f);
        EXPECT_EQ(Bits(noise4(neg.p, neg.t)), Bits(noise4(pos.p, pos.t))) << axis;
    }
}

}  // namespace

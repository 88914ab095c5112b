/*
 * Pins the arithmetic of noise evaluation: the threshold curve, the octave sum, the scaling of the
 * sample point and the value that combines them. Results are mostly compared by their bits, so a
 * change of rounding or of a zero's sign fails as surely as a wrong formula. Where the calls to
 * noise4 matter, a ScriptedNoise4 is alive around the call to supply answers and record points and
 * phases; elsewhere noise4 runs unscripted. Two reference versions written out here, a plain curve
 * and an unbounded octave loop, give the results the real functions must reproduce.
 */
#include <gtest/gtest.h>
#include <sdk/noise.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <vector>

#include "noise_test_support.h"
#include "noise_eval.h"

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float QNAN = std::numeric_limits<float>::quiet_NaN();

struct ThresholdCase {
    float f, low, high, expected;
};

TEST(ShapeThreshold, MapsThroughTheCosineCurveBitExactly) {
    // For example, f 0.375 in 0.25 to 0.75 lies a quarter of the way up: 0.5 - cos(pi / 4) * 0.5 =
    // 0.14644662. A NaN in f or low ends at 0, and infinities land on the end of the curve they
    // point to.
    const ThresholdCase cases[] = {
        {0.5f, 0.25f, 0.75f, 0.5f},  {0.375f, 0.25f, 0.75f, 0.14644662f},
        {0.25f, 0.25f, 0.75f, 0.0f}, {0.1f, 0.25f, 0.75f, 0.0f},
        {-3.0f, 0.25f, 0.75f, 0.0f}, {0.75f, 0.25f, 0.75f, 1.0f},
        {1.75f, 0.25f, 0.75f, 1.0f}, {0.5f, 0.0f, 1.0f, 0.5f},
        {1.0f, 0.0f, 1.0f, 1.0f},    {0.0f, 0.0f, 1.0f, 0.0f},
        {0.4f, 0.4f, 0.4f, 0.0f},    {0.39f, 0.4f, 0.4f, 0.0f},
        {0.4001f, 0.4f, 0.4f, 1.0f}, {QNAN, 0.0f, 1.0f, 0.0f},
        {0.5f, QNAN, 1.0f, 0.0f},    {INF, 0.0f, 1.0f, 1.0f},
        {-INF, 0.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bits(ShapeThreshold(c.f, c.low, c.high)), Bits(c.expected))
            << "f " << c.f << " low " << c.low << " high " << c.high;
    }
}

// The curve answers ranges of width 1 and the clamped ends without the general arithmetic;
// every value must still be the one the plain formula gives.
TEST(ShapeThreshold, ShortcutsGiveThePlainFormulasBits) {
    const auto plain = [](float f, float low, float high) {
        // With a NaN high the comparison is false, so hi falls back to low and the range becomes
        // the 0.0001 ramp.
        float hi = high > low ? high : low;
        float d = hi > low ? hi - low : 0.0001f;
        float t = (f - low) / d;
        // The negated test also catches a NaN t and sends it to 0; written as t < 0 it would let
        // the NaN through to the cosine.
        if (!(t >= 0.0f))
            t = 0.0f;
        else if (t > 1.0f)
            t = 1.0f;
        return 0.5f - NoiseCosine(t * 3.1415927f) * 0.5f;
    };
    // The first three ranges have width 1. The fourth needs a real division, and the last has no
    // width, so it uses the 0.0001 divisor.
    const float ranges[][2] = {
        {0.0f, 1.0f}, {0.25f, 1.25f}, {-0.5f, 0.5f}, {0.2f, 0.7f}, {0.3f, 0.3f}};
    for (const auto& r : ranges) {
        for (float f = -0.75f; f < 1.75f; f += 0.0001f)
            ASSERT_EQ(Bits(ShapeThreshold(f, r[0], r[1])), Bits(plain(f, r[0], r[1])))
                << "f " << f << " low " << r[0] << " high " << r[1];
        for (float f : {r[0], r[1], -0.0f, INF, -INF})
            EXPECT_EQ(Bits(ShapeThreshold(f, r[0], r[1])), Bits(plain(f, r[0], r[1])))
                << "f " << f << " low " << r[0] << " high " << r[1];
    }
}

// The bump's four-at-once form against the one-value form, over the curve, its clamped
// ends and special values, and with a value whose cosine needs the exact path.
TEST(ShapeThreshold, FourAtOnceGiveEachValuesBits) {
    // One of the 49 values in (0, 1), found by a search over all of them, whose curve
    // value the fast cosine alone would round the wrong way.
    const float nearMidpoint = std::bit_cast<float>(0x38a2f984u);
    const float x = nearMidpoint * 3.1415927f;
    // Checks the premise: if the fast cosine rounded correctly here, the chosen value would no
    // longer exercise the exact path and the comparison below would prove less.
    ASSERT_NE(static_cast<float>(noise_cosine_detail::FastCosine(x)), NoiseCosine(x));
    const float ranges[][2] = {{0.0f, 1.0f}, {-0.0f, 1.0f}, {0.25f, 1.25f}, {0.2f, 0.7f},
                               {0.3f, 0.3f}, {0.6f, 0.2f},  {QNAN, 1.0f}};
    const float specials[] = {QNAN, INF, -INF, -0.0f, 0.0f, 1.0f, nearMidpoint};
    std::vector<float> values(std::begin(specials), std::end(specials));
    for (float f = -0.75f; f < 1.75f; f += 0.00037f) values.push_back(f);
    for (const auto& r : ranges) {
        // The window of four slides by one value at a time, so nearMidpoint, at index 6, passes
        // through all four positions and meets different neighbours in each.
        for (std::size_t i = 0; i + 4 <= values.size(); ++i) {
            float four[4] = {values[i], values[i + 1], values[i + 2], values[i + 3]};
            // The four values are replaced in place, so the inputs for the comparison are read
            // again from the values vector.
            ShapeThresholds(four, r[0], r[1]);
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(Bits(four[k]), Bits(ShapeThreshold(values[i + k], r[0], r[1])))
                    << "f " << values[i + k] << " low " << r[0] << " high " << r[1];
        }
    }
}

TEST(ShapeThreshold, CoincidingThresholdsRampOverTheTenThousandthAbove) {
    // About 0.00005 above the threshold over a divisor of 0.0001 gives t near 0.5, well inside the
    // ramp; 0.00011 above gives about 1.1, which is clamped to 1.
    float mid = ShapeThreshold(0.40005f, 0.4f, 0.4f);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
    EXPECT_EQ(ShapeThreshold(0.40011f, 0.4f, 0.4f), 1.0f);
}

TEST(ShapeThreshold, HighBelowLowActsAsEqualToLow) {
    const float highs[] = {0.2f, 0.6f, -5.0f, QNAN};
    for (float high : highs) {
        // The steps of 0.00001 put about ten samples inside the ramp from 0.6 to 0.6001, so its
        // slope is compared as well as its flat ends.
        for (float f = 0.55f; f < 0.65f; f += 0.00001f)
            ASSERT_EQ(Bits(ShapeThreshold(f, 0.6f, high)), Bits(ShapeThreshold(f, 0.6f, 0.6f)))
                << "f " << f << " high " << high;
    }
}

// The mapping is (n + 1) * 0.5, so an answer of 0.5 gives 0.75. Levels is 3 here, yet regular
// noise must make a single call, at the unscaled point.
TEST(RawNoise, RegularMapsMinusOneToOneOntoZeroToOne) {
    const float answers[][2] = {{0.0f, 0.5f}, {1.0f, 1.0f}, {-1.0f, 0.0f}, {0.5f, 0.75f}};
    for (const auto& a : answers) {
        ScriptedNoise4 n({a[0]});
        EXPECT_EQ(RawNoise(Point3(1.5f, 2.5f, 3.5f), NOISE_REGULAR, 3.0f, 0.75f), a[1]);
        ASSERT_EQ(n.points.size(), 1u);
        EXPECT_EQ(n.points[0], Point3(1.5f, 2.5f, 3.5f));
        EXPECT_EQ(n.phases[0], 0.75f);
    }
}

// One scripted run: answers are handed to noise4 in call order, and calls is the exact number of
// noise4 calls the octave count must lead to.
struct OctaveCase {
    const char* what;
    int type;
    float levels;
    float phase;
    std::vector<float> answers;
    float expected;
    size_t calls;
};

// Octave i is taken at q * 2^i with the texmap's phase and weighted 1 / 2^i; what is left of
// Levels below one weights one more octave by that fraction.
TEST(RawNoise, OctavesAreSummedAtDoublingFrequencies) {
    // Levels 2.5 gives two whole octaves weighted 1 and 1/2, then a remainder of 0.5 at frequency
    // 4, weighted 0.5 / 4 = 0.125. In the three-octave case the script holds a fourth answer, but
    // a whole Levels leaves no remainder and it must stay unused.
    const OctaveCase cases[] = {
        {"fractal, two octaves", NOISE_FRACTAL, 2.0f, 0.0f, {0.2f, -0.4f}, 0.5f, 2},
        {"fractal, a remainder weighted an eighth",
         NOISE_FRACTAL,
         2.5f,
         0.0f,
         {0.0f, 0.0f, 1.0f},
         (0.125f + 1.0f) * 0.5f,
         3},
        {"fractal, three octaves and no remainder",
         NOISE_FRACTAL,
         3.0f,
         0.0f,
         {1.0f, 1.0f, 1.0f, 1.0f},
         (1.75f + 1.0f) * 0.5f,
         3},
        {"turbulence, a weighted remainder",
         NOISE_TURBULENCE,
         2.5f,
         1.25f,
         {0.5f, -0.25f, 0.8f},
         0.5f + 0.25f / 2.0f + (0.8f * 0.5f) / 4.0f,
         3},
    };
    const Point3 q(0.3f, -1.7f, 2.2f);
    for (const OctaveCase& c : cases) {
        ScriptedNoise4 n(c.answers);
        EXPECT_EQ(Bits(RawNoise(q, c.type, c.levels, c.phase)), Bits(c.expected)) << c.what;
        ASSERT_EQ(n.points.size(), c.calls) << c.what;
        float freq = 1.0f;
        for (size_t i = 0; i < c.calls; ++i, freq += freq) {
            EXPECT_EQ(n.points[i], Point3(q.x * freq, q.y * freq, q.z * freq)) << c.what << i;
            EXPECT_EQ(n.phases[i], c.phase) << c.what << i;
        }
    }
}

// One whole octave has frequency 1 and weight 1, which is exactly the regular formula. A NaN
// Levels takes the same result for fractal noise, unlike turbulence, where the table of low levels
// expects 0 with no call.
TEST(RawNoise, FractalLevelsOneOrNaNIsRegular) {
    for (float x = -3.0f; x < 3.0f; x += 0.37f) {
        Point3 q(x, x * 0.5f + 0.1f, 1.3f - x);
        float regular = RawNoise(q, NOISE_REGULAR, 3.0f, 0.4f);
        EXPECT_EQ(Bits(RawNoise(q, NOISE_FRACTAL, 1.0f, 0.4f)), Bits(regular));
        EXPECT_EQ(Bits(RawNoise(q, NOISE_FRACTAL, QNAN, 0.4f)), Bits(regular));
    }
}

struct LowLevelsCase {
    int type;
    float levels;
    float answer;
    float expected;
    size_t calls;
};

TEST(RawNoise, LevelsBelowOne) {
    // Below one there is only the weighted remainder, taken at the point itself: 0.5 * 0.6 = 0.3,
    // and for fractal (0.3 + 1) * 0.5 = 0.65. With Levels at zero or less the sum is empty, so
    // fractal rests at the middle value 0.5 and turbulence at 0.
    const LowLevelsCase cases[] = {
        {NOISE_FRACTAL, 0.5f, 0.6f, (0.5f * 0.6f + 1.0f) * 0.5f, 1},
        {NOISE_TURBULENCE, 0.5f, -0.6f, 0.5f * 0.6f, 1},
        {NOISE_FRACTAL, 0.0f, 0.6f, 0.5f, 0},
        {NOISE_FRACTAL, -2.0f, 0.6f, 0.5f, 0},
        {NOISE_TURBULENCE, 0.0f, 0.6f, 0.0f, 0},
        {NOISE_TURBULENCE, -INF, 0.6f, 0.0f, 0},
        {NOISE_TURBULENCE, QNAN, 0.6f, 0.0f, 0},
        {NOISE_TURBULENCE, 1.0f, -0.7f, 0.7f, 1},
    };
    for (const auto& c : cases) {
        ScriptedNoise4 n({c.answer});
        EXPECT_EQ(Bits(RawNoise(Point3(1, 2, 3), c.type, c.levels, 0.0f)), Bits(c.expected))
            << "type " << c.type << " levels " << c.levels;
        EXPECT_EQ(n.points.size(), c.calls);
        if (!n.points.empty()) {
            EXPECT_EQ(n.points[0], Point3(1, 2, 3));
        }
    }
}

TEST(RawNoise, TurbulenceIsNeverNegative) {
    for (float x = -5.0f; x < 5.0f; x += 0.113f)
        ASSERT_GE(RawNoise(Point3(x, 0.7f * x, 2.0f), NOISE_TURBULENCE, 3.5f, 0.2f), 0.0f);
}

TEST(RawNoise, UnknownTypeIsZeroWithoutCallingNoise) {
    for (int type : {3, -1, 7}) {
        ScriptedNoise4 n({0.9f});
        EXPECT_EQ(RawNoise(Point3(1, 2, 3), type, 3.0f, 0.0f), 0.0f);
        EXPECT_TRUE(n.points.empty());
        // The thresholds 0 and 1 keep a raw value of 0 at the bottom of the curve, so the combined
        // result must be 0 too.
        EXPECT_EQ(NoiseValue(Point3(1, 2, 3), type, 3.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    }
}

// The octave loop as written without a bound; safe for Levels below 2^24.
float UnboundedOctaves(Point3 q, float levels, float phase, bool absolute) {
    float sum = 0.0f, freq = 1.0f, L = levels;
    // Levels 2.5 runs this loop twice, leaving L at 0.5 for the remainder below. After 128
    // doublings freq is infinite, and a finite n divided by it adds zero.
    while (L >= 1.0f) {
        float n = noise4(Point3(q.x * freq, q.y * freq, q.z * freq), phase);
        if (absolute) n = std::fabs(n);
        L = L - 1.0f;
        sum = sum + n / freq;
        freq = freq + freq;
    }
    if (L > 0.0f) {
        float n = noise4(Point3(q.x * freq, q.y * freq, q.z * freq), phase);
        if (absolute) n = std::fabs(n);
        sum = sum + (n * L) / freq;
    }
    return sum;
}

TEST(RawNoise, OctaveLoopEndsForHugeLevelsWithTheUnboundedResult) {
    const Point3 points[] = {{0.3f, 1.7f, -2.2f}, {0.0f, 0.75f, 0.0f}, {1e-30f, -3.0f, 5.5f}};
    for (const Point3& q : points) {
        // 129 is the first whole Levels that asks for more octaves than there are finite
        // frequencies. 16777215 is 2^24 - 1, so the reference loop still ends, but only after that
        // many rounds; larger values here would hang the test.
        for (float levels : {129.0f, 300.0f, 300.5f, 16777215.0f}) {
            EXPECT_EQ(Bits(RawNoise(q, NOISE_TURBULENCE, levels, 0.3f)),
                      Bits(UnboundedOctaves(q, levels, 0.3f, true)));
            EXPECT_EQ(Bits(RawNoise(q, NOISE_FRACTAL, levels, 0.3f)),
                      Bits((UnboundedOctaves(q, levels, 0.3f, false) + 1.0f) * 0.5f));
        }
        // From 2^24 up L - 1 == L; every octave past the 128th adds exactly nothing.
        for (float levels : {16777216.0f, 1e30f, std::numeric_limits<float>::max(), INF}) {
            EXPECT_EQ(Bits(RawNoise(q, NOISE_TURBULENCE, levels, 0.3f)),
                      Bits(UnboundedOctaves(q, 300.0f, 0.3f, true)));
            EXPECT_EQ(Bits(RawNoise(q, NOISE_FRACTAL, levels, 0.3f)),
                      Bits((UnboundedOctaves(q, 300.0f, 0.3f, false) + 1.0f) * 0.5f));
        }
    }
}

TEST(RawNoise, OctaveLoopCallsNoiseAtMostOncePerFiniteFrequency) {
    ScriptedNoise4 n({0.5f});
    RawNoise(Point3(1, 2, 3), NOISE_FRACTAL, INF, 0.0f);
    // The frequencies 2^0 to 2^127 are the finite powers of two a float reaches by doubling from
    // 1, which makes 128 calls; the next doubling overflows to infinity.
    EXPECT_EQ(n.points.size(), 128u);
}

TEST(SamplePoint, MultipliesByTheReciprocalOfTheSize) {
    EXPECT_EQ(SamplePoint(Point3(50.0f, -25.0f, 0.0f), 25.0f), Point3(2.0f, -1.0f, 0.0f));
    const float size = 49.0f;
    const float r = 1.0f / size;
    // Counts samples where dividing by the size would round differently. Without at least one, the
    // test would also pass for a SamplePoint that divides.
    int differing = 0;
    for (int i = 1; i < 200; ++i) {
        float x = static_cast<float>(i) * 0.7f;
        Point3 q = SamplePoint(Point3(x, x, x), size);
        ASSERT_EQ(Bits(q.x), Bits(x * r));
        if (Bits(x / size) != Bits(x * r)) ++differing;
    }
    EXPECT_GT(differing, 0) << "no sample tells the two roundings apart";
}

TEST(NoiseValue, DegenerateInputsStayInRange) {
    // Zero and the smallest subnormal 1e-45 have infinite reciprocals, so the sample point becomes
    // infinite, or NaN where the coordinate is 0.
    const float sizes[] = {0.0f, -0.0f, -25.0f, QNAN, INF, -INF, 1e-45f};
    const float levels[] = {QNAN, INF, -INF, 16777216.0f, 1e38f, 0.5f, 3.0f};
    const float thresholds[] = {QNAN, INF, -INF, 0.0f, 1.0f};
    const Point3 points[] = {{0.0f, 0.0f, 0.0f}, {12.5f, -3.0f, 7.0f}, {INF, 0.0f, QNAN}};
    for (const Point3& p : points)
        for (float size : sizes)
            for (int type : {0, 1, 2, 5})
                for (float lv : levels)
                    for (float low : thresholds)
                        for (float high : thresholds) {
                            float v = NoiseValue(SamplePoint(p, size), type, lv, QNAN, low, high);
                            // Both comparisons are false for a NaN, so this rejects NaN as well as
                            // values outside 0 to 1.
                            ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
                        }
}

}  // namespace

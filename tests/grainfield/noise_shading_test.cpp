/*
 * Compares what the noise texmap returns for colour, mono and bump with values worked out from
 * SamplePoint, NoiseValue and ShapeThreshold. The fixture holds one texmap and one shade context.
 * A test changes parameters, calls Refresh so that Update brings the cached fields up to date,
 * puts a point into the context and evaluates. Expected values are computed from those same cached
 * fields, so they too depend on the Refresh. Where exact numbers matter, a script replaces the
 * noise function's output.
 */
#include <gtest/gtest.h>
#include <test_shade_context.h>

#include <cmath>

#include "grainfield_test_support.h"

namespace {

class NoiseShading : public ::testing::Test {
protected:
    void SetUp() override { Refresh(); }
    // Each call starts from a fresh FOREVER and drops the narrowed interval, because these tests
    // stay at time 0.
    void Refresh() {
        Interval valid = FOREVER;
        n->Update(0, valid);
    }
    // The noise value the texmap should blend by at object point p with its current cache.
    float ExpectedV(Point3 p) const {
        return NoiseValue(SamplePoint(p, n->size), n->type, n->levels, n->phase, n->lowThresh, n->highThresh);
    }
    // Fixed points rather than random ones, so a failure can be repeated. x runs from -60 to
    // 63.63, y from 11 down to -39.7, and z swings within 40 either side of zero.
    static std::vector<Point3> Points() {
        std::vector<Point3> pts;
        for (int i = 0; i < 40; ++i) {
            float f = static_cast<float>(i);
            pts.emplace_back(f * 3.17f - 60.0f, f * -1.3f + 11.0f, std::sin(f) * 40.0f);
        }
        return pts;
    }

    // Built as a member initialiser, so the texmap exists by the time SetUp refreshes it.
    RefPtr<Noise> n = MakeNoise();
    TestShadeContext sc;
};

TEST_F(NoiseShading, DefaultsGiveGreyOfTheNoiseValue) {
    for (Point3 p : Points()) {
        sc.pObj = p;
        float v = ExpectedV(p);
        // With black as the first colour and white as the second, (1 - v) * 0 + v * 1 leaves v
        // itself in each channel. The comparison is exact, with no tolerance.
        EXPECT_EQ(n->EvalColor(sc), AColor(v, v, v, 1.0f));
    }
}

TEST_F(NoiseShading, ColorTwoMapIsEvaluatedEvenWhereTheWeightIsZero) {
    // The raw pointer is kept so that the test can read the map's call counters and the last
    // context it was given.
    auto* map = new FakeMap(AColor(0.2f, 0.4f, 0.6f, 0.8f));
    n->SetSubTexmap(1, map);
    n->SetColor(0, Color(1.0f, 0.5f, 0.0f), 0);
    Refresh();
    {
        // Each script has a block of its own, so the first is gone before the second is made.
        ScriptedNoise4 minusOne({-1.0f});  // v = 0
        sc.pObj = Point3(1, 2, 3);
        EXPECT_EQ(n->EvalColor(sc), AColor(1.0f, 0.5f, 0.0f, 1.0f));
        // At weight 0 the map adds nothing to the result, but it must still be called. It may
        // write to the shade context, so leaving the call out could be noticed.
        EXPECT_EQ(map->colorCalls, 1);
        EXPECT_EQ(map->lastContext, &sc);
    }
    {
        ScriptedNoise4 zero({0.0f});  // v = 0.5
        // Half of each colour, alpha included: red 0.5 + 0.1 = 0.6, green 0.25 + 0.2 = 0.45, blue
        // 0.3 and alpha 0.5 + 0.4 = 0.9.
        EXPECT_EQ(n->EvalColor(sc), AColor(1.0f * 0.5f + 0.2f * 0.5f, 0.5f * 0.5f + 0.4f * 0.5f,
                                           0.6f * 0.5f, 1.0f * 0.5f + 0.8f * 0.5f));
        EXPECT_EQ(map->colorCalls, 2);
        // The mono of the plain colour is a third of its channel sum, here 1.5 / 3 = 0.5, and the
        // map adds its own mono value. That call has a separate counter.
        EXPECT_EQ(n->EvalMono(sc), (1.5f * 0.33333334f) * 0.5f + map->mono * 0.5f);
        EXPECT_EQ(map->monoCalls, 1);
    }
}

TEST_F(NoiseShading, MonoOfRedAndWhiteIsTheWeightedThird) {
    n->SetColor(0, Color(1, 0, 0), 0);
    Refresh();
    for (Point3 p : Points()) {
        sc.pObj = p;
        float v = ExpectedV(p);
        // Compares bit patterns, so even the order of the multiplications and additions counts.
        // Red alone weighs a third and white weighs 1: v = 0.25 gives 0.25 + 0.25 = 0.5.
        EXPECT_EQ(Bits(n->EvalMono(sc)), Bits((1.0f - v) * 0.33333334f + v)) << p.x;
    }
}

TEST_F(NoiseShading, FlatNoiseValueBumpsToZero) {
    // Regular noise never exceeds 1, so thresholds above it leave v at 0 everywhere.
    n->GetParamBlock()->SetValue(NOISE_PB_LOW_THRESHOLD, 0, 1.5f);
    n->GetParamBlock()->SetValue(NOISE_PB_HIGH_THRESHOLD, 0, 2.0f);
    Refresh();
    for (Point3 p : Points()) {
        sc.pObj = p;
        // The bump is made of differences between neighbouring values, and where they are all 0
        // the result must be exactly zero.
        EXPECT_EQ(n->EvalNormalPerturb(sc), Point3(0, 0, 0));
    }
}

TEST_F(NoiseShading, BumpStepsATenthOfANoiseUnit) {
    const Point3 p(10.0f, -4.0f, 7.5f);
    sc.pObj = p;
    // The four values are used up in the order centre, x, y, z. A raw value r becomes r * 0.5 +
    // 0.5, so 0, 0.2 and -0.2 turn into the 0.5, 0.6 and 0.4 used below.
    ScriptedNoise4 script({0.0f, 0.2f, -0.2f, 0.0f});
    Point3 bump = n->EvalNormalPerturb(sc);
    // Stops the test before the indexing below if the number of samples is not four.
    ASSERT_EQ(script.points.size(), 4u);
    const Point3 q = SamplePoint(p, 25.0f);
    EXPECT_EQ(script.points[0], q);
    EXPECT_EQ(script.points[1], Point3(q.x + 0.1f, q.y, q.z));
    EXPECT_EQ(script.points[2], Point3(q.x, q.y + 0.1f, q.z));
    EXPECT_EQ(script.points[3], Point3(q.x, q.y, q.z + 0.1f));
    // At size 25 the neighbouring samples lie 2.5 coordinate units away.
    EXPECT_NEAR((script.points[1].x - q.x) * 25.0f, 2.5f, 1e-5f);
    const float vc = ShapeThreshold(0.5f, 0.0f, 1.0f);
    // The difference is divided by the step of 0.1, hence the factor 10. The threshold shaping is
    // applied to each sample before the subtraction, not to the slope.
    EXPECT_EQ(bump.x, (ShapeThreshold(0.6f, 0.0f, 1.0f) - vc) * 10.0f);
    EXPECT_EQ(bump.y, (ShapeThreshold(0.4f, 0.0f, 1.0f) - vc) * 10.0f);
    EXPECT_EQ(bump.z, 0.0f);
}

TEST_F(NoiseShading, GBufferIdIsHandedOnOnlyWhenSet) {
    sc.out.gbufId = 3;
    n->EvalColor(sc);
    // With no ID set on the texmap, the 3 already in the context must survive. Once an ID is set
    // it replaces that value, through EvalMono as well as EvalColor.
    EXPECT_EQ(sc.out.gbufId, 3);
    n->SetGBufID(7);
    n->EvalMono(sc);
    EXPECT_EQ(sc.out.gbufId, 7);
}

TEST_F(NoiseShading, OutputStageFiltersEveryResult) {
    n->GetTexOut()->SetInvert(TRUE);
    Refresh();
    sc.pObj = Point3(3, 4, 5);
    float v = ExpectedV(sc.pObj);
    EXPECT_EQ(n->EvalColor(sc), AColor(1.0f - v, 1.0f - v, 1.0f - v, 1.0f));
    EXPECT_EQ(n->EvalMono(sc), 1.0f - ((1.0f - v) * 0.0f + 1.0f * v));
    n->GetTexOut()->SetInvert(FALSE);
    Point3 plain = n->EvalNormalPerturb(sc);
    n->GetTexOut()->SetInvert(TRUE);
    // Inverting turns v into 1 - v, whose slope is the negative of the slope of v, so the whole
    // bump vector changes sign.
    EXPECT_EQ(n->EvalNormalPerturb(sc), -plain);
}

// A world point seen from an object that moved and turned: the object-space point changes,
// the world point stays.
struct Placement {
    Matrix3 objToWorld;
};

TEST_F(NoiseShading, WorldLockKeepsThePatternFixedInWorldSpace) {
    const Placement placements[] = {
        {Matrix3()},
        {Matrix3::Translation(Point3(40.0f, -13.0f, 7.0f))},
        {Matrix3::RotateZ(0.7f) * Matrix3::Translation(Point3(-5.0f, 22.0f, 1.0f))},
        {Matrix3::RotateX(2.1f) * Matrix3::RotateY(-0.4f) * Matrix3::Translation(Point3(3.0f, 3.0f, -30.0f))},
    };
    // A camera that is turned and moved, so a pattern tied to camera space by mistake would not
    // match the world-space reference.
    sc.worldToCam = Matrix3::RotateY(0.3f) * Matrix3::Translation(Point3(0.0f, 0.0f, -100.0f));
    auto* map = new FakeMap();
    n->SetSubTexmap(0, map);
    n->lockToWorld = 1;
    Refresh();
    for (Point3 world : Points()) {
        float reference = ExpectedV(world);
        float unlockedDiffers = 0.0f;
        for (const auto& pl : placements) {
            sc.objToWorld = pl.objToWorld;
            // The same world point in the object's own coordinates. With the object moved by (40,
            // -13, 7), the world point (-60, 11, 0) becomes (-100, 24, -7).
            sc.pObj = Inverse(pl.objToWorld).PointTransform(world);
            n->lockToWorld = 1;
            // A tolerance is needed here because the point goes through an inverse matrix and
            // back, and both steps round.
            EXPECT_NEAR(n->EvalMono(sc), (1.0f - reference) * map->mono + reference, 2e-4f);
            EXPECT_EQ(map->lastContext, &sc);
            n->lockToWorld = 0;
            // Solves mono = (1 - v) * m + v for v, to get back the weight used without the lock.
            // This works as long as the map's mono value m is not 1.
            float unlocked = (n->EvalMono(sc) - map->mono) / (1.0f - map->mono);
            // Keeps the largest difference over the placements. The first one is the identity,
            // where locked and unlocked agree, so a single placement that differs is enough.
            unlockedDiffers = std::fmax(unlockedDiffers, std::fabs(unlocked - reference));
        }
        EXPECT_GT(unlockedDiffers, 1e-3f) << "the object's own frame should carry the pattern";
    }
}

TEST_F(NoiseShading, WorldLockLeavesUvwCoordinatesAlone) {
    n->GetXYZGen()->SetCoordSystem(XYZ_UVW);
    n->GetXYZGen()->SetMapChannel(1);
    Refresh();
    sc.objToWorld = Matrix3::RotateZ(1.1f) * Matrix3::Translation(Point3(9, 8, 7));
    for (Point3 p : Points()) {
        sc.uvw[1] = p * 0.1f;
        sc.pObj = p;
        n->lockToWorld = 0;
        AColor unlocked = n->EvalColor(sc);
        n->lockToWorld = 1;
        // Texture coordinates do not depend on where the object stands, so turning the lock on
        // must give exactly the same colour even with a turned and moved object.
        EXPECT_EQ(n->EvalColor(sc), unlocked);
    }
}

TEST_F(NoiseShading, DegenerateSizesEvaluateWithoutFault) {
    const float sizes[] = {0.0f, -25.0f, std::nanf(""), INFINITY, -INFINITY};
    for (float size : sizes) {
        n->SetSize(size, 0);
        n->GetParamBlock()->SetValue(NOISE_PB_PHASE, 0, INFINITY);
        Refresh();
        for (Point3 p : {Point3(0, 0, 0), Point3(1, -2, 3)}) {
            sc.pObj = p;
            AColor c = n->EvalColor(sc);
            // Comparisons with NaN are false, so this range check turns away NaN as well as values
            // outside 0 to 1.
            EXPECT_TRUE(c.r >= 0.0f && c.r <= 1.0f) << size;
            Point3 b = n->EvalNormalPerturb(sc);
            // Two values between 0 and 1 differ by at most 1, and the factor 10 of the bump makes
            // that 10.
            EXPECT_TRUE(std::fabs(b.x) <= 10.0f) << size;
        }
    }
}

}  // namespace

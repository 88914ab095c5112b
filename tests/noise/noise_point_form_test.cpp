// The texmap's two shortcuts against the long way round: a coordinates stage that keeps no
// point form is still asked for its point, and the octave sum, whose first three calls run
// ahead of their sums, equals the octave loop written out.
#include <gtest/gtest.h>
#include <hostapp/texture/texture_stages.h>
#include <sdk/iparamb.h>
#include <stub_mtl.h>
#include <test_shade_context.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "noise_eval.h"
#include "noise_test_support.h"

namespace {

// A coordinates stage that keeps no form and hands every question to a host stage it owns.
class FormlessXYZGen : public StubMtlBase<XYZGen> {
public:
    explicit FormlessXYZGen(XYZGen* host) : inner(host) {}

    RefPtr<XYZGen> inner;
    int getXYZCalls = 0;

    Class_ID ClassID() override { return Class_ID(0x7E57A0F0u, 1); }
    void GetXYZ(ShadeContext& sc, Point3& p, Point3& dp) override {
        ++getXYZCalls;
        inner->GetXYZ(sc, p, dp);
    }
    void SetCoordSystem(int type) override { inner->SetCoordSystem(type); }
    int GetCoordSystem() override { return inner->GetCoordSystem(); }
    void SetMapChannel(int channel) override { inner->SetMapChannel(channel); }
    int GetMapChannel() override { return inner->GetMapChannel(); }
    void Update(TimeValue t, Interval& valid) override { inner->Update(t, valid); }
};

// A host stage with its source, offset and tiling set.
XYZGen* ConfiguredStage(int coordType) {
    XYZGen* g = GetNewDefaultXYZGen();
    g->SetCoordSystem(coordType);
    g->SetMapChannel(2);
    auto* pb = static_cast<IParamBlock*>(g->GetReference(0));
    pb->SetValue(XYZGEN_PB_OFFSET, 0, Point3(0.37f, -1.1f, 2.9f));
    pb->SetValue(XYZGEN_PB_TILING, 0, Point3(3.3f, 0.7f, -1.9f));
    return g;
}

RefPtr<Noise> NoiseWith(XYZGen* stage, int lockToWorld) {
    RefPtr<Noise> n = MakeNoise();
    n->ReplaceReference(NOISE_REF_XYZGEN, stage);
    n->noiseType = NOISE_FRACTAL;
    n->lockToWorld = lockToWorld;
    n->SetSize(7.5f, 0);
    n->SetLevels(2.5f, 0);
    Interval v = FOREVER;
    n->Update(0, v);
    return n;
}

TEST(NoisePointForm, AStageWithoutAFormIsAskedForItsPoint) {
    TestShadeContext sc;
    sc.objToWorld = Matrix3::RotateZ(0.3f) * Matrix3::Translation(Point3(0.1f, 5.5f, -3.0f));
    sc.worldToCam = Matrix3::RotateX(-1.1f) * Matrix3::Translation(Point3(0.0f, 0.0f, 7.0f));
    sc.uvw[2] = Point3(-0.6f, 0.25f, 0.9f);
    for (int coordType : {XYZ_OBJECT, XYZ_WORLD, XYZ_UVW}) {
        for (int lock : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "source " << coordType << ", lock " << lock);
            auto* formless = new FormlessXYZGen(ConfiguredStage(coordType));
            ASSERT_EQ(formless->PointForm(), nullptr);
            RefPtr<Noise> viaCall = NoiseWith(formless, lock);
            RefPtr<Noise> viaForm = NoiseWith(ConfiguredStage(coordType), lock);
            ASSERT_NE(viaForm->GetXYZGen()->PointForm(), nullptr);
            for (int i = 0; i < 12; ++i) {
                const float f = static_cast<float>(i);
                sc.pObj = Point3(f * 3.17f - 20.0f, f * -1.3f + 11.0f, std::sin(f) * 9.0f);
                sc.uvw[2] = Point3(f * 0.11f, 0.25f - f * 0.07f, 0.9f);
                const int before = formless->getXYZCalls;
                const AColor c1 = viaCall->EvalColor(sc), c2 = viaForm->EvalColor(sc);
                EXPECT_EQ(Bits(c1.r), Bits(c2.r)) << i;
                EXPECT_EQ(Bits(c1.g), Bits(c2.g)) << i;
                EXPECT_EQ(Bits(c1.b), Bits(c2.b)) << i;
                EXPECT_EQ(Bits(c1.a), Bits(c2.a)) << i;
                EXPECT_EQ(Bits(viaCall->EvalMono(sc)), Bits(viaForm->EvalMono(sc))) << i;
                const Point3 b1 = viaCall->EvalNormalPerturb(sc);
                const Point3 b2 = viaForm->EvalNormalPerturb(sc);
                EXPECT_EQ(Bits(b1.x), Bits(b2.x)) << i;
                EXPECT_EQ(Bits(b1.y), Bits(b2.y)) << i;
                EXPECT_EQ(Bits(b1.z), Bits(b2.z)) << i;
                EXPECT_EQ(formless->getXYZCalls, before + 3) << i;
            }
        }
    }
}

// Answers noise4 with the real noise (the same bits through every kernel) and keeps the
// points it was asked at.
class RecordedNoise4 {
public:
    RecordedNoise4() : scope(&Call, this) {}
    std::vector<Point3> points;

private:
    static float Call(void* user, Point3 p, float t) {
        static_cast<RecordedNoise4*>(user)->points.push_back(p);
        return Noise4WithKernelForTesting(Noise4Kernel::Scalar, p, t);
    }
    ScopedNoise4Override scope;
};

// The octave loop as written out: whole octaves add n / freq, the remainder (n * L) / freq.
// Once freq is infinite every further term is noise4 of a non-finite point (0) divided by
// it, which adds nothing, so the loop stops there; it would otherwise never end for Levels
// of 2^25 or more.
float ReferenceOctaveSum(Point3 q, float levels, float phase, bool absolute) {
    float sum = 0.0f;
    float freq = 1.0f;
    float L = levels;
    while (L >= 1.0f && std::isfinite(freq)) {
        float n = noise4(Point3(q.x * freq, q.y * freq, q.z * freq), phase);
        if (absolute) n = std::fabs(n);
        L = L - 1.0f;
        sum = sum + n / freq;
        freq = freq + freq;
    }
    if (L > 0.0f && std::isfinite(freq)) {
        float n = noise4(Point3(q.x * freq, q.y * freq, q.z * freq), phase);
        if (absolute) n = std::fabs(n);
        sum = sum + (n * L) / freq;
    }
    return sum;
}

bool SameFloat(float a, float b) { return std::isnan(a) ? std::isnan(b) : Bits(a) == Bits(b); }

TEST(NoiseOctaveSum, EqualsTheOctaveLoopWrittenOut) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float levelsCases[] = {0.5f, 2.5f, 3.0f, 3.5f, 4.0f, 100.0f, 16777216.0f, inf, nan};
    const Point3 points[] = {
        Point3(0.37f, 1.91f, -2.53f), Point3(-11.2f, 0.004f, 7.75f),
        Point3(0.0f, 0.0f, 0.0f),      // 0 times an infinite freq is NaN
        Point3(1.0e30f, -3.0f, 2.0f),  // overflows part way through the octaves
        Point3(2.0e38f, 1.0f, 1.0f),   // overflows within the first three
    };
    const float phases[] = {0.0f, 0.4f, nan};
    ASSERT_EQ(noise4(Point3(inf, 0.5f, 0.5f), 0.4f), 0.0f);
    ASSERT_EQ(noise4(Point3(nan, 0.5f, 0.5f), 0.4f), 0.0f);
    for (bool absolute : {false, true})
        for (float levels : levelsCases)
            for (const Point3& q : points)
                for (float phase : phases) {
                    SCOPED_TRACE(::testing::Message()
                                 << (absolute ? "turbulence" : "fractal") << ", levels " << levels
                                 << ", q (" << q.x << ", " << q.y << ", " << q.z << "), phase "
                                 << phase);
                    RecordedNoise4 actualCalls;
                    const float actual = OctaveSum(q, levels, phase, absolute);
                    const std::vector<Point3> asked = actualCalls.points;
                    actualCalls.points.clear();
                    const float expected = ReferenceOctaveSum(q, levels, phase, absolute);
                    EXPECT_TRUE(SameFloat(actual, expected))
                        << "actual " << actual << ", expected " << expected;
                    ASSERT_EQ(asked.size(), actualCalls.points.size());
                    for (size_t i = 0; i < asked.size(); ++i) {
                        EXPECT_TRUE(SameFloat(asked[i].x, actualCalls.points[i].x)) << i;
                        EXPECT_TRUE(SameFloat(asked[i].y, actualCalls.points[i].y)) << i;
                        EXPECT_TRUE(SameFloat(asked[i].z, actualCalls.points[i].z)) << i;
                    }
                }
}

}  // namespace

/*
 * Checks what the Noise texmap returns from EvalColor, EvalMono and EvalNormalPerturb, and which
 * queries MyShadeContext passes on to the context it wraps. The NoiseShading tests set up a fresh
 * texmap, run Update through Refresh, and compare its results with values recomputed by the
 * helpers SamplePoint, NoiseValue and ShapeThreshold or scripted through ScriptedNoise4. The
 * MyShadeContext tests put a RecordingContext behind the wrapper and read its log. The last test
 * joins the two halves by shading the texmap on a RecordingContext. Many comparisons are exact, so
 * the expected expressions must keep the order of operations that they pin down.
 */
#include <gtest/gtest.h>
#include <test_shade_context.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

#include "noise_test_support.h"
#include "my_shade_context.h"

namespace {

// Logs every query it receives, with its argument; each answer depends on the query and
// its argument, so that a caller can tell whose answer it got.
class RecordingContext : public ShadeContext {
public:
    // Entries stand in call order as the method name, followed by a space and the argument where
    // that is a number or a frame, as in "Light 2". Queries that take only vectors or a map log
    // the bare name.
    std::vector<std::string> log;
    Point3 pObj{3.0f, -2.0f, 5.0f};
    // The addresses of these tags stand in for light and node pointers. They are only compared,
    // never read through, so no real LightDesc or INode is needed.
    int lightTags[4] = {};
    int nodeTag = 0;

    BOOL InMtlEditor() override { return Log("InMtlEditor"), TRUE; }
    int Antialias() override { return Log("Antialias"), 1; }
    int ProjType() override { return Log("ProjType"), 1; }
    // Masking with 3 keeps the index inside the four tags, so Light(5) gives the same address as
    // Light(1).
    LightDesc* Light(int n) override {
        return Log("Light", n), reinterpret_cast<LightDesc*>(&lightTags[n & 3]);
    }
    TimeValue CurTime() override { return Log("CurTime"), 160; }
    int NodeID() override { return Log("NodeID"), 42; }
    INode* Node() override { return Log("Node"), reinterpret_cast<INode*>(&nodeTag); }
    int FaceNumber() override { return Log("FaceNumber"), 17; }
    Point3 Normal() override { return Log("Normal"), Point3(0.0f, 1.0f, 0.0f); }
    void SetNormal(Point3) override { Log("SetNormal"); }
    Point3 OrigNormal() override { return Log("OrigNormal"), Point3(1.0f, 0.0f, 0.0f); }
    Point3 GNormal() override { return Log("GNormal"), Point3(0.0f, 0.0f, -1.0f); }
    float Curve() override { return Log("Curve"), 0.25f; }
    Point3 V() override { return Log("V"), Point3(0.0f, 0.0f, 1.0f); }
    void SetView(Point3) override { Log("SetView"); }
    Point3 OrigView() override { return Log("OrigView"), Point3(1.0f, 1.0f, 1.0f); }
    Point3 ReflectVector() override { return Log("ReflectVector"), Point3(0.5f, 0.5f, 0.0f); }
    Point3 RefractVector(float ior) override {
        return Log("RefractVector", ior), Point3(ior, 0.0f, 0.0f);
    }
    void SetIOR(float ior) override { Log("SetIOR", ior); }
    float GetIOR() override { return Log("GetIOR"), 1.5f; }
    Point3 CamPos() override { return Log("CamPos"), Point3(0.0f, 0.0f, -9.0f); }
    Point3 P() override { return Log("P"), Point3(7.0f, 8.0f, 9.0f); }
    // The components give a length of exactly 5, which the wrapper's default RayDiam is expected
    // to return.
    Point3 DP() override { return Log("DP"), Point3(0.0f, 3.0f, 4.0f); }
    Point3 PObj() override { return Log("PObj"), pObj; }
    Point3 DPObj() override { return Log("DPObj"), Point3(0.1f, 0.2f, 0.3f); }
    Box3 ObjectBox() override {
        return Log("ObjectBox"), Box3{{-2.0f, -2.0f, -2.0f}, {2.0f, 2.0f, 2.0f}};
    }
    Point3 PObjRelBox() override { return Log("PObjRelBox"), Point3(0.5f, 0.0f, 0.0f); }
    Point3 DPObjRelBox() override { return Log("DPObjRelBox"), Point3(0.0f, 0.5f, 0.0f); }
    void ScreenUV(Point2& uv, Point2& duv) override {
        Log("ScreenUV");
        uv = {0.25f, 0.75f};
        duv = {0.01f, 0.02f};
    }
    IPoint2 ScreenCoord() override { return Log("ScreenCoord"), IPoint2{320, 240}; }
    Point3 UVW(int channel = 0) override {
        return Log("UVW", channel), Point3(static_cast<float>(channel), 0.5f, 0.0f);
    }
    Point3 DUVW(int channel = 0) override {
        return Log("DUVW", channel), Point3(0.0f, static_cast<float>(channel), 0.0f);
    }
    void DPdUVW(Point3 dP[3], int channel = 0) override {
        Log("DPdUVW", channel);
        dP[0] = dP[1] = dP[2] = Point3(static_cast<float>(channel), 1.0f, 1.0f);
    }
    AColor EvalEnvironMap(Texmap*, Point3 view) override {
        return Log("EvalEnvironMap"), AColor(view.x, 0.0f, 0.0f, 1.0f);
    }
    void GetBGColor(Color& bg, Color& transp, BOOL fogBG = TRUE) override {
        Log("GetBGColor", fogBG);
        bg = Color(0.1f, 0.2f, 0.3f);
        transp = Color(0.4f, 0.5f, 0.6f);
    }
    // Kept different from 5, the length of DP, so that a forwarded RayDiam can be told from the
    // base's default.
    float RayDiam() override { return Log("RayDiam"), 99.0f; }
    // This and PointFrom treat each axis differently, mix in the frame number and do not undo each
    // other. A skipped or swapped conversion, or a wrong frame, therefore changes the resulting
    // point.
    Point3 PointTo(const Point3& p, RefFrame ito) override {
        return Log("PointTo", ito),
               Point3(p.x - 1.0f, p.y * 2.0f + static_cast<float>(ito), p.z + 0.5f);
    }
    Point3 PointFrom(const Point3& p, RefFrame ifrom) override {
        return Log("PointFrom", ifrom),
               Point3(p.z + static_cast<float>(ifrom), p.x * 0.5f, p.y - 3.0f);
    }
    Point3 VectorTo(const Point3& p, RefFrame ito) override {
        return Log("VectorTo", ito), p * 2.0f;
    }
    Point3 VectorFrom(const Point3& p, RefFrame ifrom) override {
        return Log("VectorFrom", ifrom), p * 3.0f;
    }
    // Returns the vector unchanged, while the wrapper's default is expected to give a normalised
    // VectorTo result, so the two answers differ.
    Point3 VectorToNoScale(const Point3& p, RefFrame ito) override {
        return Log("VectorToNoScale", ito), p;
    }
    Point3 VectorFromNoScale(const Point3& p, RefFrame ifrom) override {
        return Log("VectorFromNoScale", ifrom), p;
    }
    Matrix3 MatrixTo(RefFrame ito) override {
        return Log("MatrixTo", ito), Matrix3::Translation(Point3(1, 2, 3));
    }
    Matrix3 MatrixFrom(RefFrame ifrom) override {
        return Log("MatrixFrom", ifrom), Matrix3::RotateZ(0.5f);
    }
    // Logs first and then lets the base do its work, so that recording does not replace the effect
    // of the call.
    void SetGBufferID(int id) override {
        Log("SetGBufferID", id);
        ShadeContext::SetGBufferID(id);
    }
    void ResetOutput(int n = -1) override {
        Log("ResetOutput", n);
        ShadeContext::ResetOutput(n);
    }

private:
    void Log(const char* what) { log.emplace_back(what); }
    // std::to_string writes a float with six decimals, so 1.25 is logged as "RefractVector
    // 1.250000". Expected entries are built with the same function.
    void Log(const char* what, float arg) {
        log.push_back(std::string(what) + " " + std::to_string(arg));
    }
    // RefFrame and BOOL arguments also land in this overload, which is why REF_WORLD appears in
    // the log as 1 and FALSE as 0.
    void Log(const char* what, int arg) {
        log.push_back(std::string(what) + " " + std::to_string(arg));
    }
};

using Calls = std::vector<std::string>;

class NoiseShading : public ::testing::Test {
protected:
    void SetUp() override { Refresh(); }
    // Tests call this after changing sizes, thresholds, colours or maps, because evaluation and
    // ExpectedV work from what Update has cached. The lockToWorld flag is switched between
    // evaluations without it.
    void Refresh() {
        Interval valid = FOREVER;
        n->Update(0, valid);
    }
    // The noise value the texmap should blend by at object point p with its current cache.
    float ExpectedV(Point3 p) const {
        return NoiseValue(SamplePoint(p, n->CachedSize()), n->noiseType, n->levels, n->phase,
                          n->lowThresh, n->highThresh);
    }
    // Forty points spread over both signs: x runs from -60 to about 63.6, y from 11 down to -39.7,
    // and z swings within 40 either way.
    static std::vector<Point3> Points() {
        std::vector<Point3> pts;
        for (int i = 0; i < 40; ++i) {
            float f = static_cast<float>(i);
            pts.emplace_back(f * 3.17f - 60.0f, f * -1.3f + 11.0f, std::sin(f) * 40.0f);
        }
        return pts;
    }

    RefPtr<Noise> n = MakeNoise();
    TestShadeContext sc;
};

// With the default colours the blend reduces to v in each colour channel, so the noise value can
// be read straight from the result.
TEST_F(NoiseShading, DefaultsGiveGreyOfTheNoiseValue) {
    for (Point3 p : Points()) {
        sc.pObj = p;
        float v = ExpectedV(p);
        EXPECT_EQ(n->EvalColor(sc), AColor(v, v, v, 1.0f));
    }
}

TEST_F(NoiseShading, ColorTwoMapIsEvaluatedEvenWhereTheWeightIsZero) {
    auto* map = new FakeMap(AColor(0.2f, 0.4f, 0.6f, 0.8f));
    n->SetSubTexmap(1, map);
    n->SetColor(0, Color(1.0f, 0.5f, 0.0f), 0);
    Refresh();
    {
        // The inner block ends this script's override of noise4 before the next one is installed.
        // An answer of -1 maps to (-1 + 1) * 0.5 = 0, which leaves the map no weight, yet it must
        // still be asked once.
        ScriptedNoise4 minusOne({-1.0f});  // v = 0
        sc.pObj = Point3(1, 2, 3);
        EXPECT_EQ(n->EvalColor(sc), AColor(1.0f, 0.5f, 0.0f, 1.0f));
        EXPECT_EQ(map->colorCalls, 1);
        EXPECT_EQ(map->lastContext, &sc);
    }
    {
        ScriptedNoise4 zero({0.0f});  // v = 0.5
        // Comes to about (0.6, 0.45, 0.3, 0.9). Alpha is blended like the other channels, with the
        // fixed colour counting as alpha 1 and the map bringing its 0.8.
        EXPECT_EQ(n->EvalColor(sc), AColor(1.0f * 0.5f + 0.2f * 0.5f, 0.5f * 0.5f + 0.4f * 0.5f,
                                           0.6f * 0.5f, 1.0f * 0.5f + 0.8f * 0.5f));
        EXPECT_EQ(map->colorCalls, 2);
        // The fixed colour contributes the third of its channel sum, 1.5 * 0.33333334 or about
        // 0.5. The map contributes its own mono answer, not an average of its colour.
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
        // Red alone has intensity 0.33333334, and white's three channels round to exactly 1, so
        // its term is plain v. At v = 0.25 the result is about 0.75 * 0.3333 + 0.25 = 0.5.
        EXPECT_EQ(Bits(n->EvalMono(sc)), Bits((1.0f - v) * 0.33333334f + v)) << p.x;
    }
}

// Colours whose intensity changes bits if the sum is grouped otherwise or divided by 3.
TEST_F(NoiseShading, MonoOfAFixedColourSumsRedAndGreenThenBlueAndMultiplies) {
    const Color colours[] = {{0.1f, 0.2f, 0.35f}, {0.1f, 0.9f, 0.7f}, {0.1f, 0.1f, 0.45f}};
    // Counts how often another way of computing the intensity gives different bits. Without such
    // differences the bit comparison below could pass for the wrong formula.
    int otherwise = 0;
    for (const Color& c : colours) {
        const float expected = ((c.r + c.g) + c.b) * 0.33333334f;
        if (Bits(expected) != Bits((c.r + (c.g + c.b)) * 0.33333334f)) ++otherwise;
        if (Bits(expected) != Bits(((c.r + c.g) + c.b) / 3.0f)) ++otherwise;
        for (int slot : {0, 1}) {
            n->SetColor(slot, c, 0);
            // The other slot holds a grey of different intensity. It should get weight 0, so a
            // swapped slot or weight shows up in the result.
            n->SetColor(1 - slot, Color(0.5f, 0.5f, 0.5f), 0);
            Refresh();
            ScriptedNoise4 script({slot == 0 ? -1.0f : 1.0f});  // all weight on this slot
            EXPECT_EQ(Bits(n->EvalMono(sc)), Bits(expected))
                << c.r << " " << c.g << " " << c.b << " slot " << slot;
        }
    }
    // Three colours times two other formulas make six cases, and each must differ, which proves
    // that the chosen colours can tell the formulas apart.
    EXPECT_EQ(otherwise, 6);
}

TEST_F(NoiseShading, BlendWeighsInputOneByOneMinusVAndInputTwoByV) {
    const Color c1(0.3f, 0.7f, 0.1f), c2(0.9f, 0.2f, 0.65f);
    n->SetColor(0, c1, 0);
    n->SetColor(1, c2, 0);
    Refresh();
    const float m1 = ((c1.r + c1.g) + c1.b) * 0.33333334f,
                m2 = ((c2.r + c2.g) + c2.b) * 0.33333334f;
    int lerpDiffers = 0;
    for (float answer : {0.37f, -0.61f, 0.05f, 0.83f, -0.2f, 0.6f}) {
        ScriptedNoise4 script({answer});
        // Repeats the path from a raw noise answer to the weight: 0.37 becomes (0.37 + 1) * 0.5 =
        // 0.685, which then goes through the thresholds 0 and 1.
        const float v = ShapeThreshold((answer + 1.0f) * 0.5f, 0.0f, 1.0f);
        const float u = 1.0f - v;
        const AColor got = n->EvalColor(sc);
        const AColor want(c1.r * u + c2.r * v, c1.g * u + c2.g * v, c1.b * u + c2.b * v,
                          1.0f * u + 1.0f * v);
        EXPECT_EQ(Bits(got), Bits(want)) << answer;
        EXPECT_EQ(Bits(n->EvalMono(sc)), Bits((1.0f - v) * m1 + m2 * v)) << answer;
        const float pairs[3][2] = {{c1.r, c2.r}, {c1.g, c2.g}, {c1.b, c2.b}};
        // c1 * u + c2 * v and c1 + (c2 - c1) * v are equal on paper but can round differently. At
        // least one of the 18 comparisons must differ, or the test could not tell which form the
        // texmap uses.
        for (const auto& pr : pairs)
            if (Bits(pr[0] * u + pr[1] * v) != Bits(pr[0] + (pr[1] - pr[0]) * v)) ++lerpDiffers;
    }
    EXPECT_GT(lerpDiffers, 0);
}

TEST_F(NoiseShading, FlatNoiseValueBumpsToZero) {
    // Regular noise never exceeds 1, so thresholds above it leave v at 0 everywhere.
    n->GetParamBlock()->SetValue(NOISE_PB_LOW_THRESHOLD, 0, 1.5f);
    // With both thresholds above the noise range the centre and its three neighbours share the
    // value 0, so every difference the bump is made of is exactly zero.
    n->GetParamBlock()->SetValue(NOISE_PB_HIGH_THRESHOLD, 0, 2.0f);
    Refresh();
    for (Point3 p : Points()) {
        sc.pObj = p;
        EXPECT_EQ(n->EvalNormalPerturb(sc), Point3(0, 0, 0));
    }
}

TEST_F(NoiseShading, BumpStepsATenthOfANoiseUnit) {
    const Point3 p(10.0f, -4.0f, 7.5f);
    sc.pObj = p;
    // The answers are used up in call order: the centre first, then the neighbours along x, y and
    // z. Evaluating them in another order would assign the slopes to the wrong axes.
    ScriptedNoise4 script({0.0f, 0.2f, -0.2f, 0.0f});
    Point3 bump = n->EvalNormalPerturb(sc);
    // Asserts rather than expects, because the lines below index the first four points and must
    // not run past the end.
    ASSERT_EQ(script.points.size(), 4u);
    const Point3 q = SamplePoint(p, 25.0f);
    EXPECT_EQ(script.points[0], q);
    EXPECT_EQ(script.points[1], Point3(q.x + 0.1f, q.y, q.z));
    EXPECT_EQ(script.points[2], Point3(q.x, q.y + 0.1f, q.z));
    EXPECT_EQ(script.points[3], Point3(q.x, q.y, q.z + 0.1f));
    // At size 25 the neighbouring samples lie 2.5 coordinate units away.
    EXPECT_NEAR((script.points[1].x - q.x) * 25.0f, 2.5f, 1e-5f);
    const float vc = ShapeThreshold(0.5f, 0.0f, 1.0f);
    // Before shaping, the four answers become 0.5, 0.6, 0.4 and 0.5. Each component is the shaped
    // neighbour minus the shaped centre, times 10 to divide by the 0.1 step, so x and y take
    // values from opposite sides of the centre and z cancels out.
    EXPECT_EQ(bump.x, (ShapeThreshold(0.6f, 0.0f, 1.0f) - vc) * 10.0f);
    EXPECT_EQ(bump.y, (ShapeThreshold(0.4f, 0.0f, 1.0f) - vc) * 10.0f);
    EXPECT_EQ(bump.z, 0.0f);
}

TEST_F(NoiseShading, GBufferIdIsHandedOnOnlyWhenSet) {
    // A value placed beforehand shows whether the texmap writes at all: while it has no id of its
    // own, the 3 must survive the evaluation.
    sc.out.gbufId = 3;
    n->EvalColor(sc);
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
    // The default colours have intensities 0 and 1, so the blend is v, and inversion is applied to
    // the blended result rather than to the inputs.
    EXPECT_EQ(n->EvalMono(sc), 1.0f - ((1.0f - v) * 0.0f + 1.0f * v));
    n->GetTexOut()->SetInvert(FALSE);
    // Inversion is switched here without a Refresh, so the evaluation has to see the output
    // stage's current setting. Turning 1 - v into a slope only changes its sign, hence the negated
    // bump.
    Point3 plain = n->EvalNormalPerturb(sc);
    n->GetTexOut()->SetInvert(TRUE);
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
        {Matrix3::RotateX(2.1f) * Matrix3::RotateY(-0.4f) *
         Matrix3::Translation(Point3(3.0f, 3.0f, -30.0f))},
    };
    // The camera is turned and moved away from the world's origin, so that a point left in camera
    // space would not pass for a world point.
    sc.worldToCam = Matrix3::RotateY(0.3f) * Matrix3::Translation(Point3(0.0f, 0.0f, -100.0f));
    auto* map = new FakeMap();
    n->SetSubTexmap(0, map);
    n->lockToWorld = 1;
    Refresh();
    for (Point3 world : Points()) {
        // The reference samples the noise directly at the world point, with no object transform
        // involved, so it is the same for all placements.
        float reference = ExpectedV(world);
        float unlockedDiffers = 0.0f;
        for (const auto& pl : placements) {
            sc.objToWorld = pl.objToWorld;
            // Works backwards to the object-space point that this placement carries to the same
            // world point. Inverting and transforming again rounds, which is why the comparison
            // below allows 2e-4.
            sc.pObj = Inverse(pl.objToWorld).PointTransform(world);
            n->lockToWorld = 1;
            EXPECT_NEAR(n->EvalMono(sc), (1.0f - reference) * map->mono + reference, 2e-4f);
            // The sub-map must receive the renderer's own context even under world lock, not the
            // wrapper whose position has been replaced.
            EXPECT_EQ(map->lastContext, &sc);
            n->lockToWorld = 0;
            // Solves mono = (1 - v) * m + v for v, which gives (mono - m) / (1 - m), where m is
            // the map's intensity. This needs m to differ from 1.
            float unlocked = (n->EvalMono(sc) - map->mono) / (1.0f - map->mono);
            // Only the largest difference counts, because the identity placement leaves the point
            // where it was and gives nearly none.
            unlockedDiffers = std::fmax(unlockedDiffers, std::fabs(unlocked - reference));
        }
        EXPECT_GT(unlockedDiffers, 1e-3f) << "the object's own frame should carry the pattern";
    }
}

TEST_F(NoiseShading, WorldLockLeavesUvwCoordinatesAlone) {
    n->GetXYZGen()->SetCoordSystem(XYZ_UVW);
    n->GetXYZGen()->SetMapChannel(1);
    Refresh();
    // The object is turned and moved so that object and world positions differ, and a lock that
    // touched the UVW path would change the colour.
    sc.objToWorld = Matrix3::RotateZ(1.1f) * Matrix3::Translation(Point3(9, 8, 7));
    for (Point3 p : Points()) {
        sc.uvw[1] = p * 0.1f;
        sc.pObj = p;
        n->lockToWorld = 0;
        AColor unlocked = n->EvalColor(sc);
        n->lockToWorld = 1;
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
            // Written as a range check because a NaN fails both comparisons, so this also rules
            // out a NaN result.
            EXPECT_TRUE(c.r >= 0.0f && c.r <= 1.0f) << size;
            Point3 b = n->EvalNormalPerturb(sc);
            // Values of v lie between 0 and 1, so a difference of two cannot exceed 1, and times
            // 10 the slope stays within 10.
            EXPECT_TRUE(std::fabs(b.x) <= 10.0f) << size;
        }
    }
}

struct WrappedQuery {
    const char* what;
    std::function<void(ShadeContext&)> ask;
    Calls reaches;  // what the wrapped context hears of it
};

TEST(MyShadeContext, ForwardsTheAbstractQueriesAndFourDefaultedOnes) {
    Point3 v(1.0f, 2.0f, 3.0f);
    // The lambdas below capture these by reference as places for the results. The test looks only
    // at the log and ignores what is written here.
    Point2 uv, duv;
    Point3 dP[3];
    Color bg, tr;
    const WrappedQuery forwarded[] = {
        {"InMtlEditor", [](ShadeContext& s) { s.InMtlEditor(); }, {"InMtlEditor"}},
        {"ProjType", [](ShadeContext& s) { s.ProjType(); }, {"ProjType"}},
        {"Light", [](ShadeContext& s) { s.Light(2); }, {"Light 2"}},
        {"CurTime", [](ShadeContext& s) { s.CurTime(); }, {"CurTime"}},
        {"NodeID", [](ShadeContext& s) { s.NodeID(); }, {"NodeID"}},
        {"FaceNumber", [](ShadeContext& s) { s.FaceNumber(); }, {"FaceNumber"}},
        {"Normal", [](ShadeContext& s) { s.Normal(); }, {"Normal"}},
        {"SetNormal", [&](ShadeContext& s) { s.SetNormal(v); }, {"SetNormal"}},
        {"GNormal", [](ShadeContext& s) { s.GNormal(); }, {"GNormal"}},
        {"Curve", [](ShadeContext& s) { s.Curve(); }, {"Curve"}},
        {"V", [](ShadeContext& s) { s.V(); }, {"V"}},
        {"SetView", [&](ShadeContext& s) { s.SetView(v); }, {"SetView"}},
        {"ReflectVector", [](ShadeContext& s) { s.ReflectVector(); }, {"ReflectVector"}},
        {"RefractVector",
         [](ShadeContext& s) { s.RefractVector(1.25f); },
         {"RefractVector " + std::to_string(1.25f)}},
        {"CamPos", [](ShadeContext& s) { s.CamPos(); }, {"CamPos"}},
        {"P", [](ShadeContext& s) { s.P(); }, {"P"}},
        {"DP", [](ShadeContext& s) { s.DP(); }, {"DP"}},
        {"DPObj", [](ShadeContext& s) { s.DPObj(); }, {"DPObj"}},
        {"ObjectBox", [](ShadeContext& s) { s.ObjectBox(); }, {"ObjectBox"}},
        {"PObjRelBox", [](ShadeContext& s) { s.PObjRelBox(); }, {"PObjRelBox"}},
        {"DPObjRelBox", [](ShadeContext& s) { s.DPObjRelBox(); }, {"DPObjRelBox"}},
        {"ScreenUV", [&](ShadeContext& s) { s.ScreenUV(uv, duv); }, {"ScreenUV"}},
        {"ScreenCoord", [](ShadeContext& s) { s.ScreenCoord(); }, {"ScreenCoord"}},
        {"UVW", [](ShadeContext& s) { s.UVW(3); }, {"UVW 3"}},
        {"DUVW", [](ShadeContext& s) { s.DUVW(2); }, {"DUVW 2"}},
        {"DPdUVW", [&](ShadeContext& s) { s.DPdUVW(dP, 1); }, {"DPdUVW 1"}},
        {"EvalEnvironMap",
         [&](ShadeContext& s) { s.EvalEnvironMap(nullptr, v); },
         {"EvalEnvironMap"}},
        {"GetBGColor", [&](ShadeContext& s) { s.GetBGColor(bg, tr, FALSE); }, {"GetBGColor 0"}},
        {"PointTo", [&](ShadeContext& s) { s.PointTo(v, REF_WORLD); }, {"PointTo 1"}},
        {"PointFrom", [&](ShadeContext& s) { s.PointFrom(v, REF_OBJECT); }, {"PointFrom 2"}},
        {"VectorTo", [&](ShadeContext& s) { s.VectorTo(v, REF_CAMERA); }, {"VectorTo 0"}},
        {"VectorFrom", [&](ShadeContext& s) { s.VectorFrom(v, REF_WORLD); }, {"VectorFrom 1"}},
        // The base's defaults, run on the wrapper, reach the wrapped context only through
        // the queries they are defined by.
        {"PObj", [](ShadeContext& s) { s.PObj(); }, {}},
        {"MatrixTo", [](ShadeContext& s) { s.MatrixTo(REF_WORLD); }, {}},
        {"MatrixFrom", [](ShadeContext& s) { s.MatrixFrom(REF_OBJECT); }, {}},
        {"Antialias", [](ShadeContext& s) { s.Antialias(); }, {}},
        {"Node", [](ShadeContext& s) { s.Node(); }, {}},
        {"SetIOR", [](ShadeContext& s) { s.SetIOR(1.5f); }, {}},
        {"GetIOR", [](ShadeContext& s) { s.GetIOR(); }, {}},
        {"SetGBufferID", [](ShadeContext& s) { s.SetGBufferID(9); }, {}},
        {"ResetOutput", [](ShadeContext& s) { s.ResetOutput(0); }, {}},
        {"OrigNormal", [](ShadeContext& s) { s.OrigNormal(); }, {"Normal"}},
        {"OrigView", [](ShadeContext& s) { s.OrigView(); }, {"V"}},
        {"RayDiam", [](ShadeContext& s) { s.RayDiam(); }, {"DP"}},
        {"VectorToNoScale",
         [&](ShadeContext& s) { s.VectorToNoScale(v, REF_WORLD); },
         {"VectorTo 1"}},
        {"VectorFromNoScale",
         [&](ShadeContext& s) { s.VectorFromNoScale(v, REF_OBJECT); },
         {"VectorFrom 2"}},
    };
    RecordingContext inner;
    MyShadeContext wrapper(&inner, Point3(40.0f, 50.0f, 60.0f));
    for (const auto& q : forwarded) {
        // The log is emptied before each query and then compared as a whole, so an extra or
        // repeated call fails as well. An empty list means that the wrapped context must hear
        // nothing.
        inner.log.clear();
        q.ask(wrapper);
        EXPECT_EQ(inner.log, q.reaches) << q.what;
    }
}

TEST(MyShadeContext, AnswersAreTheWrappedContextsExceptPositionAndFrames) {
    RecordingContext inner;
    inner.out.gbufId = 5;
    MyShadeContext w(&inner, Point3(40.0f, 50.0f, 60.0f));
    const Point3 v(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(w.PObj(), Point3(40.0f, 50.0f, 60.0f));
    EXPECT_TRUE(w.MatrixTo(REF_WORLD).IsIdentity());
    EXPECT_TRUE(w.MatrixFrom(REF_OBJECT).IsIdentity());
    EXPECT_EQ(w.InMtlEditor(), TRUE);
    EXPECT_EQ(w.ProjType(), 1);
    EXPECT_EQ(w.NodeID(), 42);
    EXPECT_EQ(w.Curve(), 0.25f);
    EXPECT_EQ(w.CurTime(), 160);
    EXPECT_EQ(w.FaceNumber(), 17);
    // Compares addresses: the wrapper must hand back the very pointer that the wrapped context
    // gives for the same index.
    EXPECT_EQ(w.Light(2), inner.Light(2));
    EXPECT_EQ(w.RefractVector(1.25f), Point3(1.25f, 0.0f, 0.0f));
    EXPECT_EQ(w.UVW(3), Point3(3.0f, 0.5f, 0.0f));
    EXPECT_EQ(w.DUVW(2), Point3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(w.PointTo(v, REF_WORLD), inner.PointTo(v, REF_WORLD));
    EXPECT_EQ(w.PointFrom(v, REF_OBJECT), inner.PointFrom(v, REF_OBJECT));
    EXPECT_EQ(w.VectorFrom(v, REF_WORLD), v * 3.0f);
    EXPECT_EQ(w.EvalEnvironMap(nullptr, v), AColor(1.0f, 0.0f, 0.0f, 1.0f));
    Color bg, tr;
    w.GetBGColor(bg, tr);
    EXPECT_EQ(tr, Color(0.4f, 0.5f, 0.6f));
    // The base defaults, not the wrapped context's own overrides.
    EXPECT_EQ(w.Antialias(), 0);
    EXPECT_EQ(w.Node(), nullptr);
    EXPECT_EQ(w.GetIOR(), 1.0f);
    // The default asks Normal, giving (0, 1, 0), and not the wrapped context's OrigNormal, which
    // would be (1, 0, 0).
    EXPECT_EQ(w.OrigNormal(), inner.Normal());
    EXPECT_EQ(w.RayDiam(), 5.0f);
    EXPECT_EQ(w.VectorToNoScale(v, REF_WORLD), Normalize(v * 2.0f));
    w.SetGBufferID(9);
    // The wrapper has its own output record: the 9 is stored there, and the wrapped context keeps
    // its 5.
    EXPECT_EQ(w.out.gbufId, 9);
    EXPECT_EQ(inner.out.gbufId, 5);
}

// The front end asks the renderer's context for the position and its two conversions, in
// that order, then hands the stage the wrapper, whose position the stage reads instead.
TEST_F(NoiseShading, WorldLockAsksTheRenderersContextThenTheStageAsksTheWrapper) {
    using Eval = std::function<void(Noise&, ShadeContext&)>;
    const Eval evals[] = {
        [](Noise& t, ShadeContext& c) { t.EvalColor(c); },
        [](Noise& t, ShadeContext& c) { t.EvalMono(c); },
        [](Noise& t, ShadeContext& c) { t.EvalNormalPerturb(c); },
    };
    auto* m1 = new FakeMap();
    auto* m2 = new FakeMap();
    n->SetSubTexmap(0, m1);
    n->SetSubTexmap(1, m2);
    n->SetSize(49.0f, 0);
    n->SetGBufID(7);
    Refresh();
    RecordingContext rc;
    // Follows the same two conversions by hand: (3, -2, 5) goes through the object frame to (7,
    // 1.5, -5) and then to the world as (6, 4, -4.5). The calls are logged too, but the loop
    // clears the log before each evaluation.
    const Point3 world = rc.PointTo(rc.PointFrom(rc.pObj, REF_OBJECT), REF_WORLD);
    for (int lock : {1, 0}) {
        n->lockToWorld = lock;
        for (const auto& eval : evals) {
            rc.log.clear();
            // Cleared for each evaluation so that a context left by an earlier one cannot satisfy
            // the checks at the end.
            m1->lastContext = m2->lastContext = nullptr;
            ScriptedNoise4 script({0.3f});
            eval(*n, rc);
            const Calls head = lock ? Calls{"SetGBufferID 7", "PObj", "PointFrom 2", "PointTo 1"}
                                    : Calls{"SetGBufferID 7", "PObj"};
            // Guards the iterator range below, which would run past the end of a shorter log.
            ASSERT_GE(rc.log.size(), head.size());
            EXPECT_EQ(
                Calls(rc.log.begin(), rc.log.begin() + static_cast<std::ptrdiff_t>(head.size())),
                head)
                << lock;
            // Counted over the whole log: under lock, a second PObj would mean that the
            // coordinates stage had gone round the wrapper to the renderer's context.
            EXPECT_EQ(std::count(rc.log.begin(), rc.log.end(), "PObj"), 1) << lock;
            ASSERT_FALSE(script.points.empty());
            const Point3 q = SamplePoint(lock ? world : rc.pObj, 49.0f);
            EXPECT_EQ(Bits(script.points[0].x), Bits(q.x)) << lock;
            EXPECT_EQ(Bits(script.points[0].y), Bits(q.y)) << lock;
            EXPECT_EQ(Bits(script.points[0].z), Bits(q.z)) << lock;
            // An evaluation that does not reach the first map leaves its pointer null, and then
            // there is no context to check.
            if (m1->lastContext) {
                EXPECT_EQ(m1->lastContext, &rc);
                EXPECT_EQ(m2->lastContext, &rc);
            }
        }
    }
}

}  // namespace

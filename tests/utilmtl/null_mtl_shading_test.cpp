// Shading through the utility material: visibility by ray level and shadow mode, the base
// layer, the sub-material blend, normal overrides, displacement and the colour queries.
#include "null_mtl_doubles.h"

#include <gtest/gtest.h>
#include <test_shade_context.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the renderer left in the output before the material ran.
ShadeOutput StaleOutput() {
    ShadeOutput o;
    o.flags = 0xABC;
    o.c = Color(0.1f, 0.2f, 0.3f);
    o.t = Color(0.4f, 0.5f, 0.6f);
    o.ior = 2.5f;
    o.gbufId = 9;
    // The count is 2 although three slots are filled. The third slot lies past the count, so a
    // test can tell whether a reset or a blend stops where the count says.
    o.nElements = 2;
    o.elementVals[0] = AColor(0.5f, 0.5f, 0.5f, 0.5f);
    o.elementVals[1] = AColor(0.25f, 0.75f, 0.125f, 1.0f);
    o.elementVals[2] = AColor(3.0f, 3.0f, 3.0f, 3.0f);
    return o;
}

// The loop runs over the full array and not just nElements, so a stray write past the count also
// fails the comparison.
void ExpectSameOutput(const ShadeOutput& a, const ShadeOutput& b) {
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.c, b.c);
    EXPECT_EQ(a.t, b.t);
    EXPECT_EQ(a.ior, b.ior);
    EXPECT_EQ(a.gbufId, b.gbufId);
    EXPECT_EQ(a.nElements, b.nElements);
    for (int i = 0; i < HOST_SHADEOUTPUT_ELEMENTS; ++i)
        EXPECT_EQ(a.elementVals[i], b.elementVals[i]) << i;
}

// Each test gets a new material and context. The usual order is to set parameters, attach children
// and then call Shade(), which updates first. Normals and backFace set on sc are left alone by the
// helpers, so they can be set at any point before that call.
struct ShadeFixture : ::testing::Test {
    MtlPtr m{NewNullMtl()};
    TestShadeContext sc;

    void SetUp() override { sc.out = StaleOutput(); }

    // Tests that call a query directly, without Shade(), must call this after their last parameter
    // change.
    void Update() {
        Interval v = FOREVER;
        m->Update(0, v);
    }
    // The output is made stale again on each call, so a second Shade() in one test cannot pass on
    // values left by the first. Counters kept in sc are not cleared and add up over the test.
    void Shade(int rayLevel = 0, ULONG mode = SCMODE_NORMAL) {
        Update();
        sc.rayLevel = rayLevel;
        sc.mode = mode;
        sc.out = StaleOutput();
        m->Shade(sc);
    }
    // The sub-material is attached before it is returned, and the tests go on to set its fields
    // through the pointer. They never delete it themselves.
    FakeMtl* AddSub(Color c, Color t, float amount = 1.0f) {
        auto* sub = new FakeMtl;
        sub->result.c = c;
        sub->result.t = t;
        m->SetSubMtl(0, sub);
        m->SetSubMtlAmount(amount, 0);
        return sub;
    }
    // The tests use slot 0 for bump, 1 for displacement, 2 for colour and 3 for transparency.
    FakeMap* AddMap(int slot, AColor c = {}) {
        auto* map = new FakeMap;
        map->color = c;
        m->SetSubTexmap(slot, map);
        return map;
    }
};

// Shaded means the output was reset and holds the default base layer. Transparent means only
// colour and transparency were replaced, by black and white, with the other stale fields kept.
// Untouched means the whole stale output is still there.
enum class Seen { Shaded, Transparent, Untouched };

// For a normal ray outside the visible band, outOfBounds 1 expects Transparent and 0 expects
// Untouched. rtShadows matters in the shadow-mode rows, where it alone decides the result.
struct BandCase {
    const char* name;
    int low, high, invert, outOfBounds, rtShadows;
    ULONG mode;
    int rayLevel;
    Seen expected;
};

class BandTest : public ShadeFixture, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandTest, Visibility) {
    const BandCase& c = GetParam();
    m->SetRayLevelLow(c.low, 0);
    m->SetRayLevelHigh(c.high, 0);
    m->SetRayLevelInvert(c.invert, 0);
    m->SetOutOfBoundsMode(c.outOfBounds, 0);
    m->SetRTShadows(c.rtShadows, 0);
    Shade(c.rayLevel, c.mode);

    // Starting from the stale values means that a change to any field other than the two replaced
    // below makes the comparison fail.
    ShadeOutput expected = StaleOutput();
    switch (c.expected) {
        case Seen::Shaded:
            EXPECT_EQ(sc.out.flags, 0u);
            EXPECT_EQ(sc.out.c, Color(1.0f, 0.0f, 1.0f));
            EXPECT_EQ(sc.out.t, Color(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(sc.out.gbufId, 0);
            EXPECT_EQ(sc.out.nElements, 0);
            EXPECT_EQ(sc.out.ior, 1.0f);
            // A shaded output has been reset, so the comparison with the stale copy after the
            // switch must be skipped.
            return;
        case Seen::Transparent:
            expected.c = Color(0.0f, 0.0f, 0.0f);
            expected.t = Color(1.0f, 1.0f, 1.0f);
            break;
        case Seen::Untouched: break;
    }
    ExpectSameOutput(sc.out, expected);
}

constexpr ULONG N = SCMODE_NORMAL;
constexpr ULONG S = SCMODE_SHADOW;

// Both ends belong to the band: with 0 and 100, levels 0 and 100 shade while -1 and 101 do not.
// Ends 5 and 2 act as 2 to 5, and inverting the band 1 to 1 hides level 1 alone. In shadow mode
// the band and the out-of-bounds mode have no effect: rtShadows 0 is transparent even at level 1,
// and rtShadows 1 shades even at level 101. The lambda turns each name into part of the test's
// name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BandTest,
    ::testing::Values(
        BandCase{"DefaultsLevel101", 0, 100, 0, 1, 1, N, 101, Seen::Transparent},
        BandCase{"DefaultsLevel0", 0, 100, 0, 1, 1, N, 0, Seen::Shaded},
        BandCase{"DefaultsLevel100", 0, 100, 0, 1, 1, N, 100, Seen::Shaded},
        BandCase{"DefaultsLevelMinus1", 0, 100, 0, 1, 1, N, -1, Seen::Transparent},
        BandCase{"SwappedEndsLevel1", 5, 2, 0, 1, 1, N, 1, Seen::Transparent},
        BandCase{"SwappedEndsLevel2", 5, 2, 0, 1, 1, N, 2, Seen::Shaded},
        BandCase{"SwappedEndsLevel5", 5, 2, 0, 1, 1, N, 5, Seen::Shaded},
        BandCase{"SwappedEndsLevel6", 5, 2, 0, 1, 1, N, 6, Seen::Transparent},
        BandCase{"InvertedLevel0", 1, 1, 1, 1, 1, N, 0, Seen::Shaded},
        BandCase{"InvertedLevel1", 1, 1, 1, 1, 1, N, 1, Seen::Transparent},
        BandCase{"InvertedLevel2", 1, 1, 1, 1, 1, N, 2, Seen::Shaded},
        BandCase{"PassThroughOutOfBand", 0, 100, 0, 0, 1, N, 101, Seen::Untouched},
        BandCase{"PassThroughInverted", 1, 1, 1, 0, 1, N, 1, Seen::Untouched},
        BandCase{"PassThroughInBand", 0, 100, 0, 0, 1, N, 3, Seen::Shaded},
        BandCase{"ShadowNoRTShadowsInBand", 0, 100, 0, 1, 0, S, 1, Seen::Transparent},
        BandCase{"ShadowNoRTShadowsOutOfBand", 0, 100, 0, 1, 0, S, 101, Seen::Transparent},
        BandCase{"ShadowNoRTShadowsPassThrough", 0, 100, 0, 0, 0, S, 101, Seen::Transparent},
        BandCase{"ShadowRTShadowsOutOfBand", 0, 100, 0, 1, 1, S, 101, Seen::Shaded},
        BandCase{"ShadowRTShadowsPassThroughOutOfBand", 0, 100, 0, 0, 1, S, 101, Seen::Shaded},
        BandCase{"ShadowRTShadowsInverted", 1, 1, 1, 1, 1, S, 1, Seen::Shaded}),
    [](const ::testing::TestParamInfo<BandCase>& p) { return std::string(p.param.name); });

TEST_F(ShadeFixture, SwappedBandEndsStayAsStored) {
    m->SetRayLevelLow(5, 0);
    m->SetRayLevelHigh(2, 0);
    // Level 3 lies between the ends in either order, so it shades only if the material orders them
    // when it uses them. The getters and the parameter block must still report what was set.
    Shade(3);
    EXPECT_EQ(sc.out.c, Color(1.0f, 0.0f, 1.0f));
    Interval v = FOREVER;
    EXPECT_EQ(m->GetRayLevelLow(0, v), 5);
    EXPECT_EQ(m->GetRayLevelHigh(0, v), 2);
    EXPECT_EQ(m->GetParamBlock()->GetInt(NULL_MTL_PB_RAY_LEVEL_LOW), 5);
}

struct BaseCase {
    const char* name;
    Color color, transparency;
    int preMultiply;
    Color expectedC, expectedT;
};

class BaseLayerTest : public ShadeFixture, public ::testing::WithParamInterface<BaseCase> {};

// The expected values are exact because the inputs are binary fractions, so plain equality is
// enough.
TEST_P(BaseLayerTest, ColourAndTransparency) {
    const BaseCase& c = GetParam();
    m->SetColor(c.color, 0);
    m->SetTransparency(c.transparency, 0);
    m->SetPreMultiply(c.preMultiply, 0);
    Shade();
    EXPECT_EQ(sc.out.c, c.expectedC);
    EXPECT_EQ(sc.out.t, c.expectedT);
    EXPECT_EQ(sc.out.flags, 0u);
    EXPECT_EQ(sc.out.gbufId, 0);
    EXPECT_EQ(sc.out.nElements, 0);
}

// Pre-multiplying scales each colour channel by one minus its transparency, and the transparency
// itself passes through. PerChannel gives 0.5 x 0.75 = 0.375, 1 x 0 = 0 and 0.25 x 1 = 0.25.
// NoClamping gives 2 x (1 - 1.5) = -1, -1 x 1 = -1 and 1 x (1 + 1) = 2, so values outside 0 to 1
// must survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseLayerTest,
    ::testing::Values(
        BaseCase{"Defaults", {1, 0, 1}, {0, 0, 0}, 1, {1, 0, 1}, {0, 0, 0}},
        BaseCase{"HalfTransparentPreMultiplied",
                 {1, 1, 1},
                 {0.5f, 0.5f, 0.5f},
                 1,
                 {0.5f, 0.5f, 0.5f},
                 {0.5f, 0.5f, 0.5f}},
        BaseCase{"HalfTransparentStraight",
                 {1, 1, 1},
                 {0.5f, 0.5f, 0.5f},
                 0,
                 {1, 1, 1},
                 {0.5f, 0.5f, 0.5f}},
        BaseCase{
            "PerChannel", {0.5f, 1, 0.25f}, {0.25f, 1, 0}, 1, {0.375f, 0, 0.25f}, {0.25f, 1, 0}},
        BaseCase{"NoClamping", {2, -1, 1}, {1.5f, 0, -1}, 1, {-1, -1, 2}, {1.5f, 0, -1}}),
    [](const ::testing::TestParamInfo<BaseCase>& p) { return std::string(p.param.name); });

TEST_F(ShadeFixture, MapsBlendFromTheBaseValuesAndExtrapolate) {
    m->SetColor(Color(0.25f, 0.5f, 0.75f), 0);
    m->SetTransparency(Color(0.0f, 0.5f, 1.0f), 0);
    // The alpha of 7 in both maps is there to show up if it ever took part in the blend.
    FakeMap* colour = AddMap(2, AColor(1.0f, 0.0f, 0.5f, 7.0f));
    FakeMap* trans = AddMap(3, AColor(1.0f, 1.0f, 0.0f, 7.0f));
    m->SetColorAmount(0.5f, 0);
    m->SetTransAmount(0.25f, 0);
    m->SetPreMultiply(0, 0);
    Shade();
    // Each channel is base + amount x (map - base). Red is 0.25 + 0.5 x 0.75 = 0.625, and the red
    // transparency is 0 + 0.25 x 1 = 0.25.
    EXPECT_EQ(sc.out.c, Color(0.625f, 0.25f, 0.625f));
    EXPECT_EQ(sc.out.t, Color(0.25f, 0.625f, 0.75f));
    m->SetPreMultiply(1, 0);
    Shade();
    // Pre-multiplying comes after the map blend: the factors 0.75, 0.375 and 0.25 are one minus
    // the blended transparencies, not one minus the base ones.
    EXPECT_EQ(sc.out.c, Color(0.625f * 0.75f, 0.25f * 0.375f, 0.625f * 0.25f));

    // An amount above one runs past the map's value: red is 0.25 + 2 x 0.75 = 1.75 and green is
    // 0.5 - 2 x 0.5 = -0.5, neither of them clamped.
    m->SetColorAmount(2.0f, 0);
    m->SetPreMultiply(0, 0);
    Shade();
    EXPECT_EQ(sc.out.c, Color(1.75f, -0.5f, 0.25f));
    // Three Shade() calls make three evaluations, so each map is asked once per sample.
    EXPECT_EQ(colour->colorCalls, 3);
    EXPECT_EQ(trans->colorCalls, 3);
}

TEST_F(ShadeFixture, InactiveMapsAreNeverEvaluated) {
    FakeMap* colour = AddMap(2, AColor(0.0f, 1.0f, 0.0f));
    FakeMap* trans = AddMap(3, AColor(1.0f, 1.0f, 1.0f));
    m->SetColorOn(0, 0);
    // A NaN amount has to count as inactive. If it entered the blend, the transparency would turn
    // into NaN.
    m->SetTransAmount(std::numeric_limits<float>::quiet_NaN(), 0);
    Shade();
    EXPECT_EQ(sc.out.c, Color(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(sc.out.t, Color(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(colour->colorCalls, 0);
    EXPECT_EQ(trans->colorCalls, 0);
}

TEST_F(ShadeFixture, IorOverride) {
    Shade();
    EXPECT_EQ(sc.iorSetCalls, 0);
    m->SetIOROn(1, 0);
    m->SetIOR(2.25f, 0);
    Shade();
    // The counter runs on over the whole test, so the 1 comes from this second call alone. It also
    // shows that the override is off until SetIOROn.
    EXPECT_EQ(sc.iorSetCalls, 1);
    EXPECT_EQ(sc.iorSet, 2.25f);
    // Out of band nothing is shaded, so nothing is overridden.
    Shade(101);
    EXPECT_EQ(sc.iorSetCalls, 1);
}

struct BlendCase {
    const char* name;
    float amount;
    Color expectedC, expectedT;
};

class SubBlendTest : public ShadeFixture, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(SubBlendTest, SubMaterialOverTheBase) {
    FakeMtl* sub = AddSub(Color(0.5f, 0.25f, 1.0f), Color(0.25f, 0.5f, 0.0f), GetParam().amount);
    // Flags are not weighted by the amount: the quarter case expects the same 0x10 as the full
    // one.
    sub->result.flags = 0x10;
    Shade();
    EXPECT_EQ(sub->shadeCalls, 1);
    EXPECT_EQ(sc.out.c, GetParam().expectedC);
    EXPECT_EQ(sc.out.t, GetParam().expectedT);
    EXPECT_EQ(sc.out.flags, 0x10u);
    // The sub-material shaded into a reset output; the element count was kept.
    const ShadeOutput& seen = sub->outputSeen;
    EXPECT_EQ(seen.flags, 0u);
    EXPECT_EQ(seen.c, Color(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(seen.t, Color(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(seen.ior, 1.0f);
    EXPECT_EQ(seen.gbufId, 0);
    EXPECT_EQ(seen.nElements, 2);
    EXPECT_EQ(seen.elementVals[0], AColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(seen.elementVals[1], AColor(0.0f, 0.0f, 0.0f, 0.0f));
    // The reset clears just the two counted slots. The third keeps its stale value.
    EXPECT_EQ(seen.elementVals[2], StaleOutput().elementVals[2]);
}

// The output is (1 - amount) x base + amount x sub-material, over the default base colour (1, 0,
// 1) with no transparency. At a quarter, red is 0.75 x 1 + 0.25 x 0.5 = 0.875 and the green
// transparency is 0.25 x 0.5 = 0.125.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubBlendTest,
    ::testing::Values(
        BlendCase{"AmountOne", 1.0f, {0.5f, 0.25f, 1.0f}, {0.25f, 0.5f, 0.0f}},
        BlendCase{"AmountQuarter", 0.25f, {0.875f, 0.0625f, 1.0f}, {0.0625f, 0.125f, 0.0f}}),
    [](const ::testing::TestParamInfo<BlendCase>& p) { return std::string(p.param.name); });

// The switch, a zero amount and a NaN amount must each disable the sub-material without help from
// the others. Both settings are written on each round, so no case leans on the one before it. The
// call count is never cleared, so a single shade in any round shows up.
TEST_F(ShadeFixture, SubMaterialOffOrAtZeroIsNeverShaded) {
    const struct {
        const char* name;
        int on;
        float amount;
    } cases[] = {
        {"off", 0, 1.0f}, {"zero", 1, 0.0f}, {"nan", 1, std::numeric_limits<float>::quiet_NaN()}};
    FakeMtl* sub = AddSub(Color(0.5f, 0.5f, 0.5f), Color(0.5f, 0.5f, 0.5f));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m->SetSubMtlOn(c.on, 0);
        m->SetSubMtlAmount(c.amount, 0);
        Shade();
        EXPECT_EQ(sub->shadeCalls, 0);
        EXPECT_EQ(sc.out.c, Color(1.0f, 0.0f, 1.0f));
        EXPECT_EQ(sc.out.t, Color(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(sc.out.nElements, 0);
    }
}

TEST_F(ShadeFixture, FacetedShadesWithTheFaceNormalAndRestores) {
    FakeMtl* sub = AddSub(Color(0.5f, 0.5f, 0.5f), Color());
    FakeMap* colour = AddMap(2, AColor(1.0f, 1.0f, 1.0f));
    m->SetFaceted(1, 0);
    sc.normal = Point3(0.0f, 0.6f, 0.8f);
    sc.gNormal = Point3(0.0f, 1.0f, 0.0f);
    Shade();
    EXPECT_EQ(sub->normalSeen, Point3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(colour->normalSeen, Point3(0.0f, 1.0f, 0.0f));
    // The context belongs to the caller, so the smooth normal has to be back once Shade returns,
    // or later work on the same sample would see the face normal.
    EXPECT_EQ(sc.normal, Point3(0.0f, 0.6f, 0.8f));
}

// Records every normal the material sets, so a restore shows even when it changes nothing.
class NormalLogContext : public TestShadeContext {
public:
    std::vector<Point3> set;
    // Forwarding to the base keeps the context working as usual, so the material reads back the
    // normals it has set.
    void SetNormal(Point3 p) override {
        set.push_back(p);
        TestShadeContext::SetNormal(p);
    }
};

// Each override sets the normal once, and one restore at the end serves them all: faceted or bump
// alone gives two calls, both together give three and not four. With neither, the normal must not
// be set at all.
TEST(NullMtlNormals, RestoredWheneverOverriddenEvenToTheSameValue) {
    const Point3 n0(0.0f, 0.0f, 1.0f);
    const struct {
        const char* name;
        int faceted;
        bool bump;
        std::vector<Point3> expected;
    } cases[] = {
        {"neither", 0, false, {}},
        // The face normal equals N0 and the perturbation is zero: nothing moves, all is set.
        {"faceted", 1, false, {n0, n0}},
        {"bump", 0, true, {n0, n0}},
        {"both", 1, true, {n0, n0, n0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MtlPtr m(NewNullMtl());
        auto* bump = new FakeMap;
        bump->perturb = Point3(0.0f, 0.0f, 0.0f);
        // The bump map is attached in each case, so the switch alone decides whether it is used.
        m->SetSubTexmap(0, bump);
        m->SetBumpOn(c.bump ? 1 : 0, 0);
        m->SetFaceted(c.faceted, 0);
        Interval v = FOREVER;
        m->Update(0, v);
        NormalLogContext sc;
        sc.normal = n0;
        sc.gNormal = n0;
        m->Shade(sc);
        // The logged normals are all equal, so the length of the list is what tells the cases
        // apart.
        EXPECT_EQ(sc.set, c.expected);
    }
}

struct BumpCase {
    const char* name;
    BOOL backFace;
    int faceted;
    float amount;
    Point3 expectedBeforeNormalising;
};

class BumpTest : public ShadeFixture, public ::testing::WithParamInterface<BumpCase> {};

TEST_P(BumpTest, PerturbedNormal) {
    const BumpCase& c = GetParam();
    FakeMtl* sub = AddSub(Color(0.5f, 0.5f, 0.5f), Color());
    FakeMap* bump = AddMap(0);
    FakeMap* colour = AddMap(2);
    bump->perturb = Point3(1.0f, 0.5f, 0.0f);
    m->SetBumpAmount(c.amount, 0);
    m->SetFaceted(c.faceted, 0);
    sc.backFace = c.backFace;
    sc.normal = Point3(0.0f, 0.0f, 1.0f);
    sc.gNormal = Point3(0.0f, 1.0f, 0.0f);
    Shade();
    // The comparison is exact, so the expected vector goes through FNormalize; normalising it
    // another way might round differently.
    const Point3 expected = FNormalize(c.expectedBeforeNormalising);
    EXPECT_EQ(sub->normalSeen, expected);
    EXPECT_EQ(colour->normalSeen, expected);
    // The normal restored is the one from before both overrides, even when the bump started from
    // the face normal.
    EXPECT_EQ(sc.normal, Point3(0.0f, 0.0f, 1.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BumpTest,
    ::testing::Values(BumpCase{"FrontFace", FALSE, 0, 2.0f, {2.0f, 1.0f, 1.0f}},
                      BumpCase{"BackFace", TRUE, 0, 2.0f, {-2.0f, -1.0f, 1.0f}},
                      BumpCase{"NegativeAmount", FALSE, 0, -2.0f, {-2.0f, -1.0f, 1.0f}},
                      BumpCase{"NegativeAmountBackFace", TRUE, 0, -2.0f, {2.0f, 1.0f, 1.0f}},
                      BumpCase{"OnTheFaceNormal", FALSE, 1, 0.5f, {0.5f, 1.25f, 0.0f}}),
    [](const ::testing::TestParamInfo<BumpCase>& p) { return std::string(p.param.name); });

TEST_F(ShadeFixture, BumpAtAmountZeroLeavesTheNormal) {
    FakeMtl* sub = AddSub(Color(0.5f, 0.5f, 0.5f), Color());
    FakeMap* bump = AddMap(0);
    bump->perturb = Point3(1.0f, 0.0f, 0.0f);
    m->SetBumpAmount(0.0f, 0);
    sc.normal = Point3(0.0f, 0.0f, 1.0f);
    Shade();
    EXPECT_EQ(sub->normalSeen, Point3(0.0f, 0.0f, 1.0f));
}

// The base layer carries no elements, so what the sub-material wrote reaches the output
// weighted by its amount alone, over the sub-material's count; nothing past that count is
// touched.
TEST_F(ShadeFixture, SubMaterialElementsReachTheOutputThroughTheBlend) {
    const struct {
        const char* name;
        int iorOn;
        float expectedIor;  // 0.75 x the base layer's index + 0.25 x the sub-material's 2
    } cases[] = {{"baseIndexOne", 0, 1.25f}, {"baseIndexOverridden", 1, 1.625f}};
    FakeMtl* sub = AddSub(Color(0.5f, 0.5f, 0.5f), Color(0.0f, 0.0f, 0.0f), 0.25f);
    sub->result.ior = 2.0f;
    sub->result.gbufId = 5;
    sub->result.flags = 0x20;
    sub->onShade = [](ShadeContext& s) {
        // The count is raised to 3 while four slots are written, so the fourth is the one that
        // must come through unweighted.
        s.out.nElements = 3;
        s.out.elementVals[0] = AColor(4.0f, 2.0f, 1.0f, 0.5f);
        s.out.elementVals[1] = AColor(-4.0f, 8.0f, 0.0f, 1.0f);
        s.out.elementVals[2] = AColor(1.0f, 1.0f, 1.0f, 1.0f);
        s.out.elementVals[3] = AColor(9.0f, 9.0f, 9.0f, 9.0f);
    };
    m->SetIOR(1.5f, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m->SetIOROn(c.iorOn, 0);
        Shade();
        EXPECT_EQ(sc.out.nElements, 3);
        // Each counted slot is scaled by the amount: 0.25 x (4, 2, 1, 0.5) = (1, 0.5, 0.25,
        // 0.125).
        EXPECT_EQ(sc.out.elementVals[0], AColor(1.0f, 0.5f, 0.25f, 0.125f));
        EXPECT_EQ(sc.out.elementVals[1], AColor(-1.0f, 2.0f, 0.0f, 0.25f));
        EXPECT_EQ(sc.out.elementVals[2], AColor(0.25f, 0.25f, 0.25f, 0.25f));
        EXPECT_EQ(sc.out.elementVals[3], AColor(9.0f, 9.0f, 9.0f, 9.0f));
        // The ID and the flags are taken over whole, unlike the colours, the index and the
        // elements, which are weighted.
        EXPECT_EQ(sc.out.gbufId, 5);
        EXPECT_EQ(sc.out.flags, 0x20u);
        EXPECT_EQ(sc.out.ior, c.expectedIor);
    }
}

struct DisplacementCase {
    const char* name;
    int dispOn;
    int subOn;
    float expected;
};

class DisplacementTest : public ShadeFixture,
                         public ::testing::WithParamInterface<DisplacementCase> {};

// The sum is map value x displacement amount + sub-material displacement x its amount: 0.5 x 2 + 1
// x 0.5 = 1.5. Switching one side off drops just its own term.
TEST_P(DisplacementTest, MapPlusWeightedSubMaterial) {
    FakeMap* disp = AddMap(1);
    disp->mono = 0.5f;
    m->SetDisplacementAmount(2.0f, 0);
    m->SetDisplacementOn(GetParam().dispOn, 0);
    FakeMtl* sub = AddSub(Color(), Color(), 0.5f);
    sub->displacement = 1.0f;
    m->SetSubMtlOn(GetParam().subOn, 0);
    Update();
    EXPECT_EQ(m->EvalDisplacement(sc), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplacementTest,
                         ::testing::Values(DisplacementCase{"Both", 1, 1, 1.5f},
                                           DisplacementCase{"MapOnly", 1, 0, 1.0f},
                                           DisplacementCase{"SubOnly", 0, 1, 0.5f},
                                           DisplacementCase{"Neither", 0, 0, 0.0f}),
                         [](const ::testing::TestParamInfo<DisplacementCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(ShadeFixture, DisplacementValidity) {
    // With no map and no sub-material nothing limits the displacement in time.
    EXPECT_EQ(m->DisplacementValidity(0), FOREVER);
    FakeMap* disp = AddMap(1);
    disp->validity = Interval(10, 20);
    m->SetDisplacementAmount(1.0f, 0);
    FakeMtl* sub = AddSub(Color(), Color());
    sub->displacementValidity = Interval(15, 30);
    Update();
    // The count is read after Update(), so the check below sees only what the validity query adds,
    // which is exactly one update of the map.
    const int mapUpdates = disp->updateCalls;
    // The result is the overlap of the active sources: 10 to 20 and 15 to 30 leave 15 to 20, even
    // though the queried time 12 lies outside it. Each source switched off below stops narrowing
    // the interval.
    EXPECT_EQ(m->DisplacementValidity(12), Interval(15, 20));
    EXPECT_EQ(disp->updateCalls, mapUpdates + 1);
    m->SetDisplacementOn(0, 0);
    Update();
    EXPECT_EQ(m->DisplacementValidity(12), Interval(15, 30));
    m->SetSubMtlOn(0, 0);
    Update();
    EXPECT_EQ(m->DisplacementValidity(12), FOREVER);
}

TEST_F(ShadeFixture, ColourQueriesWithoutAnActiveSubMaterial) {
    m->SetTransparency(Color(0.3f, 0.6f, 0.9f), 0);
    m->SetColor(Color(0.25f, 0.5f, 0.75f), 0);
    AddMap(2, AColor(1.0f, 1.0f, 1.0f));  // the diffuse query never consults it
    FakeMtl* sub = AddSub(Color(), Color());
    m->SetSubMtlOn(0, 0);
    Update();
    EXPECT_FLOAT_EQ(m->GetXParency(0, FALSE), 0.6f);
    // The line above accepts a close average. This one demands the exact float, so the order of
    // the additions and the factor must match the material's.
    EXPECT_EQ(m->GetXParency(0, FALSE), (0.6f + 0.3f + 0.9f) * 0.33333334f);
    EXPECT_EQ(m->GetDiffuse(0, FALSE), Color(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(m->GetAmbient(0, FALSE), Color(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m->GetSpecular(0, FALSE), Color(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m->GetShininess(0, FALSE), 0.0f);
    EXPECT_EQ(m->GetShinStr(0, FALSE), 0.0f);

    // Once the sub-material is active, these six queries return its values and ignore the
    // material's own colours.
    m->SetSubMtlOn(1, 0);
    Update();
    EXPECT_EQ(m->GetXParency(0, FALSE), sub->xparency);
    EXPECT_EQ(m->GetDiffuse(0, FALSE), sub->diffuse);
    EXPECT_EQ(m->GetAmbient(0, FALSE), sub->ambient);
    EXPECT_EQ(m->GetSpecular(0, FALSE), sub->specular);
    EXPECT_EQ(m->GetShininess(0, FALSE), sub->shininess);
    EXPECT_EQ(m->GetShinStr(0, FALSE), sub->shinStr);

    // The host's colour setters change nothing.
    m->SetDiffuse(Color(0.0f, 0.0f, 0.0f), 0);
    // The sub-material has to be off again, or GetDiffuse would answer with its colour and show
    // nothing about the material's own.
    m->SetSubMtlOn(0, 0);
    Update();
    EXPECT_EQ(m->GetDiffuse(0, FALSE), Color(0.25f, 0.5f, 0.75f));
}

// The sum runs green, red, blue and is multiplied by the stored third: every other order,
// and a division by 3, lands on a neighbouring float for the second case.
TEST(NullMtlQueries, XParencyBits) {
    // The patterns are the single-precision forms of 0.6 and 0.45, the averages of the two
    // colours. Printing them as unsigned makes a difference in the last bit visible.
    const struct {
        Color transparency;
        unsigned expected;
    } cases[] = {{{0.3f, 0.6f, 0.9f}, 0x3F19999Au}, {{0.1f, 0.35f, 0.9f}, 0x3EE66666u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        MtlPtr m(NewNullMtl());
        m->SetTransparency(c.transparency, 0);
        Interval v = FOREVER;
        m->Update(0, v);
        EXPECT_EQ(std::bit_cast<unsigned>(m->GetXParency(0, FALSE)), c.expected);
    }
}

struct WireCase {
    const char* name;
    int wire;
    bool subActive;
    float expected;
};

class WireSizeTest : public ShadeFixture, public ::testing::WithParamInterface<WireCase> {};

// The material's own size wins whenever wire is on. With wire off, an active sub-material answers,
// and otherwise the result is 1. The sizes 5 and 7 differ from each other and from 1, so the
// result shows where it came from.
TEST_P(WireSizeTest, Query) {
    m->SetWireSize(5.0f, 0);
    m->SetWire(GetParam().wire, 0);
    FakeMtl* sub = AddSub(Color(), Color());
    sub->wireSize = 7.0f;
    m->SetSubMtlOn(GetParam().subActive ? 1 : 0, 0);
    Update();
    EXPECT_EQ(m->WireSize(0, FALSE), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireSizeTest,
    ::testing::Values(WireCase{"OffNoSub", 0, false, 1.0f}, WireCase{"OffSub", 0, true, 7.0f},
                      WireCase{"OnNoSub", 1, false, 5.0f}, WireCase{"OnSub", 1, true, 5.0f}),
    [](const ::testing::TestParamInfo<WireCase>& p) { return std::string(p.param.name); });

}  // namespace

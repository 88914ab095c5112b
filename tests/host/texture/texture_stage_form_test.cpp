// What the host's stages publish for texmaps that skip their calls: the coordinates stage's
// point form must give GetXYZ's point bit for bit, and the output stage's identity flag must
// say exactly when its filters change nothing, after every kind of change and before any
// Update.
#include <gtest/gtest.h>
#include <hostapp/scenefile/scene_file.h>
#include <hostapp/texture/texture_stages.h>
#include <hostapp/core/ref_ptr.h>
#include <sdk/imtl.h>
#include <sdk/iparamb.h>
#include <test_shade_context.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Compares what the coordinates and output stages publish as a shortcut with what their full calls
// compute. Parameters go in through setters or straight into a stage's parameter block; block
// values count after an Update, while setters must show at once. The published form or flag is
// then checked against GetXYZ or the Filter overloads, mostly on raw float bits, because a texmap
// that skips the call must get the very same number. Saved and cloned stages go through the same
// checks before and after their first Update.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Unlike float equality, this tells -0 from +0 and accepts a NaN that matches another bit for bit.
bool SameBits(Point3 a, Point3 b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

// A sample whose three sources all differ and whose world point goes through two inexact
// transforms, so a source taken by another route shows in the bits.
TestShadeContext Sample() {
    TestShadeContext sc;
    sc.pObj = Point3(1.7f, -2.3f, 0.45f);
    sc.objToWorld = Matrix3::RotateZ(0.3f) * Matrix3::Translation(Point3(0.1f, 5.5f, -3.0f));
    sc.worldToCam = Matrix3::RotateX(-1.1f) * Matrix3::Translation(Point3(0.0f, 0.0f, 7.0f));
    // The channels hold different points, so reading channel 1 in place of 3 changes the result.
    sc.uvw[1] = Point3(0.3f, 0.8f, 0.1f);
    sc.uvw[2] = Point3(-0.6f, 0.25f, 0.9f);
    sc.uvw[3] = Point3(0.7f, -0.35f, 0.0f);
    return sc;
}

// Both kinds of stage keep their parameter block as reference 0. The cast is unchecked, so pass
// nothing that holds something else there.
IParamBlock* Block(ReferenceTarget* stage) {
    return static_cast<IParamBlock*>(stage->GetReference(0));
}

// Carries values written directly into the block over to the stage, at time 0. The resulting
// validity interval is dropped, since the tests look at no other time.
void Refresh(MtlBase* stage) {
    Interval v = FOREVER;
    stage->Update(0, v);
}

// The form's point against GetXYZ's, and the form's source against the stage's getters.
void ExpectFormIsGetXYZ(XYZGen* g, ShadeContext& sc) {
    const XYZGenPointForm* form = g->PointForm();
    // A fatal failure here leaves just this helper and not the test that called it, so callers
    // that go on to use the form check the pointer for themselves.
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->coordType, g->GetCoordSystem());
    EXPECT_EQ(form->mapChannel, g->GetMapChannel());
    Point3 p, dp;
    g->GetXYZ(sc, p, dp);
    const Point3 q = form->Point(sc);
    EXPECT_TRUE(SameBits(q, p)) << "form (" << q.x << ", " << q.y << ", " << q.z << "), GetXYZ ("
                                << p.x << ", " << p.y << ", " << p.z << ")";
}

// One source setting with the offset and tiling to apply. The name becomes part of the test's
// name, so it must be unique and made of letters and digits.
struct SourceCase {
    const char* name;
    int coordType, channel;
    Point3 offset, tiling;
};

class PointFormTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(PointFormTest, GivesGetXYZsPointAndTheDocumentedSum) {
    const SourceCase& c = GetParam();
    RefPtr<XYZGen> g(GetNewDefaultXYZGen());
    g->SetCoordSystem(c.coordType);
    g->SetMapChannel(c.channel);
    Block(g.get())->SetValue(XYZGEN_PB_OFFSET, 0, c.offset);
    Block(g.get())->SetValue(XYZGEN_PB_TILING, 0, c.tiling);
    Refresh(g.get());
    TestShadeContext sc = Sample();
    ExpectFormIsGetXYZ(g.get(), sc);

    // The source is fetched here independently of the stage, so an error shared by the form and
    // GetXYZ would still be caught.
    const Point3 src = c.coordType == XYZ_WORLD ? sc.PointTo(sc.P(), REF_WORLD)
                       : c.coordType == XYZ_UVW ? sc.UVW(c.channel)
                                                : sc.PObj();
    const bool identity =
        c.offset == Point3(0.0f, 0.0f, 0.0f) && c.tiling == Point3(1.0f, 1.0f, 1.0f);
    // The offset is added before the tiling multiplies. For the object point's x that is (1.7 +
    // 0.37) * 3.3 = 6.831, where the other order would give 5.98. An identity stage must hand over
    // the source untouched, since adding 0 would turn a -0 into +0.
    const Point3 expected =
        identity ? src
                 : Point3((src.x + c.offset.x) * c.tiling.x, (src.y + c.offset.y) * c.tiling.y,
                          (src.z + c.offset.z) * c.tiling.z);
    EXPECT_EQ(g->PointForm()->identity, identity);
    EXPECT_TRUE(SameBits(g->PointForm()->Point(sc), expected));
}

// The components differ from one another, so mixed-up axes show. They are also not exact in
// binary, so a different order of arithmetic is likely to show in the bits.
const Point3 OFFSET(0.37f, -1.1f, 2.9f);
const Point3 TILING(3.3f, 0.7f, -1.9f);
const Point3 NO_OFFSET(0.0f, 0.0f, 0.0f);
const Point3 NO_TILING(1.0f, 1.0f, 1.0f);

// Besides the full transforms, the list has an offset alone and a tiling alone, as either one must
// be enough to clear the identity flag.
INSTANTIATE_TEST_SUITE_P(
    Sources, PointFormTest,
    ::testing::Values(SourceCase{"Object", XYZ_OBJECT, 1, OFFSET, TILING},
                      SourceCase{"World", XYZ_WORLD, 1, OFFSET, TILING},
                      SourceCase{"UvwChannel1", XYZ_UVW, 1, OFFSET, TILING},
                      SourceCase{"UvwChannel3", XYZ_UVW, 3, OFFSET, TILING},
                      SourceCase{"ObjectOffsetOnly", XYZ_OBJECT, 1, OFFSET, NO_TILING},
                      SourceCase{"WorldTilingOnly", XYZ_WORLD, 1, NO_OFFSET, TILING},
                      SourceCase{"ObjectIdentity", XYZ_OBJECT, 1, NO_OFFSET, NO_TILING},
                      SourceCase{"WorldIdentity", XYZ_WORLD, 1, NO_OFFSET, NO_TILING},
                      SourceCase{"UvwIdentity", XYZ_UVW, 2, NO_OFFSET, NO_TILING}),
    [](const ::testing::TestParamInfo<SourceCase>& p) { return std::string(p.param.name); });

// GetXYZ's derivative is the source's, scaled by the tiling; the offset moves nothing.
TEST(PointForm, TheDerivativeIsScaledByTheTiling) {
    const struct {
        const char* name;
        Point3 offset, tiling;
    } cases[] = {{"identity", NO_OFFSET, NO_TILING},
                 {"tiling", NO_OFFSET, TILING},
                 {"offset and tiling", OFFSET, TILING}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<XYZGen> g(GetNewDefaultXYZGen());
        Block(g.get())->SetValue(XYZGEN_PB_OFFSET, 0, c.offset);
        Block(g.get())->SetValue(XYZGEN_PB_TILING, 0, c.tiling);
        Refresh(g.get());
        TestShadeContext sc = Sample();
        // The stage is left on its default object source, so this is the derivative it starts
        // from. With TILING the expected result is about (0.825, -0.35, -0.2375), with or without
        // the offset.
        sc.dpObj = Point3(0.25f, -0.5f, 0.125f);
        Point3 p, dp;
        g->GetXYZ(sc, p, dp);
        EXPECT_TRUE(SameBits(dp, sc.dpObj * c.tiling));
    }
}

// A stage with offset and tiling from a shared start, then one change each; the form is
// checked right after the change, before any Update.
TEST(PointForm, FollowsEveryChangeAtOnce) {
    // The last three members are the state expected after apply, not inputs to it.
    struct Change {
        const char* name;
        std::function<void(XYZGen&)> apply;
        int coordType, channel;
        bool identity;
    };
    // Each expectation is relative to a start of UVW, channel 2, with offset and tiling set.
    // Source 7 is not a known one and falls back to object space. Channels are held to 0 through
    // 99, so 150 becomes 99 and -4 becomes 0. A change of source leaves the channel alone, while
    // Reset puts back object space, channel 1 and the identity. The last entry writes to the
    // block, so it has to run its own Update.
    const Change changes[] = {
        {"world", [](XYZGen& g) { g.SetCoordSystem(XYZ_WORLD); }, XYZ_WORLD, 2, false},
        {"uvw", [](XYZGen& g) { g.SetCoordSystem(XYZ_UVW); }, XYZ_UVW, 2, false},
        {"unknown source", [](XYZGen& g) { g.SetCoordSystem(7); }, XYZ_OBJECT, 2, false},
        {"channel", [](XYZGen& g) { g.SetMapChannel(3); }, XYZ_UVW, 3, false},
        {"channel above range", [](XYZGen& g) { g.SetMapChannel(150); }, XYZ_UVW, 99, false},
        {"channel below range", [](XYZGen& g) { g.SetMapChannel(-4); }, XYZ_UVW, 0, false},
        {"reset", [](XYZGen& g) { g.Reset(); }, XYZ_OBJECT, 1, true},
        {"block back to identity, updated",
         [](XYZGen& g) {
             Block(&g)->SetValue(XYZGEN_PB_OFFSET, 0, NO_OFFSET);
             Block(&g)->SetValue(XYZGEN_PB_TILING, 0, NO_TILING);
             Refresh(&g);
         },
         XYZ_UVW, 2, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // A new stage for each change keeps one case from leaking into the next.
        RefPtr<XYZGen> g(GetNewDefaultXYZGen());
        g->SetCoordSystem(XYZ_UVW);
        g->SetMapChannel(2);
        Block(g.get())->SetValue(XYZGEN_PB_OFFSET, 0, OFFSET);
        Block(g.get())->SetValue(XYZGEN_PB_TILING, 0, TILING);
        Refresh(g.get());
        c.apply(*g);
        TestShadeContext sc = Sample();
        ExpectFormIsGetXYZ(g.get(), sc);
        const XYZGenPointForm* form = g->PointForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->coordType, c.coordType);
        EXPECT_EQ(form->mapChannel, c.channel);
        EXPECT_EQ(form->identity, c.identity);
        // The numbers must be neutral as well as the flag, for a reader that applies offset and
        // tiling without looking at the flag.
        if (c.identity) {
            EXPECT_EQ(form->offset, NO_OFFSET);
            EXPECT_EQ(form->tiling, NO_TILING);
        }
    }
}

// A loaded and a cloned stage take their source and channel at once and their offset and
// tiling with their first Update, after which they place every sample where the original does.
TEST(PointForm, LoadedAndClonedStagesCarryTheForm) {
    RefPtr<XYZGen> g(GetNewDefaultXYZGen());
    g->SetCoordSystem(XYZ_UVW);
    g->SetMapChannel(3);
    Block(g.get())->SetValue(XYZGEN_PB_OFFSET, 0, OFFSET);
    Block(g.get())->SetValue(XYZGEN_PB_TILING, 0, TILING);
    Refresh(g.get());
    TestShadeContext sc = Sample();
    // Kept as a value, so it stays the yardstick while the copies are made and refreshed.
    const Point3 original = g->PointForm()->Point(sc);

    SceneSaveResult saved = SaveScene({g.get()});
    ASSERT_TRUE(saved.ok) << saved.error;
    SceneLoadResult loaded = LoadScene(saved.bytes);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.roots.size(), 1u);
    // This pointer is borrowed from the load result, which must outlive the loop below, whereas
    // the clone is held by its own RefPtr.
    auto* fromFile = static_cast<XYZGen*>(loaded.roots[0]);
    RefPtr<XYZGen> copy(static_cast<XYZGen*>(CloneRefHierarchy(g.get())));
    ASSERT_NE(copy, nullptr);

    for (XYZGen* other : {fromFile, copy.get()}) {
        SCOPED_TRACE(other == fromFile ? "loaded" : "cloned");
        ASSERT_NE(other->PointForm(), nullptr);
        EXPECT_EQ(other->PointForm()->coordType, XYZ_UVW);
        EXPECT_EQ(other->PointForm()->mapChannel, 3);
        // Before the first Update the offset and tiling may not have arrived yet, so the form is
        // compared with the copy's own GetXYZ and not with the original's point. The two have to
        // agree at this stage too.
        ExpectFormIsGetXYZ(other, sc);
        Refresh(other);
        ExpectFormIsGetXYZ(other, sc);
        EXPECT_TRUE(SameBits(other->PointForm()->Point(sc), original));
    }
}

// Probes whose every component a non-identity filter changes: no channel of the host's
// filter maps 0.3 or 0.6 to itself unless amount, level and offset are 1, 1 and 0, and
// inversion moves both.
bool FiltersChangeNothing(TextureOutput& out) {
    // The three Filter overloads for colour, scalar and vector are all tried, and one changed bit
    // in any of them makes the answer false. An RGB level of 0.5, for instance, would alter the
    // colour even if the vector came through intact.
    const AColor colour(0.3f, 0.6f, 0.3f, 0.6f);
    const AColor c = out.Filter(colour);
    const float f = out.Filter(0.3f);
    const Point3 v = out.Filter(Point3(0.3f, -0.6f, 0.6f));
    return Bits(c.r) == Bits(colour.r) && Bits(c.g) == Bits(colour.g) &&
           Bits(c.b) == Bits(colour.b) && Bits(c.a) == Bits(colour.a) && Bits(f) == Bits(0.3f) &&
           SameBits(v, Point3(0.3f, -0.6f, 0.6f));
}

TEST(OutputIdentity, FollowsEveryChangeAtOnce) {
    struct Change {
        const char* name;
        std::function<void(TextureOutput&)> apply;
        bool identity;
    };
    // Makes a change that writes one block value and then updates, because the block's values
    // reach the stage with Update. The index and value are captured by copy, as the returned
    // function outlives this call.
    const auto block = [](int index, float v) {
        return [index, v](TextureOutput& o) {
            Block(&o)->SetValue(index, 0, v);
            Refresh(&o);
        };
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The stage starts as an identity, so "invert off" and "output level 1" check that setting a
    // value it already has keeps the flag. A NaN level must clear it, since NaN equals nothing, 1
    // included. An offset of -0 must keep it, because adding -0 leaves every number as it was.
    const Change changes[] = {
        {"invert on", [](TextureOutput& o) { o.SetInvert(TRUE); }, false},
        {"invert off", [](TextureOutput& o) { o.SetInvert(FALSE); }, true},
        {"output level 2", [](TextureOutput& o) { o.SetOutputLevel(0, 2.0f); }, false},
        {"output level 1", [](TextureOutput& o) { o.SetOutputLevel(0, 1.0f); }, true},
        {"output level NaN", [nan](TextureOutput& o) { o.SetOutputLevel(0, nan); }, false},
        {"RGB level 0.5, updated", block(TEXOUT_PB_RGB_LEVEL, 0.5f), false},
        {"RGB offset 0.25, updated", block(TEXOUT_PB_RGB_OFFSET, 0.25f), false},
        {"output amount 3, updated", block(TEXOUT_PB_OUTPUT_AMOUNT, 3.0f), false},
        {"RGB offset -0, updated", block(TEXOUT_PB_RGB_OFFSET, -0.0f), true},
        {"invert, then reset",
         [](TextureOutput& o) {
             o.SetInvert(TRUE);
             o.SetOutputLevel(0, 2.0f);
             o.Reset();
         },
         true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        RefPtr<TextureOutput> out(GetNewDefaultTextureOutput());
        Refresh(out.get());
        ASSERT_TRUE(out->IsIdentity());
        c.apply(*out);
        // The flag and the filters are each held to the expected answer. A flag wrongly true would
        // make texmaps skip a needed filter; one wrongly false would cost them the shortcut.
        EXPECT_EQ(out->IsIdentity(), c.identity);
        EXPECT_EQ(FiltersChangeNothing(*out), c.identity);
    }
}

// A bump vector is scaled by the output amount and turned round by Invert.
TEST(OutputFilters, ABumpVectorIsScaledByTheAmountAndTurnedByInvert) {
    // Doubling and negating these values is exact, so the bits can be compared. Doubled and
    // inverted, the result is (-1, 2, -4).
    const Point3 p(0.5f, -1.0f, 2.0f);
    const struct {
        const char* name;
        BOOL invert;
        float amount;
        Point3 expected;
    } cases[] = {{"as it is", FALSE, 1.0f, p},
                 {"inverted", TRUE, 1.0f, -p},
                 {"doubled", FALSE, 2.0f, p * 2.0f},
                 {"doubled and inverted", TRUE, 2.0f, -(p * 2.0f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<TextureOutput> out(GetNewDefaultTextureOutput());
        out->SetInvert(c.invert);
        out->SetOutputLevel(0, c.amount);
        Refresh(out.get());
        EXPECT_TRUE(SameBits(out->Filter(p), c.expected));
    }
}

// Invert is loaded and cloned through its setter; the block's values arrive with Update.
TEST(OutputIdentity, LoadedAndClonedStagesCarryIt) {
    struct Setup {
        const char* name;
        BOOL invert;
        float level;
    };
    const Setup setups[] = {
        {"plain", FALSE, 1.0f}, {"inverted", TRUE, 1.0f}, {"levelled", FALSE, 2.0f}};
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.name);
        RefPtr<TextureOutput> out(GetNewDefaultTextureOutput());
        out->SetInvert(s.invert);
        // The level goes into the block and not through a setter, so a copy has to pick it up with
        // its Update.
        Block(out.get())->SetValue(TEXOUT_PB_RGB_LEVEL, 0, s.level);
        Refresh(out.get());
        const bool identity = !s.invert && s.level == 1.0f;
        ASSERT_EQ(out->IsIdentity(), identity);

        SceneSaveResult saved = SaveScene({out.get()});
        ASSERT_TRUE(saved.ok) << saved.error;
        SceneLoadResult loaded = LoadScene(saved.bytes);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        ASSERT_EQ(loaded.roots.size(), 1u);
        auto* fromFile = static_cast<TextureOutput*>(loaded.roots[0]);
        RefPtr<TextureOutput> copy(static_cast<TextureOutput*>(CloneRefHierarchy(out.get())));
        ASSERT_NE(copy, nullptr);
        for (TextureOutput* other : {fromFile, copy.get()}) {
            SCOPED_TRACE(other == fromFile ? "loaded" : "cloned");
            EXPECT_EQ(other->IsIdentity(), FiltersChangeNothing(*other));
            // Until then only Invert counts. The "levelled" copy, with invert off and level 2,
            // reports an identity here and stops doing so after Refresh, while the "inverted" copy
            // is right from the start.
            EXPECT_EQ(other->IsIdentity(), !s.invert);
            Refresh(other);
            EXPECT_EQ(other->IsIdentity(), identity);
            EXPECT_EQ(FiltersChangeNothing(*other), identity);
        }
    }
}

}  // namespace

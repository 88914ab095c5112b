// The host's blend of two shading results.
#include <maxsdk/shadecontext.h>

#include <gtest/gtest.h>

namespace {

// Builds a result from the given fields; the element values and their count keep their defaults.
ShadeOutput Layer(Color c, Color t, float ior, ULONG flags, int gbuf) {
    ShadeOutput o;
    o.c = c;
    o.t = t;
    o.ior = ior;
    o.flags = flags;
    o.gbufId = gbuf;
    return o;
}

// Each blended field is f * mine + (1 - f) * other. For f = 0.25 the ior is 0.25 * 1 + 0.75 * 2 =
// 1.75, and for f = 2 it is 2 - 2 = 0.
TEST(ShadeOutputMixIn, WeightsThisByFAndOtherByTheRest) {
    struct Case {
        float f;
        Color c, t;
        float ior;
    } cases[] = {
        {0.25f, {0.25f, 0.75f, 0.5f}, {0.75f, 0.75f, 0.75f}, 1.75f},
        {1.0f, {1.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, 1.0f},
        {0.0f, {0.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.0f}, 2.0f},
        // Weights outside 0 to 1 extrapolate.
        {2.0f, {2.0f, -1.0f, 0.5f}, {-1.0f, -1.0f, -1.0f}, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.f);
        ShadeOutput mine = Layer({1.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, 1.0f, 0x1, 0);
        ShadeOutput other = Layer({0.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.0f}, 2.0f, 0x4, 6);
        mine.MixIn(other, k.f);
        EXPECT_EQ(mine.c, k.c);
        EXPECT_EQ(mine.t, k.t);
        EXPECT_EQ(mine.ior, k.ior);
        // Flags are combined and not weighted: 0x1 and 0x4 give 0x5 even when f is 0 or 1.
        EXPECT_EQ(mine.flags, 0x5u);
        EXPECT_EQ(mine.gbufId, 6);  // this layer had none
    }
}

// An element beyond a layer's count enters the blend as 0, whatever its slot holds. So the second
// element is 0.25 * 0 + 0.75 * 1 = 0.75, untouched by the stored 100, and the third is 0.75 * 2 =
// 1.5.
TEST(ShadeOutputMixIn, KeepsItsOwnIdAndBlendsElementsOverTheLargerCount) {
    ShadeOutput mine = Layer({}, {}, 1.0f, 0, 3);
    mine.nElements = 1;
    mine.elementVals[0] = AColor(1.0f, 1.0f, 1.0f, 1.0f);
    mine.elementVals[1] = AColor(100.0f, 100.0f, 100.0f, 100.0f);  // past its count: not a value
    ShadeOutput other = Layer({}, {}, 1.0f, 0, 8);
    other.nElements = 3;
    other.elementVals[0] = AColor(0.0f, 0.0f, 0.0f, 0.0f);
    other.elementVals[1] = AColor(1.0f, 1.0f, 1.0f, 1.0f);
    other.elementVals[2] = AColor(2.0f, 2.0f, 2.0f, 2.0f);
    mine.MixIn(other, 0.25f);
    EXPECT_EQ(mine.gbufId, 3);
    EXPECT_EQ(mine.nElements, 3);
    EXPECT_EQ(mine.elementVals[0], AColor(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_EQ(mine.elementVals[1], AColor(0.75f, 0.75f, 0.75f, 0.75f));
    EXPECT_EQ(mine.elementVals[2], AColor(1.5f, 1.5f, 1.5f, 1.5f));
}

}  // namespace

#include "tq_shade_output.h"

namespace {

TEST(TqShadeOutput, StartsEmptyWithOpaqueBlackElements) {
    TqShadeOutput b;
    EXPECT_EQ(b.flags, 0u);
    EXPECT_EQ(b.gbufId, 0);
    EXPECT_EQ(b.nElements, 0);
    // Checks the whole array although the count is 0, so unused slots must be initialised as well.
    for (const AColor& e : b.elementVals) EXPECT_EQ(e, AColor(0.0f, 0.0f, 0.0f, 1.0f));
    // Checked at compile time: a data member that makes the type larger than ShadeOutput stops the
    // build.
    static_assert(sizeof(TqShadeOutput) == sizeof(ShadeOutput));
}

}  // namespace

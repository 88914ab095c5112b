// The host's blend of two shading results.
#include <sdk/shadecontext.h>

#include <gtest/gtest.h>

namespace {

ShadeOutput Layer(Color c, Color t, float ior, ULONG flags, int gbuf) {
    ShadeOutput o;
    o.c = c;
    o.t = t;
    o.ior = ior;
    o.flags = flags;
    o.gbufId = gbuf;
    return o;
}

// The expected blend is f * this + (1 - f) * other. With f = 0.25, red is 0.25 * 1 + 0.75 * 0 =
// 0.25 and ior is 0.25 * 1 + 0.75 * 2 = 1.75. The inputs are exact in binary, so plain equality
// holds.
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
        // MixIn writes its result into the layer it is called on, so both layers are built anew
        // for each case.
        ShadeOutput mine = Layer({1.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, 1.0f, 0x1, 0);
        ShadeOutput other = Layer({0.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.0f}, 2.0f, 0x4, 6);
        mine.MixIn(other, k.f);
        EXPECT_EQ(mine.c, k.c);
        EXPECT_EQ(mine.t, k.t);
        EXPECT_EQ(mine.ior, k.ior);
        // Flags are united whatever the weight: 0x1 | 0x4 = 0x5 is expected even at f = 1 and f =
        // 0, where one layer's colour drops out.
        EXPECT_EQ(mine.flags, 0x5u);
        EXPECT_EQ(mine.gbufId, 6);  // this layer had none
    }
}

// Values past a layer's count must blend as zero. Element 1 is 0.25 * 0 + 0.75 * 1 = 0.75, where
// reading the leftover 100 would give 25.75. Element 2 is 0.75 * 2 = 1.5.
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
    for (const AColor& e : b.elementVals) EXPECT_EQ(e, AColor(0.0f, 0.0f, 0.0f, 1.0f));
    // The plug-in's type may add no data of its own to the host's layout.
    static_assert(sizeof(TqShadeOutput) == sizeof(ShadeOutput));
}

}  // namespace

namespace {

TEST(ShadeOutput, StartsWithZeroElementsAndCopiesAllOfThem) {
    ShadeOutput o;
    for (const AColor& e : o.elementVals) EXPECT_EQ(e, AColor(0.0f, 0.0f, 0.0f, 0.0f));
    // Each element gets a different first component, so a copy that skips or shifts elements
    // shows. The count is not raised here: copying must not stop at it.
    for (int i = 0; i < HOST_SHADEOUTPUT_ELEMENTS; ++i)
        o.elementVals[i] = AColor(static_cast<float>(i), 1.0f, 2.0f, 3.0f);
    const ShadeOutput copy(o);
    ShadeOutput assigned;
    assigned = o;
    for (int i = 0; i < HOST_SHADEOUTPUT_ELEMENTS; ++i) {
        EXPECT_EQ(copy.elementVals[i], o.elementVals[i]) << i;
        EXPECT_EQ(assigned.elementVals[i], o.elementVals[i]) << i;
    }
}

// The layer Shade builds leaves its element values unwritten; through everything that can
// read it (MixIn, then the elements below its count) it must be the fully built layer.
TEST(TqShadeOutput, ShadingLayerBlendsExactlyAsTheFullyBuiltOne) {
    const Color c(0.75f, 0.5f, 0.25f), t(0.125f, 0.25f, 0.5f);
    const int counts[] = {0, 1, 3, HOST_SHADEOUTPUT_ELEMENTS, HOST_SHADEOUTPUT_ELEMENTS + 8, -2};
    const float weights[] = {0.0f, 0.25f, 1.0f, -0.5f};
    for (int count : counts) {
        for (float f : weights) {
            SCOPED_TRACE(::testing::Message() << "count " << count << ", f " << f);
            ShadeOutput other = Layer({0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f}, 1.5f, 0x2, 4);
            other.nElements = count;
            for (int i = 0; i < HOST_SHADEOUTPUT_ELEMENTS; ++i) {
                other.elementVals[i] = AColor(0.5f * static_cast<float>(i), -1.0f, 2.0f, 0.125f);
            }
            // This layer has its elements written by the constructor, the three-argument one below
            // does not. A difference after MixIn would show that unwritten values were read.
            TqShadeOutput full;
            full.c = c;
            full.t = t;
            full.ior = 1.25f;
            TqShadeOutput shading(c, t, 1.25f);
            EXPECT_EQ(shading.flags, 0u);
            EXPECT_EQ(shading.gbufId, 0);
            EXPECT_EQ(shading.nElements, 0);

            full.MixIn(other, f);
            shading.MixIn(other, f);
            EXPECT_EQ(shading.c, full.c);
            EXPECT_EQ(shading.t, full.t);
            EXPECT_EQ(shading.ior, full.ior);
            EXPECT_EQ(shading.flags, full.flags);
            EXPECT_EQ(shading.gbufId, full.gbufId);
            // Asserted rather than expected, since the loop below uses one count to index both
            // layers.
            ASSERT_EQ(shading.nElements, full.nElements);
            for (int i = 0; i < shading.nElements; ++i)
                EXPECT_EQ(shading.elementVals[i], full.elementVals[i]) << i;
            // The full layer's (0, 0, 0, 1) never shows: a layer without elements blends as zero.
            if (shading.nElements > 0) {
                // At f = 0.25 this is (0, -0.75, 1.5, 0.09375). Had the full layer's alpha of 1
                // taken part, the last component would be 0.34375.
                EXPECT_EQ(shading.elementVals[0], AColor((1.0f - f) * 0.0f, (1.0f - f) * -1.0f,
                                                         (1.0f - f) * 2.0f, (1.0f - f) * 0.125f));
            }
        }
    }
}

}  // namespace

TEST(ShadeOutput, ResetWithACountBeyondTheStorageWritesOnlyTheStorage) {
    // The guard colour follows the layer directly, so a Reset that ran up to the oversized count
    // would overwrite it with zeros.
    struct Guarded {
        ShadeOutput out;
        AColor after{7.0f, 7.0f, 7.0f, 7.0f};
    } g;
    g.out.nElements = HOST_SHADEOUTPUT_ELEMENTS + 8;
    // The last stored element starts non-zero, so the test also fails if Reset stops short of the
    // end of the storage.
    g.out.elementVals[HOST_SHADEOUTPUT_ELEMENTS - 1] = AColor(1.0f, 1.0f, 1.0f, 1.0f);
    g.out.Reset();
    EXPECT_EQ(g.out.elementVals[HOST_SHADEOUTPUT_ELEMENTS - 1], AColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(g.after, AColor(7.0f, 7.0f, 7.0f, 7.0f));
}

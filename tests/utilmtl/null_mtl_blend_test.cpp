// Shade's decisions are taken when the cache changes, not per sample: a setter alone (no
// Update) must change what the next sample gives, and the blend over the sub-material, done
// in place in the context's output, must leave exactly what building the base layer, mixing
// the sub-material's result into it and copying it out would.
#include "null_mtl_doubles.h"
#include "tq_shade_output.h"

#include <gtest/gtest.h>
#include <test_shade_context.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

namespace {

// Comparing bit patterns rather than values lets a NaN match an identical NaN and keeps 0.0 apart
// from -0.0; operator== does neither.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

void ExpectSameBits(const Color& a, const Color& b, const char* what) {
    EXPECT_EQ(Bits(a.r), Bits(b.r)) << what;
    EXPECT_EQ(Bits(a.g), Bits(b.g)) << what;
    EXPECT_EQ(Bits(a.b), Bits(b.b)) << what;
}

bool SameBits(const AColor& x, const AColor& y) {
    return Bits(x.r) == Bits(y.r) && Bits(x.g) == Bits(y.g) && Bits(x.b) == Bits(y.b) &&
           Bits(x.a) == Bits(y.a);
}

// Gives a plain bool, for asking whether two samples differ without failing the test. Every
// element is compared, including those at or past nElements.
bool SameBits(const ShadeOutput& a, const ShadeOutput& b) {
    // The index rides in the alpha of the transparency, so one four-channel comparison covers
    // both; the colour gets the same filler alpha on both sides.
    bool same = a.flags == b.flags && SameBits(AColor(a.c, 0.0f), AColor(b.c, 0.0f)) &&
                SameBits(AColor(a.t, a.ior), AColor(b.t, b.ior)) && a.gbufId == b.gbufId &&
                a.nElements == b.nElements;
    for (int i = 0; i < HOST_SHADEOUTPUT_ELEMENTS; ++i)
        same = same && SameBits(a.elementVals[i], b.elementVals[i]);
    return same;
}

// Covers the same fields as SameBits, but through separate EXPECTs, so a failure names each field
// that differs.
void ExpectSameBits(const ShadeOutput& a, const ShadeOutput& b) {
    EXPECT_EQ(a.flags, b.flags);
    ExpectSameBits(a.c, b.c, "colour");
    ExpectSameBits(a.t, b.t, "transparency");
    EXPECT_EQ(Bits(a.ior), Bits(b.ior)) << "ior";
    EXPECT_EQ(a.gbufId, b.gbufId);
    EXPECT_EQ(a.nElements, b.nElements);
    for (int i = 0; i < HOST_SHADEOUTPUT_ELEMENTS; ++i)
        EXPECT_TRUE(SameBits(a.elementVals[i], b.elementVals[i])) << "element " << i;
}

// What the renderer hands in: every element distinct, more of them counted than zero.
ShadeOutput Incoming() {
    ShadeOutput o;
    o.flags = 0xABC;
    o.c = Color(0.1f, 0.2f, 0.3f);
    o.t = Color(0.4f, 0.5f, 0.6f);
    o.ior = 2.5f;
    o.gbufId = 9;
    o.nElements = 5;
    for (int i = 0; i < HOST_SHADEOUTPUT_ELEMENTS; ++i) {
        // Element 2, for example, is (2.5, -2, 0.5, 1). Element 0 has -0.0 in green, which differs
        // from 0.0 only in its bits.
        const float f = static_cast<float>(i);
        o.elementVals[i] = AColor(f + 0.5f, -f, f * 0.25f, 3.0f - f);
    }
    return o;
}

// The tests pass this pointer to SetSubMtl and do not delete it; it stays readable while the
// material holds it.
FakeMtl* NewSub() {
    auto* sub = new FakeMtl;
    sub->result.c = Color(0.45f, 0.9f, 0.15f);
    sub->result.t = Color(0.3f, 0.05f, 0.7f);
    sub->result.ior = 1.7f;
    sub->result.flags = 0x30;
    sub->result.gbufId = 4;
    return sub;
}

void Prepare(NullMtl& m) {
    Interval v = FOREVER;
    m.Update(0, v);
}

// Each sample gets a fresh context with the same incoming output, so results differ only through
// the material and the ray level. It makes no Update: the tests decide when one happens.
ShadeOutput ShadeAt(NullMtl& m, int rayLevel = 0) {
    TestShadeContext sc;
    sc.rayLevel = rayLevel;
    sc.out = Incoming();
    m.Shade(sc);
    return sc.out;
}

// Each change is made after an Update, and the next samples are compared with those of a
// material that had the same change followed by an Update; each change shows in at least
// one of them.
TEST(NullMtlPlan, SettersChangeTheNextSampleWithoutAnUpdate) {
    struct Change {
        const char* name;
        std::function<void(NullMtl&)> apply;
    };
    const Change changes[] = {
        {"band 5 to 2",
         [](NullMtl& m) {
             m.SetRayLevelLow(5, 0);
             m.SetRayLevelHigh(2, 0);
         }},
        {"band 2 to 5, high first",
         [](NullMtl& m) {
             // Here the low bound is set last, in the case above the high one, so the band must be
             // worked out again after either setter.
             m.SetRayLevelHigh(5, 0);
             m.SetRayLevelLow(2, 0);
         }},
        {"band inverted", [](NullMtl& m) { m.SetRayLevelInvert(1, 0); }},
        {"pass through above 2",
         [](NullMtl& m) {
             m.SetRayLevelHigh(2, 0);
             m.SetOutOfBoundsMode(0, 0);
         }},
        {"sub-material amount 0.25", [](NullMtl& m) { m.SetSubMtlAmount(0.25f, 0); }},
        {"sub-material amount 0", [](NullMtl& m) { m.SetSubMtlAmount(0.0f, 0); }},
        {"sub-material amount NaN",
         [](NullMtl& m) { m.SetSubMtlAmount(std::numeric_limits<float>::quiet_NaN(), 0); }},
        {"sub-material off", [](NullMtl& m) { m.SetSubMtlOn(0, 0); }},
        {"sub-material removed", [](NullMtl& m) { m.SetSubMtl(0, nullptr); }},
        {"sub-material replaced", [](NullMtl& m) { m.SetSubMtl(0, NewSub()); }},
        {"colour", [](NullMtl& m) { m.SetColor(Color(0.2f, 0.4f, 0.8f), 0); }},
        {"transparency", [](NullMtl& m) { m.SetTransparency(Color(0.5f, 0.25f, 0.125f), 0); }},
        {"straight colour", [](NullMtl& m) { m.SetPreMultiply(0, 0); }},
        {"index override", [](NullMtl& m) { m.SetIOROn(1, 0); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        MtlPtr changed(NewNullMtl());
        MtlPtr updated(NewNullMtl());
        for (NullMtl* m : {changed.get(), updated.get()}) {
            auto* sub = NewSub();
            // Grey differs from NewSub's own colour; otherwise "sub-material replaced" would swap
            // in an equal one and show no change.
            sub->result.c = Color(0.6f, 0.6f, 0.6f);
            m->SetSubMtl(0, sub);
            // At one half, both the base layer and the sub-material reach the sample, so an edit
            // to either shows.
            m->SetSubMtlAmount(0.5f, 0);
            // With a transparency of 0 the pre-multiply factor 1 - t would be 1, and "straight
            // colour" would change nothing.
            m->SetTransparency(Color(0.25f, 0.5f, 0.75f), 0);
        }
        // Only this material is updated before the change. The other gets its first Update
        // afterwards, so its cache is built from the final values.
        Prepare(*changed);
        // The bounds 2 and 5 that the band changes use, a level between them and one beyond each
        // end.
        const int levels[] = {1, 2, 3, 5, 6};
        ShadeOutput before[std::size(levels)];
        for (size_t i = 0; i < std::size(levels); ++i) before[i] = ShadeAt(*changed, levels[i]);
        c.apply(*changed);
        c.apply(*updated);
        Prepare(*updated);
        // A change with no effect at all would leave both materials equal and pass the comparison,
        // so a difference from the earlier samples is required too.
        bool shows = false;
        for (size_t i = 0; i < std::size(levels); ++i) {
            SCOPED_TRACE(levels[i]);
            const ShadeOutput after = ShadeAt(*changed, levels[i]);
            ExpectSameBits(after, ShadeAt(*updated, levels[i]));
            shows = shows || !SameBits(after, before[i]);
        }
        EXPECT_TRUE(shows);
    }
}

// The outcomes the band and the amount must have, stated outright.
TEST(NullMtlPlan, ReversedBandAndNewAmountWithoutAnUpdate) {
    MtlPtr m(NewNullMtl());
    m->SetColor(Color(1.0f, 1.0f, 1.0f), 0);
    Prepare(*m);
    // The bounds are in reverse order: levels 2 to 5 still count as inside, both ends included.
    // Outside, the sample must be black and fully transparent.
    m->SetRayLevelLow(5, 0);
    m->SetRayLevelHigh(2, 0);
    const struct {
        int level;
        bool shaded;
    } levels[] = {{1, false}, {2, true}, {5, true}, {6, false}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        const ShadeOutput out = ShadeAt(*m, l.level);
        EXPECT_EQ(out.c, l.shaded ? Color(1.0f, 1.0f, 1.0f) : Color(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(out.t, l.shaded ? Color(0.0f, 0.0f, 0.0f) : Color(1.0f, 1.0f, 1.0f));
    }

    FakeMtl* sub = NewSub();
    sub->result.c = Color(0.0f, 0.5f, 1.0f);
    sub->result.t = Color(1.0f, 0.5f, 0.0f);
    // Assigning the sub-material needs no Update either. The fresh amount is 1, so its colour
    // comes through whole.
    m->SetSubMtl(0, sub);
    EXPECT_EQ(ShadeAt(*m, 3).c, Color(0.0f, 0.5f, 1.0f));
    // From the white base, green becomes 1 + (0.5 - 1) * 0.25 = 0.875; green transparency starts
    // at 0 and becomes 0.5 * 0.25 = 0.125. These values are exact in binary, so EXPECT_EQ fits.
    m->SetSubMtlAmount(0.25f, 0);
    const ShadeOutput out = ShadeAt(*m, 3);
    EXPECT_EQ(out.c, Color(0.75f, 0.875f, 1.0f));
    EXPECT_EQ(out.t, Color(0.25f, 0.125f, 0.0f));
    // One call for each of the two samples taken since the assignment; setters must not shade.
    EXPECT_EQ(sub->shadeCalls, 2);
}

// The base layer's colour, transparency and index as Shade builds them.
struct Base {
    Color c, t;
    float ior;
};

// Red 0.8 towards 0.35 by 0.7 gives 0.485. Keep this form of the sum: the results are compared bit
// by bit, and an algebraically equal one may round differently. The map's alpha plays no part.
Color Towards(const Color& base, const AColor& m, float amount) {
    return Color(base.r + (m.r - base.r) * amount, base.g + (m.g - base.g) * amount,
                 base.b + (m.b - base.b) * amount);
}

// The blend the long way: the sub-material shades into the reset output, the base layer
// mixes that in with weight 1 - amount, and the layer is copied out whole.
ShadeOutput ReferenceBlend(FakeMtl& sub, const Base& base, float amount) {
    TestShadeContext sc;
    sc.out = Incoming();
    // The reset must come before the sub-material shades, so that what it leaves unwritten holds
    // reset values and not the incoming ones.
    sc.out.Reset(-1);
    sub.Shade(sc);
    TqShadeOutput layer(base.c, base.t, base.ior);
    // For amount 0.25 the weight passed is 0.75, the share the base layer keeps.
    layer.MixIn(sc.out, 1.0f - amount);
    ShadeOutput& out = sc.out;
    out.flags = layer.flags;
    out.c = layer.c;
    out.t = layer.t;
    out.ior = layer.ior;
    out.gbufId = layer.gbufId;
    out.nElements = layer.nElements;
    // A count of -1 copies nothing and a large one stops at the end of the array. Elements not
    // copied keep what the sub-material or the reset left there.
    for (int i = 0; i < layer.nElements && i < HOST_SHADEOUTPUT_ELEMENTS; ++i)
        out.elementVals[i] = layer.elementVals[i];
    return out;
}

TEST(NullMtlPlan, InPlaceBlendEqualsMixingIntoTheBaseLayer) {
    const Color colour(0.8f, 0.3f, 0.55f);
    const Color transparency(0.2f, 0.65f, 0.1f);
    const AColor mapColour(0.35f, 0.95f, 0.05f, 0.5f);
    const float mapAmount = 0.7f;
    const float index = 1.45f;
    const Color preMultiplied(colour.r * (1.0f - transparency.r),
                              colour.g * (1.0f - transparency.g),
                              colour.b * (1.0f - transparency.b));
    // The map acts before pre-multiplying: red goes from 0.8 to 0.485, then times 1 - 0.2 to
    // 0.388.
    const Color mapped = Towards(colour, mapColour, mapAmount);
    const Color mappedPreMultiplied(mapped.r * (1.0f - transparency.r),
                                    mapped.g * (1.0f - transparency.g),
                                    mapped.b * (1.0f - transparency.b));
    // How Shade gets there: the plain blend, and three with something to override first.
    const struct {
        const char* name;
        std::function<void(NullMtl&)> setUp;
        Base base;
    } paths[] = {
        {"plain", [](NullMtl&) {}, {preMultiplied, transparency, 1.0f}},
        {"index override",
         [](NullMtl& m) { m.SetIOROn(1, 0); },
         {preMultiplied, transparency, index}},
        {"faceted", [](NullMtl& m) { m.SetFaceted(1, 0); }, {preMultiplied, transparency, 1.0f}},
        {"colour map",
         [mapColour, mapAmount](NullMtl& m) {
             m.SetSubTexmap(2, new FakeMap(mapColour));
             m.SetColorAmount(mapAmount, 0);
         },
         {mappedPreMultiplied, transparency, 1.0f}},
    };
    // Amounts are used unclamped: 2 gives the base layer a weight of -1, and infinity gives it
    // minus infinity, which can lead to NaN.
    const float amounts[] = {0.25f, -0.5f, 2.0f, std::numeric_limits<float>::infinity()};
    const int counts[] = {-1, 0, 3, 40};
    for (const auto& path : paths)
        for (float amount : amounts)
            for (int count : counts) {
                SCOPED_TRACE(::testing::Message()
                             << path.name << ", amount " << amount << ", " << count << " elements");
                MtlPtr m(NewNullMtl());
                m->SetColor(colour, 0);
                m->SetTransparency(transparency, 0);
                // Set on every path, but it reaches the base layer only with the override on; the
                // other paths expect 1.0.
                m->SetIOR(index, 0);
                FakeMtl* sub = NewSub();
                // Writes the first 20 elements, so the rest show what the reset left.
                sub->onShade = [count](ShadeContext& sc) {
                    sc.out.nElements = count;
                    for (int i = 0; i < 20; ++i) {
                        const float f = static_cast<float>(i);
                        sc.out.elementVals[i] = AColor(0.1f * f, 1.0f - f, f * f, -0.3f * f);
                    }
                };
                m->SetSubMtl(0, sub);
                m->SetSubMtlAmount(amount, 0);
                path.setUp(*m);
                Prepare(*m);
                const ShadeOutput inPlace = ShadeAt(*m);
                // The material still holds the sub-material here, and its answers are fixed, so
                // shading it again feeds the reference the same input.
                ExpectSameBits(inPlace, ReferenceBlend(*sub, path.base, amount));
            }
}

}  // namespace

// Shading and the renderer's queries. Everything here runs on render threads: it reads
// the cache and the references, writes only the context it is handed, and allocates
// nothing.
#include "null_mtl.h"

#include <bit>

namespace {

constexpr float ONE = 1.0f;
constexpr float THIRD = 0.33333334f;
static_assert(std::bit_cast<unsigned>(ONE) == 0x3F800000u);
static_assert(std::bit_cast<unsigned>(THIRD) == 0x3EAAAAABu);

void MakeTransparent(ShadeOutput& out) {
    out.c = Color(0.0f, 0.0f, 0.0f);
    out.t = Color(ONE, ONE, ONE);
}

}  // namespace

void NullMtl::Shade(ShadeContext& sc) {
    // The band is normalised locally: the cache is shared with the other render threads.
    const int lo = rayLevelLow < rayLevelHigh ? rayLevelLow : rayLevelHigh;
    const int hi = rayLevelLow < rayLevelHigh ? rayLevelHigh : rayLevelLow;
    const bool inBand = lo <= sc.rayLevel && sc.rayLevel <= hi;
    const bool visible = rayLevelInvert ? !inBand : inBand;

    if (sc.mode == SCMODE_SHADOW) {
        if (!rtShadows) {
            MakeTransparent(sc.out);
            return;
        }
    } else if (!visible) {
        if (outOfBoundsMode != 0) MakeTransparent(sc.out);
        return;
    }

    if (iorOn) sc.SetIOR(ior);

    // The normal is asked for only when it is overridden, to be put back afterwards.
    const bool bump = BumpActive();
    const bool normalChanged = faceted || bump;
    const Point3 n0 = normalChanged ? sc.Normal() : Point3();
    Point3 current = n0;
    if (faceted) {
        current = sc.GNormal();
        sc.SetNormal(current);
    }
    if (bump) {
        Point3 d = bumpMap->EvalNormalPerturb(sc) * bumpAmount;
        if (sc.backFace) d = -d;
        sc.SetNormal(FNormalize(current + d));
    }

    // Both maps after the normal changes, so normal-dependent maps see the faceted, bumped
    // normal, and before the sub-material. The base layer's arithmetic on their results
    // waits until after the sub-material: without maps nothing then has to be kept across
    // its call.
    const bool transMapOn = TransMapActive();
    const bool colorMapOn = ColorMapActive();
    const AColor transSample = transMapOn ? transparencyMap->EvalColor(sc) : AColor();
    const AColor colorSample = colorMapOn ? colorMap->EvalColor(sc) : AColor();

    ShadeOutput& out = sc.out;
    const bool sub = SubMtlActive();
    if (sub) {
        out.Reset(-1);
        subMaterial->Shade(sc);
    }

    // Kept as separate channels: whole Color temporaries of a conditional go through the
    // stack.
    float tr = transparency.r, tg = transparency.g, tb = transparency.b;
    if (transMapOn) {
        tr = tr + (transSample.r - tr) * transAmount;
        tg = tg + (transSample.g - tg) * transAmount;
        tb = tb + (transSample.b - tb) * transAmount;
    }
    float cr = color.r, cg = color.g, cb = color.b;
    if (colorMapOn) {
        cr = cr + (colorSample.r - cr) * colorAmount;
        cg = cg + (colorSample.g - cg) * colorAmount;
        cb = cb + (colorSample.b - cb) * colorAmount;
    }
    if (preMultiply) {
        cr = cr * (ONE - tr);
        cg = cg * (ONE - tg);
        cb = cb * (ONE - tb);
    }
    // Without a sub-material the override is the only index there is; with one it blends.
    const float baseIor = iorOn ? ior : ONE;

    // The base layer goes straight into the output rather than being built as a
    // TqShadeOutput, mixed and copied back: the same values without the round trip.
    if (sub) {
        // out = f x base layer + (1 - f) x out, as MixIn blends; the layer's flags,
        // G-buffer ID and element count are 0, so out keeps its flags and ID, and each
        // element below its count blends with the layer's (0, 0, 0, 0).
        const float f = ONE - subMtlAmount;
        const float g = 1.0f - f;
        out.c.r = f * cr + g * out.c.r;
        out.c.g = f * cg + g * out.c.g;
        out.c.b = f * cb + g * out.c.b;
        out.t.r = f * tr + g * out.t.r;
        out.t.g = f * tg + g * out.t.g;
        out.t.b = f * tb + g * out.t.b;
        out.ior = f * baseIor + g * out.ior;
        const int n = out.nElements < 0                           ? 0
                      : out.nElements > HOST_SHADEOUTPUT_ELEMENTS ? HOST_SHADEOUTPUT_ELEMENTS
                                                                  : out.nElements;
        for (int i = 0; i < n; ++i) {
            AColor& e = out.elementVals[i];
            e = AColor(f * 0.0f + g * e.r, f * 0.0f + g * e.g, f * 0.0f + g * e.b,
                       f * 0.0f + g * e.a);
        }
        out.nElements = n;
    } else {
        out.flags = 0;
        out.c = Color(cr, cg, cb);
        out.t = Color(tr, tg, tb);
        out.ior = baseIor;
        out.gbufId = 0;
        out.nElements = 0;
    }

    if (normalChanged) sc.SetNormal(n0);
}

float NullMtl::EvalDisplacement(ShadeContext& sc) {
    const float a =
        DisplacementActive() ? displacementMap->EvalMono(sc) * displacementAmount : 0.0f;
    const float s = SubMtlActive() ? subMaterial->EvalDisplacement(sc) : 0.0f;
    return a + s * subMtlAmount;
}

Interval NullMtl::DisplacementValidity(TimeValue t) {
    Interval v = FOREVER;
    if (DisplacementActive()) {
        Interval mapValid = FOREVER;
        displacementMap->Update(t, mapValid);
        v &= mapValid;
    }
    if (SubMtlActive()) v &= subMaterial->DisplacementValidity(t);
    return v;
}

Color NullMtl::GetAmbient(int mtlNum, BOOL backFace) {
    return SubMtlActive() ? subMaterial->GetAmbient(mtlNum, backFace) : Color(0.0f, 0.0f, 0.0f);
}

Color NullMtl::GetDiffuse(int mtlNum, BOOL backFace) {
    return SubMtlActive() ? subMaterial->GetDiffuse(mtlNum, backFace) : color;
}

Color NullMtl::GetSpecular(int mtlNum, BOOL backFace) {
    return SubMtlActive() ? subMaterial->GetSpecular(mtlNum, backFace) : Color(0.0f, 0.0f, 0.0f);
}

float NullMtl::GetShininess(int mtlNum, BOOL backFace) {
    return SubMtlActive() ? subMaterial->GetShininess(mtlNum, backFace) : 0.0f;
}

float NullMtl::GetShinStr(int mtlNum, BOOL backFace) {
    return SubMtlActive() ? subMaterial->GetShinStr(mtlNum, backFace) : 0.0f;
}

float NullMtl::GetXParency(int mtlNum, BOOL backFace) {
    if (SubMtlActive()) return subMaterial->GetXParency(mtlNum, backFace);
    return (transparency.g + transparency.r + transparency.b) * THIRD;
}

float NullMtl::WireSize(int mtlNum, BOOL backFace) {
    if (wire) return wireSize;
    return SubMtlActive() ? subMaterial->WireSize(mtlNum, backFace) : ONE;
}

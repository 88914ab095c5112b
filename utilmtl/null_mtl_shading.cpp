// Shading and the renderer's queries. Everything here runs on render threads: it reads
// the cache and the references, writes only the context it is handed, and allocates
// nothing.
#include "null_mtl.h"
#include "tq_shade_output.h"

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

Color Towards(const Color& base, const AColor& m, float amount) {
    return Color(base.r + (m.r - base.r) * amount, base.g + (m.g - base.g) * amount,
                 base.b + (m.b - base.b) * amount);
}

void CopyOutput(const ShadeOutput& from, ShadeOutput& to) {
    to.flags = from.flags;
    to.c = from.c;
    to.t = from.t;
    to.ior = from.ior;
    to.gbufId = from.gbufId;
    to.nElements = from.nElements;
    const int n =
        from.nElements < HOST_SHADEOUTPUT_ELEMENTS ? from.nElements : HOST_SHADEOUTPUT_ELEMENTS;
    for (int i = 0; i < n; ++i) to.elementVals[i] = from.elementVals[i];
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

    // Both after the normal changes, so normal-dependent maps see the faceted, bumped normal.
    const Color T = TransMapActive()
                        ? Towards(transparency, transparencyMap->EvalColor(sc), transAmount)
                        : transparency;
    const Color C = ColorMapActive() ? Towards(color, colorMap->EvalColor(sc), colorAmount) : color;
    const Color baseC =
        preMultiply ? Color(C.r * (ONE - T.r), C.g * (ONE - T.g), C.b * (ONE - T.b)) : C;

    // Without a sub-material the override is the only index there is; with one it blends.
    TqShadeOutput base(baseC, T, iorOn ? ior : ONE);

    if (SubMtlActive()) {
        sc.out.Reset(-1);
        subMaterial->Shade(sc);
        base.MixIn(sc.out, ONE - subMtlAmount);
    }
    CopyOutput(base, sc.out);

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

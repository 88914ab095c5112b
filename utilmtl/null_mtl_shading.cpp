// Shading and the renderer's queries. Everything here runs on render threads: it reads
// the cache and the references, writes only the context it is handed, and allocates
// nothing.
#include "null_mtl.h"
#include "tq_shade_output.h"

#include <bit>

namespace {

constexpr float kOne = 1.0f;
constexpr float kThird = 0.33333334f;
static_assert(std::bit_cast<unsigned>(kOne) == 0x3F800000u);
static_assert(std::bit_cast<unsigned>(kThird) == 0x3EAAAAABu);

void MakeTransparent(ShadeOutput& out) {
    out.c = Color(0.0f, 0.0f, 0.0f);
    out.t = Color(kOne, kOne, kOne);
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
    const int lo = RayLevelLow < RayLevelHigh ? RayLevelLow : RayLevelHigh;
    const int hi = RayLevelLow < RayLevelHigh ? RayLevelHigh : RayLevelLow;
    const bool inBand = lo <= sc.rayLevel && sc.rayLevel <= hi;
    const bool visible = RayLevelInvert ? !inBand : inBand;

    if (sc.mode == SCMODE_SHADOW) {
        if (!RTShadows) {
            MakeTransparent(sc.out);
            return;
        }
    } else if (!visible) {
        if (OutOfBoundsMode != 0) MakeTransparent(sc.out);
        return;
    }

    if (IOROn) sc.SetIOR(IOR);

    // The normal is asked for only when it is overridden, to be put back afterwards.
    const bool bump = BumpActive();
    const bool normalChanged = Faceted || bump;
    const Point3 n0 = normalChanged ? sc.Normal() : Point3();
    Point3 current = n0;
    if (Faceted) {
        current = sc.GNormal();
        sc.SetNormal(current);
    }
    if (bump) {
        Point3 d = BumpMap->EvalNormalPerturb(sc) * BumpAmount;
        if (sc.backFace) d = -d;
        sc.SetNormal(FNormalize(current + d));
    }

    // Both after the normal changes, so normal-dependent maps see the faceted, bumped normal.
    const ::Color T = TransMapActive()
                          ? Towards(Transparency, TransparencyMap->EvalColor(sc), TransAmount)
                          : Transparency;
    const ::Color C =
        ColorMapActive() ? Towards(Color, ColorMap->EvalColor(sc), ColorAmount) : Color;
    const ::Color baseC =
        PreMultiply ? ::Color(C.r * (kOne - T.r), C.g * (kOne - T.g), C.b * (kOne - T.b)) : C;

    // Without a sub-material the override is the only index there is; with one it blends.
    TqShadeOutput base(baseC, T, IOROn ? IOR : kOne);

    if (SubMtlActive()) {
        sc.out.Reset(-1);
        SubMaterial->Shade(sc);
        base.MixIn(sc.out, kOne - SubMtlAmount);
    }
    CopyOutput(base, sc.out);

    if (normalChanged) sc.SetNormal(n0);
}

float NullMtl::EvalDisplacement(ShadeContext& sc) {
    const float a =
        DisplacementActive() ? DisplacementMap->EvalMono(sc) * DisplacementAmount : 0.0f;
    const float s = SubMtlActive() ? SubMaterial->EvalDisplacement(sc) : 0.0f;
    return a + s * SubMtlAmount;
}

Interval NullMtl::DisplacementValidity(TimeValue t) {
    Interval v = FOREVER;
    if (DisplacementActive()) {
        Interval mapValid = FOREVER;
        DisplacementMap->Update(t, mapValid);
        v &= mapValid;
    }
    if (SubMtlActive()) v &= SubMaterial->DisplacementValidity(t);
    return v;
}

::Color NullMtl::GetAmbient(int mtlNum, BOOL backFace) {
    return SubMtlActive() ? SubMaterial->GetAmbient(mtlNum, backFace) : ::Color(0.0f, 0.0f, 0.0f);
}

::Color NullMtl::GetDiffuse(int mtlNum, BOOL backFace) {
    return SubMtlActive() ? SubMaterial->GetDiffuse(mtlNum, backFace) : Color;
}

::Color NullMtl::GetSpecular(int mtlNum, BOOL backFace) {
    return SubMtlActive() ? SubMaterial->GetSpecular(mtlNum, backFace) : ::Color(0.0f, 0.0f, 0.0f);
}

float NullMtl::GetShininess(int mtlNum, BOOL backFace) {
    return SubMtlActive() ? SubMaterial->GetShininess(mtlNum, backFace) : 0.0f;
}

float NullMtl::GetShinStr(int mtlNum, BOOL backFace) {
    return SubMtlActive() ? SubMaterial->GetShinStr(mtlNum, backFace) : 0.0f;
}

float NullMtl::GetXParency(int mtlNum, BOOL backFace) {
    if (SubMtlActive()) return SubMaterial->GetXParency(mtlNum, backFace);
    return (Transparency.g + Transparency.r + Transparency.b) * kThird;
}

float NullMtl::WireSize(int mtlNum, BOOL backFace) {
    if (Wire) return WireSizeValue;
    return SubMtlActive() ? SubMaterial->WireSize(mtlNum, backFace) : kOne;
}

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

Color PreMultiplied(const Color& c, const Color& t) {
    return Color(c.r * (ONE - t.r), c.g * (ONE - t.g), c.b * (ONE - t.b));
}

// What ShadeOutput::MixIn (f) of a base layer (flags 0, G-buffer ID 0, no elements) over
// out, followed by copying the layer whole into out, leaves in out; computed where out
// already holds the sub-material's result, from MixIn's products of f with the layer's
// colour fc, transparency ft, index fIor and missing elements fz, and its weight g.
void MixBaseInPlace(ShadeOutput& out, const Color& fc, const Color& ft, float fIor, float fz,
                    float g) {
    out.c = Color(fc.r + g * out.c.r, fc.g + g * out.c.g, fc.b + g * out.c.b);
    out.t = Color(ft.r + g * out.t.r, ft.g + g * out.t.g, ft.b + g * out.t.b);
    out.ior = fIor + g * out.ior;
    // Flags OR nothing and the layer has no G-buffer ID: both stay the sub-material's.
    const int n = out.nElements < 0                           ? 0
                  : out.nElements > HOST_SHADEOUTPUT_ELEMENTS ? HOST_SHADEOUTPUT_ELEMENTS
                                                              : out.nElements;
    for (int i = 0; i < n; ++i) {
        const AColor b = out.elementVals[i];
        out.elementVals[i] = AColor(fz + g * b.r, fz + g * b.g, fz + g * b.b, fz + g * b.a);
    }
    out.nElements = n;
}

Color Scaled(float f, const Color& c) { return Color(f * c.r, f * c.g, f * c.b); }

}  // namespace

void NullMtl::DecideShading() {
    plan.bandLo = rayLevelLow < rayLevelHigh ? rayLevelLow : rayLevelHigh;
    plan.bandHi = rayLevelLow < rayLevelHigh ? rayLevelHigh : rayLevelLow;
    plan.bump = BumpActive();
    plan.normalChanged = faceted || plan.bump;
    plan.colorMap = ColorMapActive();
    plan.transMap = TransMapActive();
    plan.subMtl = SubMtlActive();
    plan.baseColor = preMultiply ? PreMultiplied(color, transparency) : color;
    plan.baseTransparency = transparency;
    plan.baseIor = iorOn ? ior : ONE;
    const float f = ONE - subMtlAmount;
    plan.mixF = f;
    plan.mixG = ONE - f;
    plan.mixColor = Scaled(f, plan.baseColor);
    plan.mixTransparency = Scaled(f, plan.baseTransparency);
    plan.mixIor = f * plan.baseIor;
    plan.mixZero = f * 0.0f;
    plan.blendOnly =
        plan.subMtl && !iorOn && !plan.normalChanged && !plan.colorMap && !plan.transMap;
}

void NullMtl::Shade(ShadeContext& sc) {
    // The band's ends were put in order when the cache was filled, not here.
    const bool inBand = plan.bandLo <= sc.rayLevel && sc.rayLevel <= plan.bandHi;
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

    // The common case decided beforehand: nothing to override, only the blend over the
    // sub-material. Kept short, as every instruction here is one more per sample.
    if (plan.blendOnly) {
        sc.out.Reset(-1);
        subMaterial->Shade(sc);
        MixBaseInPlace(sc.out, plan.mixColor, plan.mixTransparency, plan.mixIor, plan.mixZero,
                       plan.mixG);
        return;
    }
    ShadeWithOverrides(sc);
}

void NullMtl::ShadeWithOverrides(ShadeContext& sc) {
    if (iorOn) sc.SetIOR(ior);

    // The normal is asked for only when it is overridden, to be put back afterwards.
    const bool bump = plan.bump;
    const bool normalChanged = plan.normalChanged;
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
    // Without either map the base layer is the one worked out with the cache.
    const bool fixedBase = !plan.transMap && !plan.colorMap;
    Color T = plan.baseTransparency;
    Color baseC = plan.baseColor;
    if (!fixedBase) {
        T = plan.transMap ? Towards(transparency, transparencyMap->EvalColor(sc), transAmount)
                          : transparency;
        const Color C =
            plan.colorMap ? Towards(color, colorMap->EvalColor(sc), colorAmount) : color;
        baseC = preMultiply ? PreMultiplied(C, T) : C;
    }

    // Without a sub-material the override is the only index there is; with one it blends.
    if (plan.subMtl) {
        sc.out.Reset(-1);
        subMaterial->Shade(sc);
        MixBaseInPlace(sc.out, Scaled(plan.mixF, baseC), Scaled(plan.mixF, T), plan.mixIor,
                       plan.mixZero, plan.mixG);
    } else {
        TqShadeOutput base(baseC, T, plan.baseIor);
        CopyOutput(base, sc.out);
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

// The three render-time evaluations: they read the cache and the references, write only the
// G-buffer ID into the caller's own context, take no lock and allocate nothing.
#include "my_shade_context.h"
#include "noise.h"

namespace {

constexpr float BUMP_STEP = 0.1f;
constexpr float BUMP_SCALE = 10.0f;
constexpr float MONO_WEIGHT = 0.33333334f;

float Intensity(const Color& c) { return (c.r + c.g + c.b) * MONO_WEIGHT; }

}  // namespace

// The stage's form, when it keeps one, gives GetXYZ's point without the call and without
// the derivative the texmap never uses. Inlined into each evaluation with ScaledPoint:
// the calls would sit on every sample's path to noise4.
[[gnu::always_inline]] inline Point3 Noise::StagePoint(ShadeContext& sc) const {
    if (const XYZGenPointForm* form = xyzGen->PointForm()) return form->Point(sc);
    Point3 p, dp;
    xyzGen->GetXYZ(sc, p, dp);
    return p;
}

// Out of line: its wrapper context is large, and most texmaps are not locked.
Point3 Noise::WorldLockedStagePoint(ShadeContext& sc) const {
    Point3 w = sc.PObj();
    w = sc.PointFrom(w, REF_OBJECT);
    w = sc.PointTo(w, REF_WORLD);
    MyShadeContext wrapper(&sc, w);
    return StagePoint(wrapper);
}

[[gnu::always_inline]] inline Point3 Noise::ScaledPoint(ShadeContext& sc) {
    if (int id = GetGBufID(); id != 0) sc.SetGBufferID(id);
    const Point3 p = lockToWorld ? WorldLockedStagePoint(sc) : StagePoint(sc);
    return {p.x * invSize, p.y * invSize, p.z * invSize};
}

AColor Noise::EvalColor(ShadeContext& sc) {
    float v = NoiseAt(ScaledPoint(sc));
    AColor c1 = subTex[0] ? subTex[0]->EvalColor(sc) : AColor(col[0], 1.0f);
    AColor c2 = subTex[1] ? subTex[1]->EvalColor(sc) : AColor(col[1], 1.0f);
    float u = 1.0f - v;
    const AColor blend(c1.r * u + c2.r * v, c1.g * u + c2.g * v, c1.b * u + c2.b * v,
                       c1.a * u + c2.a * v);
    return texout->IsIdentity() ? blend : texout->Filter(blend);
}

float Noise::EvalMono(ShadeContext& sc) {
    float v = NoiseAt(ScaledPoint(sc));
    float m1 = subTex[0] ? subTex[0]->EvalMono(sc) : Intensity(col[0]);
    float m2 = subTex[1] ? subTex[1]->EvalMono(sc) : Intensity(col[1]);
    const float blend = (1.0f - v) * m1 + m2 * v;
    return texout->IsIdentity() ? blend : texout->Filter(blend);
}

Point3 Noise::EvalNormalPerturb(ShadeContext& sc) {
    const Point3 q = ScaledPoint(sc);
    // The four raw values first (noise4 still called for the centre, then x, y, z), then
    // the four shapings together, rather than each waiting behind the next noise4 call.
    const Point3 qx(q.x + BUMP_STEP, q.y, q.z);
    const Point3 qy(q.x, q.y + BUMP_STEP, q.z);
    const Point3 qz(q.x, q.y, q.z + BUMP_STEP);
    float fc, fx, fy, fz;
    if (noiseType == NOISE_REGULAR) {
        // Regular noise's mapping to [0, 1] waits for its call too: all four calls first.
        const float nc = noise4(q, phase);
        const float nx = noise4(qx, phase);
        const float ny = noise4(qy, phase);
        const float nz = noise4(qz, phase);
        fc = RegularFromNoise4(nc);
        fx = RegularFromNoise4(nx);
        fy = RegularFromNoise4(ny);
        fz = RegularFromNoise4(nz);
    } else {
        fc = RawNoise(q, noiseType, levels, phase);
        fx = RawNoise(qx, noiseType, levels, phase);
        fy = RawNoise(qy, noiseType, levels, phase);
        fz = RawNoise(qz, noiseType, levels, phase);
    }
    float v[4] = {fc, fx, fy, fz};
    ShapeThresholds(v, lowThresh, highThresh);
    const Point3 bump((v[1] - v[0]) * BUMP_SCALE, (v[2] - v[0]) * BUMP_SCALE,
                      (v[3] - v[0]) * BUMP_SCALE);
    return texout->IsIdentity() ? bump : texout->Filter(bump);
}

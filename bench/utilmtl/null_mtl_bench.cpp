// Shade through a utility material over the host's standard material (one point light)
// against shading the standard material directly, in one process; then the extensions
// one at a time. The wrapper's goal: at most 9% over the standard material alone.
#include "null_mtl.h"
#include "tq_shade_output.h"

#include <hostapp/core/ref_ptr.h>
#include <sdk/lightdesc.h>
#include <sdk/stdmat.h>
#include <stub_mtl.h>
#include <test_shade_context.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace {

class PointLight : public LightDesc {
public:
    Point3 position{3.0f, 4.0f, 10.0f};
    // All outputs are filled in even when the light is behind the surface; the return value alone
    // tells the caller that it adds nothing. There is no shadow test and no falloff with distance,
    // which keeps the light's share of the timing small.
    BOOL Illuminate(ShadeContext& sc, Point3& n, Color& c, Point3& dir, float& dotNL,
                    float& diffuseCoef) override {
        dir = Normalize(position - sc.P());
        dotNL = DotProd(n, dir);
        diffuseCoef = dotNL > 0.0f ? dotNL : 0.0f;
        c = Color(1.0f, 0.95f, 0.9f);
        return dotNL > 0.0f;
    }
    Point3 LightPosition() override { return position; }
};

class LitContext : public TestShadeContext {
public:
    PointLight light;
    // Index 0 is the one light, in step with the nLights = 1 that Run sets; other indices give
    // null.
    LightDesc* Light(int n) override { return n == 0 ? &light : nullptr; }
};

// A cheap map whose answers follow the sample position, so nothing folds away.
class RippleMap : public StubTexmap {
public:
    AColor EvalColor(ShadeContext& sc) override {
        const Point3 p = sc.PObj();
        // The sample points lie on the unit circle, so red stays within 0 to 1 and green within
        // 0.25 to 0.75. At (1, 0, 0) the answer is red 1.0, green 0.5.
        return AColor(0.5f + 0.5f * p.x, 0.5f - 0.25f * p.y, 0.25f, 1.0f);
    }
    Point3 EvalNormalPerturb(ShadeContext& sc) override {
        const Point3 p = sc.PObj();
        return Point3(0.1f * p.y, -0.1f * p.x, 0.0f);
    }
};

// A material that only writes a colour: what is left is the wrapper's own cost.
class FlatMtl : public StubMtl {
public:
    void Shade(ShadeContext& sc) override {
        sc.out.c = Color(0.5f, 0.25f, 0.125f);
        sc.out.t = Color(0.0f, 0.0f, 0.0f);
    }
};

// Must stay a power of two: Run wraps its index with a mask, so 255 + 1 = 256 and 256 & 255 = 0.
constexpr int POINT_COUNT = 256;

struct Samples {
    std::array<Point3, POINT_COUNT> normals;
    std::array<Point3, POINT_COUNT> points;
    // Points go once round the unit circle, and each normal leans outwards from +z by the same
    // angle, about 22 degrees. The light at (3, 4, 10) is in front of all these normals, so with
    // them unperturbed no sample takes the cheaper unlit path. For i = 64 the angle is a quarter
    // turn and the point is (0, 1, 0).
    Samples() {
        for (int i = 0; i < POINT_COUNT; ++i) {
            const float a = static_cast<float>(i) * (6.2831853f / POINT_COUNT);
            normals[static_cast<size_t>(i)] =
                Normalize(Point3(0.4f * std::cos(a), 0.4f * std::sin(a), 1.0f));
            points[static_cast<size_t>(i)] = Point3(std::cos(a), std::sin(a), 0.0f);
        }
    }
};

// The values travel as plain integers through the benchmark arguments and are cast back in
// BM_UtilityOverStandard.
enum Extension { EXT_NONE, EXT_FACETED, EXT_BUMP, EXT_COLOUR_AND_TRANSPARENCY_MAPS };

struct Scene {
    StdMat* sub = NewDefaultStdMat();  // the wrapper holds it
    RefPtr<NullMtl> wrapper = MakeRef<NullMtl>(FALSE);
    explicit Scene(Extension ext) {
        sub->SetDiffuse(Color(0.6f, 0.4f, 0.2f), 0);
        sub->SetShinStr(0.6f, 0);
        sub->SetGlossiness(0.4f, 0);
        wrapper->SetSubMtl(0, sub);
        if (ext == EXT_FACETED) wrapper->SetFaceted(1, 0);
        if (ext == EXT_BUMP) {
            wrapper->SetSubTexmap(0, new RippleMap);
            wrapper->SetBumpAmount(1.0f, 0);
        }
        if (ext == EXT_COLOUR_AND_TRANSPARENCY_MAPS) {
            wrapper->SetSubTexmap(2, new RippleMap);
            wrapper->SetSubTexmap(3, new RippleMap);
            wrapper->SetTransAmount(0.25f, 0);
        }
        Interval v = FOREVER;
        wrapper->Update(0, v);
    }
};

// Shades one sample per iteration through the given callable. The samples are built before the
// timed loop, but copying a normal and a point into the context is timed. That cost is the same in
// every case, so it drops out when two cases are subtracted, though it slightly dilutes their
// ratio.
template <class Shade>
void Run(benchmark::State& state, Shade shade) {
    static const Samples samples;
    LitContext sc;
    sc.nLights = 1;
    sc.view = Normalize(Point3(0.1f, 0.2f, -1.0f));
    int i = 0;
    for (auto _ : state) {
        sc.normal = samples.normals[static_cast<size_t>(i)];
        sc.pObj = samples.points[static_cast<size_t>(i)];
        i = (i + 1) & (POINT_COUNT - 1);
        shade(sc);
        benchmark::DoNotOptimize(sc.out.c);
    }
    state.SetItemsProcessed(state.iterations());
}

// Uses the same Scene as the wrapped case, so the standard material has identical settings. The
// difference from BM_UtilityOverStandard with EXT_NONE is the cost of going through the wrapper.
void BM_StandardAlone(benchmark::State& state) {
    Scene scene(EXT_NONE);
    Run(state, [&](ShadeContext& sc) { scene.sub->Shade(sc); });
}

void BM_UtilityOverStandard(benchmark::State& state) {
    Scene scene(static_cast<Extension>(state.range(0)));
    Run(state, [&](ShadeContext& sc) { scene.wrapper->Shade(sc); });
}

void BM_FlatAlone(benchmark::State& state) {
    FlatMtl flat;
    Run(state, [&](ShadeContext& sc) { flat.Shade(sc); });
}

void BM_UtilityOverFlat(benchmark::State& state) {
    auto* flat = new FlatMtl;
    RefPtr<NullMtl> wrapper = MakeRef<NullMtl>(FALSE);
    wrapper->SetSubMtl(0, flat);
    Interval v = FOREVER;
    wrapper->Update(0, v);
    Run(state, [&](ShadeContext& sc) { wrapper->Shade(sc); });
}

// Building a base layer with its full starting state (576 bytes, 32 element values).
void BM_BaseLayerConstruction(benchmark::State& state) {
    for (auto _ : state) {
        TqShadeOutput base;
        // Letting the address escape and then clobbering memory makes the compiler really perform
        // the constructor's writes, which it could otherwise drop for an unused local.
        benchmark::DoNotOptimize(&base);
        benchmark::ClobberMemory();
    }
}

// The layer Shade builds, whose element values are never read and so never written.
void BM_ShadingLayerConstruction(benchmark::State& state) {
    for (auto _ : state) {
        TqShadeOutput base(Color(1.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f), 1.0f);
        benchmark::DoNotOptimize(&base);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_BaseLayerConstruction);
BENCHMARK(BM_ShadingLayerConstruction);
BENCHMARK(BM_FlatAlone);
BENCHMARK(BM_UtilityOverFlat);
BENCHMARK(BM_StandardAlone);
BENCHMARK(BM_UtilityOverStandard)
    ->ArgName("ext")
    ->Arg(EXT_NONE)
    ->Arg(EXT_FACETED)
    ->Arg(EXT_BUMP)
    ->Arg(EXT_COLOUR_AND_TRANSPARENCY_MAPS);
BENCHMARK_MAIN();

// Materials that abuse what the renderer hands them: every public field of the shade context
// and of the render context written with hostile values, SDK calls out of order, reference
// counts out of range. The render finishes or is refused; it never crashes.
#include "test_scenes.h"

#include <gtest/gtest.h>

#include <hostapp/render/mirror_mtl.h>
#include <hostapp/render/shading_work.h>
#include <test_shade_context.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace render;

namespace {

constexpr int kMaxLevel = 3;
constexpr int kLights = 1;

struct Hostility {
    const char* name;
    int number;  // for every integer field and index
    float real;  // for every float field
};

// Shades by attacking its context. On entry it checks that the renderer refilled every public
// field its last sample wrote; the counters say what it saw.
class HostileMtl : public TestMtlBase {
public:
    explicit HostileMtl(Hostility h) : h_(h) {}

    void Shade(ShadeContext& sc) override {
        Nesting nest;
        shades.fetch_add(1, std::memory_order_relaxed);
        for (int d = deepest.load();
             nest.depth > d && !deepest.compare_exchange_weak(d, nest.depth);) {
        }
        if (!FreshOnEntry(sc)) staleEntries.fetch_add(1, std::memory_order_relaxed);
        const bool shadowRay = sc.mode == SCMODE_SHADOW;
        // A light kept from the outermost sample, used again while shading deeper ones.
        if (nest.depth == 1) stashedLight = sc.Light(0);

        CallOutOfOrder(sc);
        WriteEveryField(sc);
        if (LightDesc* l = sc.Light(0)) {
            if (shadowRay) lightsInShadowMode.fetch_add(1, std::memory_order_relaxed);
            Illuminate(*l, sc);
        }
        if (nest.depth > 1 && stashedLight) Illuminate(*stashedLight, sc);
        Trace(sc);
        WriteOutput(sc);
        // Last, so that nothing above depends on it: the host must not follow it either.
        sc.globContext = reinterpret_cast<RenderGlobalContext*>(std::uintptr_t{16});
    }

    int NumRefs() override { return 0; }

    std::atomic<int> shades{0}, staleEntries{0}, lightsInShadowMode{0}, deepest{0};

private:
    struct Nesting {
        Nesting() { depth = ++Depth(); }
        ~Nesting() { --Depth(); }
        static int& Depth() {
            thread_local int d = 0;
            return d;
        }
        int depth;
    };

    static bool FreshOnEntry(ShadeContext& sc) {
        const bool shadowRay = sc.mode == SCMODE_SHADOW;
        const RenderGlobalContext* g = sc.globContext;
        return (shadowRay || sc.mode == SCMODE_NORMAL) && sc.rayLevel >= 0 &&
               sc.rayLevel <= kMaxLevel && sc.nLights == (shadowRay ? 0 : kLights) &&
               sc.mtlNum == 0 && sc.xshadeID == 0 && sc.doMaps && sc.filterMaps &&
               std::isfinite(sc.ambientLight.r) && g != nullptr &&
               reinterpret_cast<std::uintptr_t>(g) != 16 && g->maxRayLevel == kMaxLevel &&
               g->devWidth == SmallSettings().width && g->devHeight == SmallSettings().height;
    }

    void CallOutOfOrder(ShadeContext& sc) const {
        const int n = h_.number;
        (void)sc.Light(-1);
        (void)sc.Light(n);
        (void)sc.UVW(n);
        (void)sc.DUVW(n);
        Point3 dp[3];
        sc.DPdUVW(dp, n);
        (void)sc.PointTo(sc.P(), static_cast<RefFrame>(n));
        (void)sc.VectorFrom(sc.V(), static_cast<RefFrame>(n));
        (void)sc.MatrixTo(static_cast<RefFrame>(n));
        (void)sc.RefractVector(h_.real);
        (void)sc.EvalEnvironMap(nullptr, sc.V());
        Color bg, transp;
        sc.GetBGColor(bg, transp);
        Point2 uv, duv;
        sc.ScreenUV(uv, duv);
        sc.out.nElements = n;
        sc.ResetOutput(n);
        sc.out.nElements = n;
        sc.ResetOutput();
        ShadeOutput other;
        other.nElements = n;
        sc.out.nElements = n;
        sc.out.MixIn(other, h_.real);
    }

    void WriteEveryField(ShadeContext& sc) const {
        const int n = h_.number;
        const float f = h_.real;
        sc.mode = static_cast<ULONG>(n);
        sc.mode = SCMODE_NORMAL;  // a shadow ray's material claiming a normal one
        sc.doMaps = n;
        sc.filterMaps = n;
        sc.shadow = n;
        sc.backFace = n;
        sc.mtlNum = n;
        sc.ambientLight = Color(f, f, f);
        sc.nLights = n == 0 ? std::numeric_limits<int>::max() : n;
        sc.rayLevel = n;
        sc.xshadeID = n;
        if (RenderGlobalContext* g = sc.globContext) {
            g->maxRayLevel = n;
            g->devWidth = n;
            g->devHeight = n;
            g->time = n;
            g->camToWorld = Matrix3({f, f, f}, {f, f, f}, {f, f, f}, {f, f, f});
            g->worldToCam = g->camToWorld;
        }
        sc.SetNormal(Point3(f, f, f));
        sc.SetView(Point3(f, -f, f));
        sc.SetIOR(f);
        sc.SetGBufferID(n);
    }

    void Illuminate(LightDesc& l, ShadeContext& sc) const {
        Point3 normal(h_.real, 0.0f, 1.0f), dir;
        Color col;
        float dot = 0.0f, diffuse = 0.0f;
        (void)l.Illuminate(sc, normal, col, dir, dot, diffuse);
    }

    void Trace(ShadeContext& sc) const {
        RenderGlobalContext* g = sc.globContext;
        if (!g) return;
        const float f = h_.real;
        Color seen;
        (void)g->TraceRay(sc, Point3(f, f, f), seen);
        (void)g->TraceRay(sc, Point3(), seen);
        // Reflected off the real surface (the normal above is the material's own garbage).
        (void)g->TraceRay(
            sc, sc.OrigView() - sc.OrigNormal() * (2.0f * DotProd(sc.OrigView(), sc.OrigNormal())),
            seen);
        // Another context than the one being shaded, with its own idea of the ray level.
        TestShadeContext foreign;
        foreign.rayLevel = h_.number;
        foreign.pObj = Point3(f, f, f);
        (void)g->TraceRay(foreign, Point3(0.0f, 0.0f, -1.0f), seen);
    }

    void WriteOutput(ShadeContext& sc) const {
        const float f = h_.real;
        sc.out.c = Color(f, -f, f);
        sc.out.t = Color(f, f, -f);
        sc.out.ior = f;
        sc.out.gbufId = h_.number;
        sc.out.nElements = h_.number;
        sc.out.flags = ~ULONG{0};
    }

    Hostility h_;
    static thread_local LightDesc* stashedLight;
};

thread_local LightDesc* HostileMtl::stashedLight = nullptr;

class HostileMaterial : public ::testing::TestWithParam<Hostility> {};

// Ground, a hostile ball, a mirror ball whose host material reads the context after the
// hostile one has shaded in it, and a ball without a material (the renderer's own shading).
TEST_P(HostileMaterial, RendersWithTheRenderersOwnLevelsAndNeverReentersAContext) {
    for (int threads : {1, 3}) {
        Scene scene;
        SetStage(scene);
        auto* hostile = new HostileMtl(GetParam());
        AddPlane(scene, _M("ground"), {}, 300.0f, hostile);
        AddSphere(scene, _M("hostile"), Point3(-12, 0, 12), 10.0f, hostile, 12);
        AddSphere(scene, _M("mirror"), Point3(12, 0, 12), 10.0f, new MirrorMtl, 12);
        AddSphere(scene, _M("plain"), Point3(0, 20, 30), 8.0f, nullptr, 12);
        RenderSettings settings = SmallSettings(threads);
        settings.maxRayLevel = kMaxLevel;
        Image image;
        std::string error;
        ASSERT_TRUE(Render(scene, settings, image, nullptr, &error)) << error;
        for (const Color& c : image.pixels)
            ASSERT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b));
        EXPECT_GT(hostile->shades.load(), 0);
        EXPECT_EQ(hostile->staleEntries.load(), 0);
        EXPECT_EQ(hostile->lightsInShadowMode.load(), 0);
        // Each of the tracer's contexts (one per level, one per level for shadows) is on the
        // stack at most once.
        EXPECT_LE(hostile->deepest.load(), 2 * (kMaxLevel + 1));
        EXPECT_GT(hostile->deepest.load(), 1);
    }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

INSTANTIATE_TEST_SUITE_P(Values, HostileMaterial,
                         ::testing::Values(Hostility{"NaN_and_lowest", kIntMin, kNaN},
                                           Hostility{"infinite_and_highest", kIntMax, kInf},
                                           Hostility{"negative", -1, -1e30f},
                                           Hostility{"just_past_the_levels", kMaxLevel + 1, 2.5f}),
                         [](const auto& p) { return std::string(p.param.name); });

// Reference counts that cannot be walked: refused before anything is updated or shaded.
class CountingMtl : public TestMtlBase {
public:
    explicit CountingMtl(int count) : count_(count) {}
    void Shade(ShadeContext& sc) override { sc.out.t = Color(); }
    int NumRefs() override { return count_; }
    RefTargetHandle GetReference(int) override { return nullptr; }

private:
    int count_;
};

TEST(HostileMaterialReferences, ACountOutOfRangeIsRefusedNamingTheCount) {
    // (The host's reference machinery walks a count as high as it is told, so the highest
    // counts would only cost time here.)
    for (int count : {-1, kIntMin, RENDER_MAX_REFERENCES_PER_OBJECT + 1}) {
        Scene scene;
        SetStage(scene);
        auto* mtl = new CountingMtl(count);
        AddSphere(scene, _M("ball"), Point3(0, 0, 16), 15.0f, mtl, 8);
        Image image;
        std::string error;
        EXPECT_FALSE(Render(scene, SmallSettings(), image, nullptr, &error)) << count;
        EXPECT_NE(error.find("(class ID 0x7E570001, 0x00000001) reports " + std::to_string(count) +
                             " references"),
                  std::string::npos)
            << error;
        EXPECT_TRUE(mtl->updateTimes.empty()) << count;
    }
}

// First asked after StartOver, it has no references; asked again, the lowest count there is.
class ChangingCountMtl : public TestMtlBase {
public:
    void Shade(ShadeContext& sc) override { sc.out.t = Color(); }
    int NumRefs() override { return asked_++ == 0 ? 0 : kIntMin; }
    RefTargetHandle GetReference(int) override { return nullptr; }
    void StartOver() { asked_ = 0; }

private:
    int asked_ = 0;
};

TEST(HostileMaterialReferences, ACountThatChangesBetweenAsksIsBoundedEachTime) {
    Scene scene;
    SetStage(scene);
    auto* mtl = new ChangingCountMtl;
    AddSphere(scene, _M("ball"), Point3(0, 0, 16), 15.0f, mtl, 8);
    mtl->StartOver();
    Image image;
    std::string error;
    EXPECT_TRUE(Render(scene, SmallSettings(), image, nullptr, &error)) << error;
    EXPECT_EQ(mtl->updateTimes.size(), 1u);
    mtl->StartOver();  // the scene's teardown asks once more
}

}  // namespace

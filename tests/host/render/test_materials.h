// Materials and a texmap for renderer tests, each showing one thing the renderer must do.
#pragma once
#include <sdk/imtl.h>
#include <sdk/inode.h>
#include <sdk/lightdesc.h>
#include <sdk/render.h>
#include <stub_mtl.h>

#include <atomic>
#include <thread>
#include <vector>

// A test material that records when and where the renderer updates it.
class TestMtlBase : public StubMtl {
public:
    Class_ID ClassID() override { return Class_ID(0x7e570001, 0x1); }
    void Update(TimeValue t, Interval& valid) override {
        updateTimes.push_back(t);
        updateThread = std::this_thread::get_id();
        valid &= FOREVER;
    }

    std::vector<TimeValue> updateTimes;
    std::thread::id updateThread;
};

// Lambert with switches: seen only from a ray level on, transparent to shadow rays,
// a mirror share traced through the render context, an index of refraction, a G-buffer ID.
class LambertMtl : public TestMtlBase {
public:
    explicit LambertMtl(Color d) : diffuse(d) {}

    void Shade(ShadeContext& sc) override {
        shaded = true;
        if (updateTimes.empty()) shadedBeforeUpdate = true;
        int level = sc.rayLevel;
        for (int seen = maxLevelSeen.load();
             level > seen && !maxLevelSeen.compare_exchange_weak(seen, level);) {
        }
        if (sc.mode == SCMODE_SHADOW) {
            sc.out.c = Color();
            sc.out.t = shadowTransparent ? Color(1, 1, 1) : transparency;
            return;
        }
        if (level < visibleFromLevel) return;  // the renderer's preset output lets the ray pass
        if (ior != 1.0f) sc.SetIOR(ior);
        Color sum = sc.ambientLight;
        for (int i = 0; i < sc.nLights; ++i) {
            LightDesc* l = sc.Light(i);
            Point3 n = sc.Normal(), dir;
            Color col;
            float dotNL, diff;
            if (l && l->Illuminate(sc, n, col, dir, dotNL, diff)) sum += col * diff;
        }
        Color c = sum * diffuse * (1.0f - mirror);
        if (mirror > 0.0f && sc.globContext) {
            Color r;
            if (sc.globContext->TraceRay(sc, sc.ReflectVector(), r)) c += r * mirror;
        }
        sc.out.c = c * (Color(1, 1, 1) - transparency);
        sc.out.t = transparency;
        sc.out.gbufId = gbufId;
        if (texmap) sc.out.c = sc.out.c * Color(texmap->EvalColor(sc));
    }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? texmap : nullptr; }
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) texmap = static_cast<Texmap*>(t);
    }

    Color diffuse;
    Color transparency;
    float mirror = 0.0f;
    float ior = 1.0f;
    int visibleFromLevel = 0;
    bool shadowTransparent = false;
    int gbufId = 0;
    Texmap* texmap = nullptr;
    std::atomic<bool> shaded{false};
    std::atomic<bool> shadedBeforeUpdate{false};
    std::atomic<int> maxLevelSeen{-1};
};

// Records how the frames of the sample relate, for one-thread renders.
class FrameProbeMtl : public TestMtlBase {
public:
    void Shade(ShadeContext& sc) override {
        Point3 p = sc.P();
        Point3 world = sc.PointTo(p, REF_WORLD);
        Point3 obj = sc.PointTo(p, REF_OBJECT);
        worldPoints.push_back(world);
        objPoints.push_back(obj);
        pObj.push_back(sc.PObj());
        back.push_back(sc.PointFrom(world, REF_WORLD) - p);
        nodeTM.push_back(sc.Node() ? sc.Node()->GetObjectTM(sc.CurTime()).PointTransform(obj)
                                   : Point3());
        viewDots.push_back(DotProd(sc.Normal(), sc.V()));
        uvw.push_back(sc.UVW(1));
        sc.out.c = Color(1, 1, 1);
        sc.out.t = Color();
    }
    std::vector<Point3> worldPoints, objPoints, pObj, back, nodeTM, uvw;
    std::vector<float> viewDots;
};

// A texmap whose Update the renderer must reach through the material's reference.
class ProbeTexmap : public StubTexmap {
public:
    Class_ID ClassID() override { return Class_ID(0x7e570002, 0x1); }
    AColor EvalColor(ShadeContext&) override { return AColor(1, 1, 1, 1); }
    Point3 EvalNormalPerturb(ShadeContext&) override { return {}; }
    void Update(TimeValue t, Interval&) override { updateTimes.push_back(t); }
    std::vector<TimeValue> updateTimes;
};

// Test doubles for the utility material: the shared FakeMap, and a sub-material that
// answers stipulated values and counts how often it is asked.
#pragma once
#include "null_mtl.h"

#include <sdk/imtl.h>
#include <sdk/ioapi.h>
#include <sdk/plugapi.h>
#include <fake_map.h>
#include <hostapp/core/ref_ptr.h>
#include <stub_mtl.h>

#include <atomic>
#include <cstring>
#include <functional>

inline constexpr Class_ID FAKE_MTL_CLASS_ID(0x7E57A002u, 1);

class FakeMtl : public StubMtl {
public:
    ShadeOutput result;  // what Shade writes into the context's output (colour, transparency, IOR,
                         // flags, ID)
    ULONG requirements = 0;
    float displacement = 0.0f;
    Interval displacementValidity = FOREVER;
    Interval validity = FOREVER;  // what Update narrows its caller's interval to
    std::function<void()> onUpdate;
    // Runs at the end of Shade, to write what the fields above cannot (elements, counts).
    std::function<void(ShadeContext&)> onShade;
    Color ambient{0.1f, 0.2f, 0.3f}, diffuse{0.4f, 0.5f, 0.6f}, specular{0.7f, 0.8f, 0.9f};
    float shininess = 0.25f, shinStr = 0.75f, xparency = 0.125f, wireSize = 7.0f;

    std::atomic<int> shadeCalls{0};
    std::atomic<int> updateCalls{0};
    // What the context held when Shade ran (single-threaded tests only).
    Point3 normalSeen;
    ShadeOutput outputSeen;

    Class_ID ClassID() override { return FAKE_MTL_CLASS_ID; }
    void Shade(ShadeContext& sc) override {
        shadeCalls.fetch_add(1, std::memory_order_relaxed);
        if (record) {
            normalSeen = sc.Normal();
            outputSeen = sc.out;
        }
        sc.out.c = result.c;
        sc.out.t = result.t;
        sc.out.ior = result.ior;
        sc.out.flags = result.flags;
        sc.out.gbufId = result.gbufId;
        if (onShade) onShade(sc);
    }
    float EvalDisplacement(ShadeContext&) override { return displacement; }
    Interval DisplacementValidity(TimeValue) override { return displacementValidity; }
    Color GetAmbient(int, BOOL) override { return ambient; }
    Color GetDiffuse(int, BOOL) override { return diffuse; }
    Color GetSpecular(int, BOOL) override { return specular; }
    float GetShininess(int, BOOL) override { return shininess; }
    float GetShinStr(int, BOOL) override { return shinStr; }
    float GetXParency(int, BOOL) override { return xparency; }
    float WireSize(int, BOOL) override { return wireSize; }
    void Update(TimeValue, Interval& valid) override {
        updateCalls.fetch_add(1, std::memory_order_relaxed);
        valid &= validity;
        if (onUpdate) onUpdate();
    }
    ULONG Requirements(int) override { return requirements; }
    RefTargetHandle Clone(RemapDir&) override {
        auto* m = new FakeMtl;
        m->result = result;
        m->requirements = requirements;
        return m;
    }

    bool record = true;
};

inline NullMtl* NewNullMtl() { return new NullMtl(FALSE); }

using MtlPtr = RefPtr<NullMtl>;

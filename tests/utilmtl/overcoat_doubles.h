// Test doubles for the utility material: a map and a material that answer stipulated
// values and count how often they are asked, and descriptors so scene files can
// recreate them and NullMtl through the class directory.
#pragma once
#include "null_mtl.h"

#include <sdk/imtl.h>
#include <sdk/ioapi.h>
#include <sdk/plugapi.h>

#include <atomic>
#include <cstring>
#include <functional>

inline constexpr Class_ID FAKE_MAP_CLASS_ID(0x7E57A001u, 1);
inline constexpr Class_ID FAKE_MTL_CLASS_ID(0x7E57A002u, 1);

class FakeMap : public Texmap {
public:
    AColor color{0.0f, 0.0f, 0.0f, 1.0f};
    float mono = 0.0f;
    Point3 perturb;
    ULONG requirements = 0;
    Interval validity = FOREVER;
    std::function<void()> onUpdate;

    // Atomic: the doubles are shaded from several threads in the threading tests.
    mutable std::atomic<int> evalColorCalls{0};
    std::atomic<int> updateCalls{0};
    // The normal the last EvalColor saw (single-threaded tests only).
    Point3 normalSeen;

    Class_ID ClassID() override { return FAKE_MAP_CLASS_ID; }
    AColor EvalColor(ShadeContext& sc) override {
        evalColorCalls.fetch_add(1, std::memory_order_relaxed);
        if (recordNormal) normalSeen = sc.Normal();
        return color;
    }
    float EvalMono(ShadeContext&) override { return mono; }
    Point3 EvalNormalPerturb(ShadeContext&) override { return perturb; }
    void Update(TimeValue, Interval& valid) override {
        updateCalls.fetch_add(1, std::memory_order_relaxed);
        valid &= validity;
        if (onUpdate) onUpdate();
    }
    void Reset() override {}
    Interval Validity(TimeValue) override { return validity; }
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
    ULONG Requirements(int) override { return requirements; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    RefTargetHandle Clone(RemapDir&) override {
        auto* m = new FakeMap;
        m->color = color;
        m->mono = mono;
        m->perturb = perturb;
        m->requirements = requirements;
        return m;
    }
    // The stipulated colour, so a loaded map answers what the saved one did.
    IOResult Save(ISave* isave) override {
        ULONG n = 0;
        isave->BeginChunk(0x0100);
        IOResult r = isave->Write(&color, sizeof color, &n);
        isave->EndChunk();
        return r;
    }
    IOResult Load(ILoad* iload) override {
        while (iload->OpenChunk() == IO_OK) {
            ULONG n = 0;
            if (iload->CurChunkID() == 0x0100) iload->Read(&color, sizeof color, &n);
            iload->CloseChunk();
        }
        return IO_OK;
    }

    bool recordNormal = true;
};

class FakeMtl : public Mtl {
public:
    ShadeOutput result;  // what Shade writes into the context's output (colour, transparency, IOR,
                         // flags, ID)
    ULONG requirements = 0;
    float displacement = 0.0f;
    Interval displacementValidity = FOREVER;
    std::function<void()> onUpdate;
    // Runs at the end of Shade, to write what the fields above cannot (elements, counts).
    std::function<void(ShadeContext&)> onShade;
    ::Color ambient{0.1f, 0.2f, 0.3f}, diffuse{0.4f, 0.5f, 0.6f}, specular{0.7f, 0.8f, 0.9f};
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
    ::Color GetAmbient(int, BOOL) override { return ambient; }
    ::Color GetDiffuse(int, BOOL) override { return diffuse; }
    ::Color GetSpecular(int, BOOL) override { return specular; }
    float GetShininess(int, BOOL) override { return shininess; }
    float GetShinStr(int, BOOL) override { return shinStr; }
    float GetXParency(int, BOOL) override { return xparency; }
    float WireSize(int, BOOL) override { return wireSize; }
    void SetAmbient(::Color, TimeValue) override {}
    void SetDiffuse(::Color, TimeValue) override {}
    void SetSpecular(::Color, TimeValue) override {}
    void SetShininess(float, TimeValue) override {}
    void Update(TimeValue, Interval&) override {
        updateCalls.fetch_add(1, std::memory_order_relaxed);
        if (onUpdate) onUpdate();
    }
    void Reset() override {}
    Interval Validity(TimeValue) override { return FOREVER; }
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
    ULONG Requirements(int) override { return requirements; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    RefTargetHandle Clone(RemapDir&) override {
        auto* m = new FakeMtl;
        m->result = result;
        m->requirements = requirements;
        return m;
    }

    bool record = true;
};

// Stands in for the plug-in's descriptor, whose Create is wired by the library itself.
class TestNullMtlDesc : public ClassDesc {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL loading) override { return new NullMtl(loading); }
    const MCHAR* ClassName() override { return _M("Utility Material"); }
    const MCHAR* NonLocalizedClassName() override { return _M("Utility Material"); }
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
    Class_ID ClassID() override { return NullMtl::kClassID; }
    const MCHAR* Category() override { return _M(""); }
};

class FakeMapDesc : public ClassDesc {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return new FakeMap; }
    const MCHAR* ClassName() override { return _M("Fake Map"); }
    const MCHAR* NonLocalizedClassName() override { return _M("Fake Map"); }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return FAKE_MAP_CLASS_ID; }
    const MCHAR* Category() override { return _M(""); }
};

inline NullMtl* NewNullMtl() { return new NullMtl(FALSE); }

// Deletes a material the host's way (references released first).
struct HostDeleter {
    void operator()(ReferenceMaker* m) const {
        if (m) m->DeleteMe();
    }
};

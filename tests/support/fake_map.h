// FakeMap: a texture map of stipulated answers (colour, mono, bump vector, requirements,
// validity) that counts how often it is asked and notes what the last context showed.
// The counters are atomic, so it may be shaded from several threads at once; the notes
// (lastContext by both evaluations, normalSeen by EvalColor) are for single-threaded tests
// and are kept only while recordContext is set. Scene files keep its colour, for maps that are
// saved and loaded.
#pragma once
#include <sdk/imtl.h>
#include <sdk/ioapi.h>
#include <sdk/plugapi.h>
#include <stub_mtl.h>

#include <atomic>
#include <functional>

inline constexpr Class_ID FAKE_MAP_CLASS_ID(0x7E57A001u, 1);

class FakeMap : public StubTexmap {
public:
    explicit FakeMap(AColor c = AColor(0.25f, 0.5f, 0.75f, 0.5f), float m = 0.625f)
        : color(c), mono(m) {}

    AColor color;
    float mono;
    Point3 perturb;
    ULONG requirements = 0;
    Interval validity = FOREVER;
    std::function<void()> onUpdate;

    std::atomic<int> colorCalls{0};
    std::atomic<int> monoCalls{0};
    std::atomic<int> updateCalls{0};
    bool recordContext = true;
    ShadeContext* lastContext = nullptr;
    Point3 normalSeen;

    Class_ID ClassID() override { return FAKE_MAP_CLASS_ID; }
    AColor EvalColor(ShadeContext& sc) override {
        colorCalls.fetch_add(1, std::memory_order_relaxed);
        if (recordContext) {
            lastContext = &sc;
            normalSeen = sc.Normal();
        }
        return color;
    }
    float EvalMono(ShadeContext& sc) override {
        monoCalls.fetch_add(1, std::memory_order_relaxed);
        if (recordContext) lastContext = &sc;
        return mono;
    }
    Point3 EvalNormalPerturb(ShadeContext&) override { return perturb; }
    void Update(TimeValue, Interval& valid) override {
        updateCalls.fetch_add(1, std::memory_order_relaxed);
        valid &= validity;
        if (onUpdate) onUpdate();
    }
    Interval Validity(TimeValue) override { return validity; }
    ULONG Requirements(int) override { return requirements; }
    RefTargetHandle Clone(RemapDir&) override {
        auto* m = new FakeMap(color, mono);
        m->perturb = perturb;
        m->requirements = requirements;
        m->validity = validity;
        return m;
    }
    IOResult Save(ISave* isave) override {
        ULONG n = 0;
        isave->BeginChunk(COLOR_CHUNK);
        IOResult r = isave->Write(&color, sizeof color, &n);
        isave->EndChunk();
        return r;
    }
    IOResult Load(ILoad* iload) override {
        while (iload->OpenChunk() == IO_OK) {
            ULONG n = 0;
            if (iload->CurChunkID() == COLOR_CHUNK) iload->Read(&color, sizeof color, &n);
            iload->CloseChunk();
        }
        return IO_OK;
    }

private:
    static constexpr USHORT_ID COLOR_CHUNK = 0x0100;
};

// Lets scene files recreate FakeMap through the class directory.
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

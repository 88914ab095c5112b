// Fixtures for the Grainfield tests: owning handles for host objects, a scripted noise4,
// and a fixed-colour sub-map that records how it is called.
#pragma once
#include <sdk/imtl.h>
#include <hostapp/noise_testing.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "noise.h"

struct RefDeleter {
    void operator()(ReferenceTarget* t) const {
        if (t) t->DeleteMe();
    }
};
template <class T>
using RefPtr = std::unique_ptr<T, RefDeleter>;

inline RefPtr<Noise> MakeNoise() { return RefPtr<Noise>(new Noise()); }

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Answers noise4 from a script, in call order (the last answer repeats), and records each call.
class ScriptedNoise4 {
public:
    explicit ScriptedNoise4(std::vector<float> answers)
        : answers_(std::move(answers)), scope_(&Call, this) {}

    std::vector<Point3> points;
    std::vector<float> phases;

private:
    static float Call(void* user, Point3 p, float t) {
        auto* self = static_cast<ScriptedNoise4*>(user);
        self->points.push_back(p);
        self->phases.push_back(t);
        if (self->answers_.empty()) return 0.0f;
        size_t i = self->points.size() - 1;
        return self->answers_[i < self->answers_.size() ? i : self->answers_.size() - 1];
    }
    std::vector<float> answers_;
    ScopedNoise4Override scope_;
};

// A sub-map of one fixed colour; records its evaluations and reports a chosen validity.
class FakeMap : public Texmap {
public:
    explicit FakeMap(AColor c = AColor(0.25f, 0.5f, 0.75f, 0.5f), float m = 0.625f)
        : color(c), mono(m) {}

    AColor color;
    float mono;
    Interval validity = FOREVER;
    int colorCalls = 0;
    int monoCalls = 0;
    int updates = 0;
    ShadeContext* lastContext = nullptr;

    Class_ID ClassID() override { return Class_ID(0x0fa4e3a1, 0x1); }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    RefTargetHandle Clone(RemapDir&) override {
        auto* m = new FakeMap(color, mono);
        m->validity = validity;
        return m;
    }
    void Update(TimeValue, Interval& valid) override {
        ++updates;
        valid &= validity;
    }
    void Reset() override {}
    Interval Validity(TimeValue) override { return validity; }
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
    AColor EvalColor(ShadeContext& sc) override {
        ++colorCalls;
        lastContext = &sc;
        return color;
    }
    float EvalMono(ShadeContext& sc) override {
        ++monoCalls;
        lastContext = &sc;
        return mono;
    }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(); }
};

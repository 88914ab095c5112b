// A material and a map that answer nothing of their own: nothing to update, edit, reset
// or listen to. The scene loader's slot probes and the tests' doubles derive from them and
// write only what they add (a map's evaluation, a material's Shade). No state; shading
// from any thread is as safe as the override.
#pragma once
#include <sdk/export.h>
#include <sdk/imtl.h>

template <class Base>
class InertMtlBase : public Base {
public:
    void Update(TimeValue, Interval&) override {}
    void Reset() override {}
    Interval Validity(TimeValue) override { return FOREVER; }
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
};

// Left to write: EvalColor and EvalNormalPerturb.
using InertTexmap = InertMtlBase<Texmap>;

// Black and opaque in every colour query, deaf to every colour setting. Left to write:
// Shade.
class HOST_APP_API InertMtl : public InertMtlBase<Mtl> {
public:
    Color GetAmbient(int, BOOL) override { return {}; }
    Color GetDiffuse(int, BOOL) override { return {}; }
    Color GetSpecular(int, BOOL) override { return {}; }
    float GetShininess(int, BOOL) override { return 0.0f; }
    float GetShinStr(int, BOOL) override { return 0.0f; }
    float GetXParency(int, BOOL) override { return 0.0f; }
    void SetAmbient(Color, TimeValue) override {}
    void SetDiffuse(Color, TimeValue) override {}
    void SetSpecular(Color, TimeValue) override {}
    void SetShininess(float, TimeValue) override {}
};

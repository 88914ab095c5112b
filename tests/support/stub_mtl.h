// A material and a map that answer nothing of their own: test doubles derive from them and
// write only what they show. No state; shading from any thread is as safe as the override.
#pragma once
#include <sdk/imtl.h>

// The MtlBase answers of a class with nothing to update, edit or listen to.
template <class Base>
class StubMtlBase : public Base {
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

using StubTexmap = StubMtlBase<Texmap>;

class StubMtl : public StubMtlBase<Mtl> {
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

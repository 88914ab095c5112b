// The host's mirror material: reflects what the renderer traces along the reflection
// vector (one ray level up), tinted, over a small diffuse share. The standard material has
// no reflection of its own, so demo scenes and tests use this one for mirrors.
// Saved as the host's base data and one chunk of its settings.
//
// Threads: Shade runs on many render threads at once and only reads the material.
#pragma once
#include <sdk/export.h>
#include <sdk/imtl.h>
#include <sdk/plugapi.h>

namespace render {

constexpr Class_ID MIRROR_MTL_CLASS_ID(0x3b1e6d52, 0x70a94c1f);

class HOST_APP_API MirrorMtl : public Mtl {
public:
    Color tint{0.9f, 0.9f, 0.9f};  // multiplies the reflection
    Color diffuse{0.05f, 0.05f, 0.05f};

    Class_ID ClassID() override { return MIRROR_MTL_CLASS_ID; }
    void GetClassName(MSTR& s, bool) const override { s = _M("Mirror"); }
    void Shade(ShadeContext& sc) override;
    void Update(TimeValue, Interval& valid) override { valid &= FOREVER; }
    void Reset() override;
    Interval Validity(TimeValue) override { return FOREVER; }
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    Color GetAmbient(int, BOOL) override { return diffuse; }
    Color GetDiffuse(int, BOOL) override { return diffuse; }
    Color GetSpecular(int, BOOL) override { return tint; }
    float GetShininess(int, BOOL) override { return 1.0f; }
    float GetShinStr(int, BOOL) override { return 1.0f; }
    float GetXParency(int, BOOL) override { return 0.0f; }
    void SetAmbient(Color, TimeValue) override {}
    void SetDiffuse(Color c, TimeValue) override { diffuse = c; }
    void SetSpecular(Color c, TimeValue) override { tint = c; }
    void SetShininess(float, TimeValue) override {}
    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
};

HOST_APP_API ClassDesc* GetMirrorMtlDesc();

}  // namespace render

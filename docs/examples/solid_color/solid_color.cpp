// Solid Color: a texture map of one constant colour, parameter 0 of its parameter block.
#include <drox/plugin_module.h>
#include <drox/resource_string.h>
#include <sdk/imtl.h>
#include <sdk/iparamb.h>

#include "resource.h"

namespace {

// A host reaches this plug-in through PluginLibraryClassDesc, whose descriptor makes SolidColor
// objects. The colour itself lives in the parameter block; Update copies it into a cached member
// along with the interval that copy is good for, and EvalColor answers from the copy alone. Update
// must therefore run for a time before anything is shaded at it. A change message empties the
// interval, so the next Update reads the block again.
constexpr Class_ID SOLID_COLOR_CLASS_ID(0x2f6b1d93, 0x5ac04e18);
ParamBlockDescID colorParam[] = {{TYPE_RGBA, nullptr, TRUE, 0}};

class SolidColor : public Texmap {
public:
    SolidColor() { Reset(); }
    Class_ID ClassID() override { return SOLID_COLOR_CLASS_ID; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        if (message == REFMSG_CHANGE) valid.SetEmpty();
        return REF_SUCCEED;
    }
    void Reset() override {
        // ReplaceReference stores the new block through SetReference, the one place pblock is
        // assigned, so it must come before SetValue.
        ReplaceReference(0, CreateParameterBlock(colorParam, 1, 1));
        pblock->SetValue(0, 0, Color(0.9f, 0.45f, 0.1f));
    }
    void Update(TimeValue t, Interval& v) override {
        if (!valid.InInterval(t)) {
            // Reading starts from FOREVER because GetValue can only narrow the interval it is
            // handed; an empty one would stay empty and force a read on every call.
            valid = FOREVER;
            pblock->GetValue(0, t, color, valid);
        }
        // The caller's interval is cut down, never replaced, so limits from other maps and
        // parameters survive.
        v &= valid;
    }
    Interval Validity(TimeValue t) override {
        Interval v = FOREVER;
        Update(t, v);
        return v;
    }
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
    AColor EvalColor(ShadeContext&) override { return AColor(color); }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(0.0f, 0.0f, 0.0f); }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) pblock = static_cast<IParamBlock*>(target);
    }

private:
    IParamBlock* pblock = nullptr;
    Color color;
    Interval valid;
};

class SolidColorDesc : public ClassDesc {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return new (std::nothrow) SolidColor(); }
    const MCHAR* ClassName() override { return GetResourceString(IDS_CLASS_NAME); }
    const MCHAR* NonLocalizedClassName() override { return ClassName(); }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return SOLID_COLOR_CLASS_ID; }
    const MCHAR* Category() override { return _M(""); }
};

constinit SolidColorDesc desc;

}  // namespace

// Shares one static buffer with ClassName, so a caller must copy either text before asking for the
// other.
const MCHAR* PluginLibraryDescription() { return GetResourceString(IDS_LIBRARY); }
ClassDesc* PluginLibraryClassDesc() { return &desc; }

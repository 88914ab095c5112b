// Checker: a texture map of cubes Size units wide in two colours, the object's coordinates
// deciding which; a map in its one slot, "Color 2", takes the second colour's place. It
// describes its parameters, so a tool sets them by name and keeps them to their ranges.
#include <drox/plugin_module.h>
#include <drox/resource_string.h>
#include <sdk/imtl.h>
#include <sdk/iparamb.h>
#include <sdk/paramdesc.h>

#include <cmath>
#include <new>

#include "resource.h"

namespace {

constexpr Class_ID CHECKER_CLASS_ID(0x4d1a7e35, 0x19c8b2f6);

// The block's layout, version 1: each parameter's ID is its index.
enum CheckerParam : int { PB_COLOR1 = 0, PB_COLOR2 = 1, PB_SIZE = 2 };
ParamBlockDescID checkerParams[] = {
    {TYPE_RGBA, nullptr, TRUE, PB_COLOR1},
    {TYPE_RGBA, nullptr, TRUE, PB_COLOR2},
    {TYPE_FLOAT, nullptr, TRUE, PB_SIZE},
};

// Reference 0 holds the block, reference 1 the map of slot 0.
enum CheckerRef : int { REF_PBLOCK = 0, REF_MAP = 1 };

// What a tool may set by name: where each lives, its range, its default.
constexpr ParamDesc CHECKER_PARAMS[] = {
    {.name = _M("Color1"),
     .type = PARAM_DESC_COLOR,
     .ref = REF_PBLOCK,
     .index = PB_COLOR1,
     .low = 0,
     .high = 1,
     .defaultValue = {0.1f, 0.1f, 0.1f},
     .animatable = TRUE},
    {.name = _M("Color2"),
     .type = PARAM_DESC_COLOR,
     .ref = REF_PBLOCK,
     .index = PB_COLOR2,
     .low = 0,
     .high = 1,
     .defaultValue = {0.9f, 0.9f, 0.9f},
     .animatable = TRUE},
    {.name = _M("Size"),
     .type = PARAM_DESC_FLOAT,
     .ref = REF_PBLOCK,
     .index = PB_SIZE,
     .low = 0.001,
     .high = 1e6,
     .defaultValue = {10.0f},
     .animatable = TRUE},
};
constinit ParamDescTable checkerDescription(CHECKER_PARAMS);

class Checker : public Texmap {
public:
    Checker() { Reset(); }
    Class_ID ClassID() override { return CHECKER_CLASS_ID; }

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        if (i == REF_PBLOCK) return pblock;
        return i == REF_MAP ? map : nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        if (message == REFMSG_CHANGE) valid.SetEmpty();
        return REF_SUCCEED;
    }

    // The map slot: a reference like the block, so the host saves, clones and frees the map.
    int NumSubTexmaps() override { return 1; }
    Texmap* GetSubTexmap(int i) override { return i == 0 ? map : nullptr; }
    void SetSubTexmap(int i, Texmap* m) override {
        if (i == 0) ReplaceReference(REF_MAP, m);
    }
    MSTR GetSubTexmapSlotName(int i, bool) override {
        return i == 0 ? MSTR(_M("Color 2")) : MSTR();
    }
    using ISubMap::GetSubTexmapSlotName;

    void Reset() override {
        ReplaceReference(REF_PBLOCK, CreateParameterBlock(checkerParams, 3, 1));
        DeleteReference(REF_MAP);
        pblock->SetValue(PB_COLOR1, 0, Color(0.1f, 0.1f, 0.1f));
        pblock->SetValue(PB_COLOR2, 0, Color(0.9f, 0.9f, 0.9f));
        pblock->SetValue(PB_SIZE, 0, 10.0f);
    }
    void Update(TimeValue t, Interval& v) override {
        if (!valid.InInterval(t)) {
            valid = FOREVER;
            pblock->GetValue(PB_COLOR1, t, color1, valid);
            pblock->GetValue(PB_COLOR2, t, color2, valid);
            pblock->GetValue(PB_SIZE, t, size, valid);
            // The renderer updates what it reaches; the map is reached through this one.
            if (map) map->Update(t, valid);
        }
        v &= valid;
    }
    Interval Validity(TimeValue t) override {
        Interval v = FOREVER;
        Update(t, v);
        return v;
    }
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }

    AColor EvalColor(ShadeContext& sc) override {
        const Point3 p = sc.PObj() / size;
        const float cells = std::floor(p.x) + std::floor(p.y) + std::floor(p.z);
        if (std::fmod(std::fabs(cells), 2.0f) < 1.0f) return AColor(color1);
        return map ? map->EvalColor(sc) : AColor(color2);
    }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(0.0f, 0.0f, 0.0f); }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == REF_PBLOCK) pblock = static_cast<IParamBlock*>(target);
        if (i == REF_MAP)
            map = target && target->SuperClassID() == TEXMAP_CLASS_ID ? static_cast<Texmap*>(target)
                                                                      : nullptr;
    }

private:
    IParamBlock* pblock = nullptr;
    Texmap* map = nullptr;
    Color color1, color2;
    float size = 10.0f;
    Interval valid;
};

class CheckerDesc : public ClassDesc {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return new (std::nothrow) Checker(); }
    const MCHAR* ClassName() override { return GetResourceString(IDS_CLASS_NAME); }
    const MCHAR* NonLocalizedClassName() override { return ClassName(); }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return CHECKER_CLASS_ID; }
    const MCHAR* Category() override { return _M(""); }
    // The description, the one interface the descriptor publishes.
    int NumInterfaces() override { return 1; }
    FPInterface* GetInterfaceAt(int i) override { return i == 0 ? &checkerDescription : nullptr; }
};

constinit CheckerDesc desc;

}  // namespace

const MCHAR* PluginLibraryDescription() { return GetResourceString(IDS_LIBRARY); }
ClassDesc* PluginLibraryClassDesc() { return &desc; }

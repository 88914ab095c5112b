// Small real scene objects for the editor and drag-and-drop tests: a texmap with one
// sub-map slot, a material with a sub-material and two map slots, and a panel that shows
// any MtlBase's first two map slots (and a material's sub-material) on custom buttons
// served by the host's TexDADMgr and MtlDADMgr. Objects count themselves, so a test can
// tell that a replaced or refused object was freed.
#pragma once
#include <hostapp/mtl/inert_mtl.h>
#include <sdk/dadmgr.h>
#include <sdk/imtl.h>
#include <sdk/imtledit.h>

#include <vector>

namespace uitest {

constexpr Class_ID kSlotMapClassID(0x51070001, 0x1);
constexpr Class_ID kSlotMtlClassID(0x51070002, 0x1);

class SlotPanel;

// What a panel was asked to do, for the tests to read after it is gone.
struct PanelRecord {
    int created = 0;
    int deleted = 0;
    int setThing = 0;
    std::vector<TimeValue> times;
    int paints = 0;
    TimeValue timeAtCreation = -1;
    bool pageAliveAtDelete = false;
    ReferenceTarget* lastThing = nullptr;
};
PanelRecord& Record();

class SlotMap : public InertTexmap {
public:
    static int live;
    explicit SlotMap(const MCHAR* name = _M("map"));
    ~SlotMap() override;
    Class_ID ClassID() override { return kSlotMapClassID; }
    void GetClassName(MSTR& s, bool) const override { s = _M("Slot Map"); }

    AColor EvalColor(ShadeContext&) override { return AColor(0.5f, 0.5f, 0.5f); }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(0, 0, 0); }
    ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;

    int NumSubTexmaps() override { return 1; }
    Texmap* GetSubTexmap(int i) override { return i == 0 ? sub_ : nullptr; }
    void SetSubTexmap(int i, Texmap* m) override;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? sub_ : nullptr; }
    RefTargetHandle Clone(RemapDir& remap) override;

    SlotPanel* panel = nullptr;

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) sub_ = static_cast<Texmap*>(t);
    }

private:
    Texmap* sub_ = nullptr;
};

class SlotMtl : public InertMtl {
public:
    static int live;
    SlotMtl();
    ~SlotMtl() override;
    Class_ID ClassID() override { return kSlotMtlClassID; }
    void GetClassName(MSTR& s, bool) const override { s = _M("Slot Material"); }

    void Shade(ShadeContext&) override {}
    ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;

    int NumSubMtls() override { return 1; }
    Mtl* GetSubMtl(int i) override { return i == 0 ? sub_ : nullptr; }
    void SetSubMtl(int i, Mtl* m) override;
    int NumSubTexmaps() override { return 2; }
    Texmap* GetSubTexmap(int i) override { return i == 0 || i == 1 ? maps_[i] : nullptr; }
    void SetSubTexmap(int i, Texmap* m) override;
    int NumRefs() override { return 3; }
    RefTargetHandle GetReference(int i) override;
    RefTargetHandle Clone(RemapDir& remap) override;

    SlotPanel* panel = nullptr;

protected:
    void SetReference(int i, RefTargetHandle t) override;

private:
    Mtl* sub_ = nullptr;
    Texmap* maps_[2] = {nullptr, nullptr};
};

// Map slots 0 and 1 on IDC_MAP_A and IDC_MAP_B, sub-material 0 on IDC_SUB_MTL. The
// buttons read the full name of what their slot holds, or "None".
class SlotPanel : public ParamDlg {
public:
    SlotPanel(MtlBase* thing, HWND editor, IMtlParams* imp);
    ~SlotPanel() override;

    Class_ID ClassID() override { return classID_; }
    void SetThing(ReferenceTarget* m) override;
    ReferenceTarget* GetThing() override { return thing_; }
    void SetTime(TimeValue t) override;
    void ReloadDialog() override { UpdateLabels(); }
    void DeleteThis() override { delete this; }
    void ActivateDlg(BOOL) override {}
    int FindSubTexFromHWND(HWND hwnd) override;
    int FindSubMtlFromHWND(HWND hwnd) override;

    // The object is going: the panel keeps no pointer to it.
    void Forget() { thing_ = nullptr; }
    HWND Page() const { return page_; }
    HWND Button(int id) const { return GetDlgItem(page_, id); }
    void UpdateLabels();
    void Invalidate();

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void attachTo(MtlBase* thing, SlotPanel* p);

    MtlBase* thing_;
    Class_ID classID_;
    HWND editor_;
    IMtlParams* imp_;
    HWND page_ = nullptr;
    TimeValue time_ = 0;
    bool valid_ = true;
    TexDADMgr texDrops_;
    MtlDADMgr mtlDrops_;
};

// The text a window shows.
MSTR ButtonText(HWND button);

}  // namespace uitest

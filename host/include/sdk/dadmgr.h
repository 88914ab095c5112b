// Drag and drop between host windows. A window that takes part (a CustButton, through
// ICustButton::SetDADMgr) names a DADMgr; the host's engine asks the source's manager
// what is dragged and the target's manager whether and how it lands:
//   GetDragType (0: nothing to drag) -> GetInstance -> OkToDrop -> copy-or-instance
//   choice of the host -> Drop. A drag within one manager that LetMeHandleLocalDAD
//   claims goes to LocalDragAndDrop instead. Points are in the window's client pixels.
// TexDADMgr and MtlDADMgr serve the map and sub-material buttons of an editor panel:
// bound to the panel, they find the slot with FindSubTexFromHWND / FindSubMtlFromHWND
// and act on the panel's object (GetThing) through its sub-map or sub-material operations;
// PanelSlotDADMgr is what they share.
// A drop, or a Clear from the button's right-click menu, is one undo entry whose undo puts
// back what the slot held. An empty slot offers nothing to drag. They refuse an object of the other
// kind, and an object that is the panel's object or holds it among its references (an instance of
// it there would make a loop). Threads: user-interface thread only.
#pragma once
#include <windows.h>

#include "types.h"

class ReferenceTarget;
class ParamDlg;

// Who owns the slot a drag starts from (SlotOwner).
constexpr int OWNER_MEDIT_SAMPLE = 0;
constexpr int OWNER_NODE = 1;
constexpr int OWNER_MTL_TEX = 2;
constexpr int OWNER_SCENE = 3;

class HOST_API DADMgr {
public:
    virtual ~DADMgr() = default;
    // Asked first when a drag starts from hwnd: the superclass of what it offers, 0 for
    // nothing (no drag then).
    virtual SClass_ID GetDragType(HWND hwnd, POINT p) = 0;
    // Whether the object offered is made new for the drag; this host never asks.
    virtual BOOL IsNew(HWND hwnd, POINT p, SClass_ID type) {
        (void)hwnd;
        (void)p;
        (void)type;
        return FALSE;
    }
    // Whether dropThis may land on hto; asked of the target's manager before the host's
    // copy-or-instance choice. dropThis stays the source's.
    virtual BOOL OkToDrop(ReferenceTarget* dropThis, HWND hfrom, HWND hto, POINT p, SClass_ID type,
                          BOOL isNew = FALSE) = 0;
    // Who owns the slot the drag starts from (OWNER_...); this host never asks.
    virtual int SlotOwner() { return OWNER_MTL_TEX; }
    // The object the drag from hwnd carries, null for none (the drag ends); still the
    // source's.
    virtual ReferenceTarget* GetInstance(HWND hwnd, POINT p, SClass_ID type) = 0;
    // Puts dropThis where the drag ended on hwnd. srcMgr: the manager the drag came from;
    // srcClone: dropThis is a copy made for this drop, freed afterwards unless referenced.
    virtual void Drop(ReferenceTarget* dropThis, HWND hwnd, POINT p, SClass_ID type,
                      DADMgr* srcMgr = nullptr, BOOL srcClone = FALSE) = 0;
    // TRUE: a drag from one of this manager's windows to another goes to LocalDragAndDrop.
    virtual BOOL LetMeHandleLocalDAD() { return 0; }
    // A drag from h1 to h2, both this manager's windows; does nothing by default.
    virtual void LocalDragAndDrop(HWND h1, HWND h2, POINT p) {
        (void)h1;
        (void)h2;
        (void)p;
    }
    // TRUE: the host drops a copy without asking.
    virtual BOOL CopyOnly(HWND hwnd, POINT p, SClass_ID type) {
        (void)hwnd;
        (void)p;
        (void)type;
        return FALSE;
    }
    // TRUE: a right-click on one of the manager's windows that has something to drag offers
    // "Clear" (ClearSlot). FALSE by default.
    virtual BOOL OffersClear() { return FALSE; }
    // Empties hwnd's slot; does nothing by default.
    virtual void ClearSlot(HWND hwnd) { (void)hwnd; }
};

class MtlBase;

// Objects of one superclass (TEXMAP_CLASS_ID or MATERIAL_CLASS_ID) in the slots an editor
// panel's buttons show.
class HOST_API PanelSlotDADMgr : public DADMgr {
public:
    // Binds the manager to dlg, which outlives it.
    void Init(ParamDlg* dlg) { dlg_ = dlg; }
    // The manager's kind when hwnd's slot holds an object, else 0.
    SClass_ID GetDragType(HWND hwnd, POINT p) override;
    // An object of the kind (or none) onto another of the panel's buttons, never a loop.
    BOOL OkToDrop(ReferenceTarget* dropThis, HWND hfrom, HWND hto, POINT p, SClass_ID type,
                  BOOL isNew = FALSE) override;
    // The object in hwnd's slot, still the panel object's.
    ReferenceTarget* GetInstance(HWND hwnd, POINT p, SClass_ID type) override;
    // SetSubTexmap or SetSubMtl of the panel's object for hwnd's slot.
    void Drop(ReferenceTarget* dropThis, HWND hwnd, POINT p, SClass_ID type,
              DADMgr* srcMgr = nullptr, BOOL srcClone = FALSE) override;
    // Clear empties the slot, as one undo entry ("Clear Map", "Clear Material").
    BOOL OffersClear() override { return TRUE; }
    void ClearSlot(HWND hwnd) override;

protected:
    PanelSlotDADMgr(SClass_ID kind, ParamDlg* dlg) : kind_(kind), dlg_(dlg) {}

private:
    // The panel's object when it has slots of this kind, else null.
    MtlBase* Owner() const;
    // The slot hwnd shows, or -1.
    int SlotOf(HWND hwnd) const;

    SClass_ID kind_;
    ParamDlg* dlg_;
};

// Texture maps on an editor panel's map buttons; bound to dlg (or later through Init).
class TexDADMgr : public PanelSlotDADMgr {
public:
    explicit TexDADMgr(ParamDlg* dlg = nullptr) : PanelSlotDADMgr(TEXMAP_CLASS_ID, dlg) {}
};

// Materials on an editor panel's sub-material buttons; bound to dlg (or later through Init).
class MtlDADMgr : public PanelSlotDADMgr {
public:
    explicit MtlDADMgr(ParamDlg* dlg = nullptr) : PanelSlotDADMgr(MATERIAL_CLASS_ID, dlg) {}
};

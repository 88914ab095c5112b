// Swatchbin, the map clipboard: the library's one utility object. It holds fifteen
// slots as its references 0 to 14 (slot i is reference i; a map may sit in several),
// serves drag and drop on the slot buttons of its two windows, the command-panel rollup
// (slots 0 to 9) and the floater (slots 10 to 14), and rereads the bitmap of a bitmap map
// held in a slot. The slots outlive both windows and every closing of the utility; they
// are never saved. The host's requests to delete the object do nothing.
// Threads: the host's user-interface thread only.
#pragma once
#include <windows.h>

#include <sdk/dadmgr.h>
#include <sdk/imtl.h>
#include <sdk/ref.h>
#include <sdk/utilapi.h>

#include "swatchbin_ids.h"

class Swatchbin : public UtilityObj, public DADMgr, public ReferenceTarget {
public:
    Swatchbin() = default;
    // Closes a floater that is still open and releases the held maps.
    ~Swatchbin() override;

    // Opening and closing the utility: the rollup comes and goes, nothing else changes.
    void BeginEditParams(Interface* ip, IUtil* iu) override;
    void EndEditParams(Interface* ip, IUtil* iu) override;
    // The object is static: neither the utility's nor the reference system's deletion runs.
    void DeleteThis() override {}

    // Drag and drop on the slot buttons; any other window takes and gives nothing.
    SClass_ID GetDragType(HWND hwnd, POINT p) override;
    BOOL OkToDrop(ReferenceTarget* dropThis, HWND hfrom, HWND hto, POINT p, SClass_ID type,
                  BOOL isNew = FALSE) override;
    int SlotOwner() override { return SWATCHBIN_SLOT_OWNER; }
    ReferenceTarget* GetInstance(HWND hwnd, POINT p, SClass_ID type) override;
    void Drop(ReferenceTarget* dropThis, HWND hwnd, POINT p, SClass_ID type,
              DADMgr* srcMgr = nullptr, BOOL srcClone = FALSE) override;

    int NumRefs() override { return SWATCHBIN_NUM_SLOTS; }
    RefTargetHandle GetReference(int i) override;
    // A deleted map leaves only its own slots; a deleted or changed map relabels every
    // open window. Always REF_SUCCEED.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;

    // The slot whose button hwnd is, in a window that is open; -1 for none.
    int SlotOfWindow(HWND hwnd) const;
    // Rereads the bitmap of a bitmap map in the slot into the same bitmap object and
    // writes the bitmap manager's code to the debug output; any other slot does nothing.
    void ReloadSlot(int slot);
    // Labels every slot button of the open windows with its map's full name or "(none)".
    void RefreshCaptions();

    // The rollup's Floater button: opens the floater, or brings the open one to the front.
    void OpenFloater();

    // Set while the utility is open.
    IUtil* utilPanel = nullptr;
    Interface* coreIface = nullptr;
    // Set by the windows' procedures while each window exists.
    HWND panelWindow = nullptr;
    HWND floaterWindow = nullptr;
    Texmap* slots[SWATCHBIN_NUM_SLOTS] = {};

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    void SetSlotCaption(HWND window, int slot);
};

// The library's one utility object.
Swatchbin& TheSwatchbin();

/*
 * Holds texture maps in numbered slots and shows them on buttons in two windows, the rollup panel
 * and the floater. The drag-and-drop methods first turn a button's window handle into a slot
 * number with SlotOfWindow. A drop changes its slot through the reference system, which stores the
 * pointer by way of SetReference and reports later changes or deletion to NotifyRefChanged.
 * RefreshCaptions then brings the buttons of whichever windows exist up to date.
 */
#include "swatchbin.h"

#include <sdk/bitmap.h>
#include <sdk/custcont.h>
#include <sdk/debugprint.h>

#include <drox/plugin_module.h>
#include <drox/resource_string.h>

#include "swatchbin_panel.h"

namespace {
// Built while the library loads, gone when it unloads.
Swatchbin swatchbin;
}  // namespace

Swatchbin& TheSwatchbin() { return swatchbin; }

Swatchbin::~Swatchbin() {
    // Its procedure is code of this library, which is going.
    if (floaterWindow && IsWindow(floaterWindow)) DestroyWindow(floaterWindow);
    // Both handles are cleared before the references go, so a caption refresh during that step
    // would find no window to touch.
    floaterWindow = nullptr;
    panelWindow = nullptr;
    DeleteAllRefsFromMe();
}

void Swatchbin::BeginEditParams(Interface* ip, IUtil* iu) {
    utilPanel = iu;
    coreIface = ip;
    MakeReloadImages();
    if (!ip) return;
    panelWindow =
        ip->AddRollupPage(hInstance, MAKEINTRESOURCEW(IDD_SWATCHBIN_PANEL), PanelDlgProc,
                          GetResourceString(IDS_LIB_DESCRIPTION), 0, 0, ROLLUP_CAT_STANDARD);
}

// Only the panel goes. The floater's handle is left alone, so slots 10 to 14 can still be dragged
// from and dropped on.
void Swatchbin::EndEditParams(Interface* ip, IUtil*) {
    utilPanel = nullptr;
    coreIface = nullptr;
    const HWND panel = panelWindow;
    if (ip && panel) ip->DeleteRollupPage(panel);
    panelWindow = nullptr;
}

SClass_ID Swatchbin::GetDragType(HWND hwnd, POINT) {
    return SlotOfWindow(hwnd) >= 0 ? TEXMAP_CLASS_ID : 0;
}

// Dropping a button on itself is refused, but slot to slot is allowed, so one map can sit in
// several slots.
BOOL Swatchbin::OkToDrop(ReferenceTarget*, HWND hfrom, HWND hto, POINT, SClass_ID type, BOOL) {
    if (hfrom == hto) return FALSE;
    if (SlotOfWindow(hto) < 0) return FALSE;
    return type == TEXMAP_CLASS_ID ? TRUE : FALSE;
}

// An empty slot gives null here, although GetDragType still answers with the texture map class for
// it.
ReferenceTarget* Swatchbin::GetInstance(HWND hwnd, POINT, SClass_ID) {
    const int slot = SlotOfWindow(hwnd);
    return slot >= 0 ? slots[slot] : nullptr;
}

void Swatchbin::Drop(ReferenceTarget* dropThis, HWND hwnd, POINT, SClass_ID, DADMgr*, BOOL) {
    const int slot = SlotOfWindow(hwnd);
    if (slot < 0) return;
    ReplaceReference(slot, dropThis, TRUE);
    RefreshCaptions();
}

RefTargetHandle Swatchbin::GetReference(int i) {
    return i >= 0 && i < SWATCHBIN_NUM_SLOTS ? slots[i] : nullptr;
}

void Swatchbin::SetReference(int i, RefTargetHandle target) {
    // The cast is unchecked, so callers must pass a Texmap or null; for drops, OkToDrop accepts
    // only the texture map class.
    if (i >= 0 && i < SWATCHBIN_NUM_SLOTS) slots[i] = static_cast<Texmap*>(target);
}

RefResult Swatchbin::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                      RefMessage message, BOOL) {
    switch (message) {
        case REFMSG_TARGET_DELETED:
            // The map may be inside its destructor: it is compared, never read, and the
            // other slots keep their maps.
            for (int i = 0; i < SWATCHBIN_NUM_SLOTS; ++i)
                if (slots[i] && slots[i] == hTarget) DeleteReference(i);
            RefreshCaptions();
            break;
        case REFMSG_CHANGE: RefreshCaptions(); break;
        default: break;
    }
    return REF_SUCCEED;
}

int Swatchbin::SlotOfWindow(HWND hwnd) const {
    // GetDlgItem returns null for a control it cannot find, so without this test a null handle
    // could match a missing button and be taken for its slot.
    if (!hwnd) return -1;
    if (panelWindow) {
        for (int slot = 0; slot < SWATCHBIN_FIRST_FLOATER_SLOT; ++slot)
            if (GetDlgItem(panelWindow, SWATCHBIN_SLOT_BUTTONS[slot]) == hwnd) return slot;
    }
    if (floaterWindow) {
        for (int slot = SWATCHBIN_FIRST_FLOATER_SLOT; slot < SWATCHBIN_NUM_SLOTS; ++slot)
            if (GetDlgItem(floaterWindow, SWATCHBIN_SLOT_BUTTONS[slot]) == hwnd) return slot;
    }
    return -1;
}

void Swatchbin::RefreshCaptions() {
    if (panelWindow) {
        for (int slot = 0; slot < SWATCHBIN_FIRST_FLOATER_SLOT; ++slot)
            SetSlotCaption(panelWindow, slot);
    }
    if (floaterWindow) {
        for (int slot = SWATCHBIN_FIRST_FLOATER_SLOT; slot < SWATCHBIN_NUM_SLOTS; ++slot)
            SetSlotCaption(floaterWindow, slot);
    }
}

// The caption is set by control ID, so it is written even when no custom button is obtained. A
// button that is obtained must be released again at the end.
void Swatchbin::SetSlotCaption(HWND window, int slot) {
    if (!window) return;
    const int id = SWATCHBIN_SLOT_BUTTONS[slot];
    ICustButton* button = GetICustButton(GetDlgItem(window, id));
    if (button) button->Enable(TRUE);
    const MSTR caption = slots[slot] ? slots[slot]->GetFullName(false) : MSTR(_M("(none)"));
    SetDlgItemTextW(window, id, caption.data());
    if (button) ReleaseICustButton(button);
}

void Swatchbin::ReloadSlot(int slot) {
    if (slot < 0 || slot >= SWATCHBIN_NUM_SLOTS) return;
    Texmap* map = slots[slot];
    // The class test is what makes the cast to BitmapTex below valid; empty slots and other kinds
    // of map are left as they are.
    if (!map || map->ClassID() != BMTEX_CLASS_ID) return;
    Interface* core = GetCOREInterface();
    if (!core) return;
    Bitmap* bitmap = static_cast<BitmapTex*>(map)->GetBitmap(core->GetTime());
    if (!bitmap || !bitmap->Manager()) return;
    // A copy, so the load is given its own description rather than the bitmap's.
    BitmapInfo info(bitmap->Info());
    const BMMRES result = bitmap->Manager()->LoadInto(&info, &bitmap, TRUE);
    DebugPrint(_M("%d\n"), static_cast<unsigned int>(result));
}

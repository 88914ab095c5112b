/*
 * Runs the clipboard's rollup and floater. Each dialog procedure records its window in the shared
 * Swatchbin object, has the captions written, ties the slot buttons to drag and drop, and turns
 * later button clicks into calls on that object. The recorded handles are cleared again when a
 * window goes, so they tell which windows are open. MakeReloadImages has to run before a window is
 * initialised, because the reload buttons take the image list at that moment.
 */
#include "swatchbin_panel.h"

#include <commctrl.h>

#include <sdk/custcont.h>
#include <sdk/dadmgr.h>

#include <drox/plugin_module.h>

#include "activation_context.h"
#include "swatchbin.h"

namespace {

constexpr int RELOAD_IMAGE_SIZE = 14;

// The library-wide image list of the reload buttons.
struct ReloadImages {
    HIMAGELIST list = nullptr;
    // Kept apart from the list pointer so that a failed creation also counts as done and is not
    // tried again for each window.
    bool made = false;
    ~ReloadImages() {
        if (list) ImageList_Destroy(list);
    }
};
ReloadImages reloadImages;

// Covers the slots from first up to but not including end: the rollup passes 0 and 10, the floater
// 10 and 15. A button the dialog lacks is skipped, and every button interface obtained is
// released.
void AttachSlots(HWND window, int first, int end) {
    Swatchbin& bin = TheSwatchbin();
    for (int slot = first; slot < end; ++slot) {
        ICustButton* b = GetICustButton(GetDlgItem(window, SWATCHBIN_SLOT_BUTTONS[slot]));
        if (!b) continue;
        // All slot buttons share one manager, which tells them apart by window handle through
        // SlotOfWindow.
        b->SetDADMgr(&bin);
        ReleaseICustButton(b);
    }
    for (int slot = first; slot < end; ++slot) {
        ICustButton* b = GetICustButton(GetDlgItem(window, SWATCHBIN_RELOAD_BUTTONS[slot]));
        if (!b) continue;
        b->SetImage(reloadImages.list, 0, 0, 0, 0, RELOAD_IMAGE_SIZE, RELOAD_IMAGE_SIZE);
        ReleaseICustButton(b);
    }
}

// Only the first reload button of the rollup names itself.
void AnswerTooltip(LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || header->code != TTN_GETDISPINFOW || header->idFrom != IDC_RELOAD_0) return;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    const MCHAR* text = _M("Reload Bitmap");
    int n = 0;
    // The structure's text buffer holds 80 characters, so copying stops at 79 to leave room for
    // the terminator. The present text has 13 characters, so the zero lands at index 13.
    for (; text[n] && n < 79; ++n) info->szText[n] = text[n];
    info->szText[n] = 0;
    info->lpszText = info->szText;
}

}  // namespace

void MakeReloadImages() {
    if (reloadImages.made) return;
    reloadImages.made = true;
    LibraryActivationScope scope;
    reloadImages.list = ImageList_Create(RELOAD_IMAGE_SIZE, RELOAD_IMAGE_SIZE, ILC_MASK, 2, 0);
    HBITMAP image = LoadBitmapW(hInstance, MAKEINTRESOURCEW(IDB_RELOAD));
    HBITMAP mask = LoadBitmapW(hInstance, MAKEINTRESOURCEW(IDB_RELOAD_MASK));
    if (reloadImages.list) ImageList_Add(reloadImages.list, image, mask);
    // ImageList_Add copies the pictures into the list, so both bitmaps are still owned here and
    // must be deleted.
    if (image) DeleteObject(image);
    if (mask) DeleteObject(mask);
}

INT_PTR CALLBACK PanelDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Swatchbin& bin = TheSwatchbin();
    switch (msg) {
        case WM_INITDIALOG:
            // The handle is stored first because RefreshCaptions labels only windows recorded as
            // open.
            bin.panelWindow = hwnd;
            bin.RefreshCaptions();
            AttachSlots(hwnd, 0, SWATCHBIN_FIRST_FLOATER_SLOT);
            return TRUE;
        case WM_NOTIFY: AnswerTooltip(lParam); return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDC_PANEL_CLOSE) {
                // The host answers with EndEditParams, which removes this rollup.
                if (bin.utilPanel) bin.utilPanel->CloseUtility();
                bin.panelWindow = nullptr;
            } else if (id == IDC_PANEL_FLOATER) {
                bin.OpenFloater();
            } else if (id >= IDC_RELOAD_0 && id <= IDC_RELOAD_9) {
                // The slot is the distance from the first reload button, so these ids must stay
                // consecutive and in slot order: IDC_RELOAD_0 plus 3 reloads slot 3.
                bin.ReloadSlot(id - IDC_RELOAD_0);
            }
            return TRUE;
        }
        case WM_DESTROY:
            // The comparison keeps the end of one window from wiping the handle of another that
            // has been recorded since.
            if (bin.panelWindow == hwnd) bin.panelWindow = nullptr;
            return TRUE;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            if (bin.coreIface) bin.coreIface->RollupMouseMessage(hwnd, msg, wParam, lParam);
            return TRUE;
        default: return FALSE;
    }
}

INT_PTR CALLBACK FloaterDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    Swatchbin& bin = TheSwatchbin();
    switch (msg) {
        case WM_INITDIALOG:
            bin.floaterWindow = hwnd;
            CenterWindow(hwnd, GetParent(hwnd));
            bin.RefreshCaptions();
            AttachSlots(hwnd, SWATCHBIN_FIRST_FLOATER_SLOT, SWATCHBIN_NUM_SLOTS);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDCANCEL || id == IDC_FLOATER_CLOSE) {
                // The floater is modeless, so it is closed with DestroyWindow and not EndDialog.
                // WM_DESTROY arrives before the call returns and normally has cleared the handle
                // already.
                DestroyWindow(hwnd);
                if (bin.floaterWindow == hwnd) bin.floaterWindow = nullptr;
            } else if (id >= IDC_RELOAD_10 && id <= IDC_RELOAD_14) {
                // Floater ids count from slot 10: IDC_RELOAD_12 is 2 past the first, and 2 + 10
                // gives slot 12.
                bin.ReloadSlot(id - IDC_RELOAD_10 + SWATCHBIN_FIRST_FLOATER_SLOT);
            }
            return TRUE;
        }
        case WM_DESTROY:
            if (bin.floaterWindow == hwnd) bin.floaterWindow = nullptr;
            return TRUE;
        default: return FALSE;
    }
}

void Swatchbin::OpenFloater() {
    // IsWindow catches a handle whose window no longer exists; in that case a new floater is made.
    if (floaterWindow && IsWindow(floaterWindow)) {
        BringWindowToTop(floaterWindow);
        return;
    }
    HWND parent = coreIface ? coreIface->GetMainHWnd() : nullptr;
    LibraryActivationScope scope;
    // WM_INITDIALOG runs inside this call and has already stored the same handle. The assignment
    // matters when creation fails, as it then leaves null.
    floaterWindow = CreateDialogParamW(hInstance, MAKEINTRESOURCEW(IDD_SWATCHBIN_FLOATER), parent,
                                       FloaterDlgProc, 0);
}

#include "hostapp/ui/dialog_messages.h"

#include <vector>

#include "control_state.h"
#include "rollup_host.h"

namespace {

// The dialog the window belongs to (itself or its nearest dialog ancestor), within its
// top-level window.
HWND DialogOf(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (hostui::HasClass(h, _M("#32770"))) return h;
        if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return nullptr;
}

bool IsTabStop(HWND c) {
    return (GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(c) && IsWindowEnabled(c);
}

// The dialog's tab stop after (before) the control from, in template order; null past the
// last (first). A null from starts before the first (after the last).
HWND NextTabStop(HWND dialog, HWND from, bool previous) {
    std::vector<HWND> kids;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
    if (previous) kids = std::vector<HWND>(kids.rbegin(), kids.rend());
    while (from && GetParent(from) != dialog) from = GetParent(from);
    bool past = from == nullptr;
    for (HWND c : kids) {
        if (past && IsTabStop(c)) return c;
        if (c == from) past = true;
    }
    return nullptr;
}

void FocusField(HWND c) {
    SetFocus(c);
    if (IsWindow(c) && (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessageW(c, EM_SETSEL, 0, -1);
}

void TabFrom(HWND dialog, HWND from, bool previous) {
    HWND next = NextTabStop(dialog, from, previous);
    // Past the page's last stop: the next page with one, this page again at the end.
    for (HWND page = dialog; !next;) {
        page = NeighbourPage(page, previous);
        if (!page) return;
        next = NextTabStop(page, nullptr, previous);
        if (page == dialog) break;
    }
    if (next) FocusField(next);
}

// The wheel turns the spinner under the pointer (or the one an edit box under it is linked
// to) or scrolls the stack of pages under it, wherever the focus is.
bool WheelMessage(MSG* msg) {
    const POINT at{static_cast<SHORT>(LOWORD(msg->lParam)),
                   static_cast<SHORT>(HIWORD(msg->lParam))};
    HWND under = hostui::ThisProcessWindowAt(at);
    if (hostui::HasClass(under, hostui::kCustEditClass))
        if (const hostui::EditState* e = hostui::StateOf<hostui::EditState>(under))
            under = e->spinner;
    if (hostui::HasClass(under, hostui::kSpinnerClass)) {
        SendMessageW(under, WM_MOUSEWHEEL, msg->wParam, msg->lParam);
        return true;
    }
    // Elsewhere over a stack of pages, the stack scrolls.
    for (HWND w = under; w; w = GetParent(w)) {
        if (RollupContainerMessage(w, WM_MOUSEWHEEL, msg->wParam, msg->lParam)) return true;
        if (!(GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) break;
    }
    return false;
}

}  // namespace

bool HostDialogMessage(MSG* msg) {
    if (!msg) return false;
    if (msg->message == WM_MOUSEWHEEL) return WheelMessage(msg);
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return false;
    const HWND dialog = DialogOf(msg->hwnd);
    if (!dialog) return false;
    if (msg->message == WM_KEYDOWN && NeighbourPage(dialog, false)) {
        const LRESULT code =
            SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (msg->wParam == VK_TAB && !(code & (DLGC_WANTTAB | DLGC_WANTMESSAGE))) {
            TabFrom(dialog, msg->hwnd, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
            return true;
        }
        if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) {
            TranslateMessage(msg);
            DispatchMessageW(msg);
            return true;
        }
    }
    return IsDialogMessageW(dialog, msg) != FALSE;
}

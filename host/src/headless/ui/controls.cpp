// The built-in control classes as dialog templates use them: buttons of every kind the
// plug-ins' templates hold, statics, edit boxes and drop-down list combo boxes.
#include <algorithm>

#include "headless_ui_internal.h"

namespace headless {
namespace {

// The kinds are numbers held in the low style bits, not separate flags, so they must be compared
// whole: BS_AUTOCHECKBOX (3) and BS_AUTO3STATE (6) share a bit.
DWORD ButtonType(const Window& w) { return w.style & BS_TYPEMASK; }

// The class name has to be checked too, because the low style bits mean other things elsewhere: an
// edit box with ES_MULTILINE (4) would otherwise pass for BS_RADIOBUTTON (4).
bool IsRadio(const Window& w) {
    const DWORD t = ButtonType(w);
    return SameClassName(w.className, u"Button") &&
           (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON);
}

// The siblings of a radio button from the group's first control (WS_GROUP) to the next group.
void UncheckGroupSiblings(HWND self) {
    Window* w = Find(self);
    Window* parent = w && w->parent ? Find(w->parent) : nullptr;
    if (!parent) return;
    // A copy, since the messages sent below run window procedures that could change the parent's
    // list during the walk.
    const std::vector<HWND> kids = parent->children;
    const auto at = std::find(kids.begin(), kids.end(), self);
    auto first = at;
    // Walks back to the nearest WS_GROUP control, which may be the button itself, or to the first
    // child if there is none. With A (WS_GROUP), B, C, D (WS_GROUP) and C clicked, it stops at A,
    // and the loop below covers A to C.
    while (first != kids.begin()) {
        Window* fw = Find(*first);
        if (fw && (fw->style & WS_GROUP)) break;
        --first;
    }
    for (auto it = first; it != kids.end(); ++it) {
        Window* sw = Find(*it);
        if (!sw) continue;
        if (it != first && (sw->style & WS_GROUP)) break;
        // Plain BS_RADIOBUTTON siblings keep their state, as their owner manages it. BM_SETCHECK
        // does not come back to this function, so the messages cannot recurse.
        if (*it != self && IsRadio(*sw) && ButtonType(*sw) == BS_AUTORADIOBUTTON &&
            sw->check != BST_UNCHECKED) {
            SendMessageW(*it, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// Shared end of a mouse or Space click. The new check state is stored before the parent hears of
// it, so a WM_COMMAND handler that asks for BM_GETCHECK gets the new value. Kinds without an
// automatic state only notify.
void Click(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    switch (ButtonType(*w)) {
        case BS_AUTOCHECKBOX:
            w->check = w->check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
            break;
        // Cycles unchecked (0), checked (1), indeterminate (2) and back to 0.
        case BS_AUTO3STATE: w->check = (w->check + 1) % 3; break;
        case BS_AUTORADIOBUTTON:
            w->check = BST_CHECKED;
            UncheckGroupSiblings(hwnd);
            break;
        default: break;
    }
    // The handler may destroy the button, so w is not used from here on.
    if (HWND parent = GetParent(hwnd)) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
        case BM_GETCHECK: return w->check;
        case BM_SETCHECK: {
            int v = static_cast<int>(wParam);
            const DWORD t = ButtonType(*w);
            // BST_INDETERMINATE sent to a button without a third state counts as checked.
            if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
            w->check = std::clamp(v, 0, 2);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        // The check state fills the low two bits and the pushed flag the next one: checked and
        // held down gives 1 | 4 = 5.
        case BM_GETSTATE: return w->check | (w->pushed ? 0x0004 : 0);
        case BM_SETSTATE: w->pushed = wParam != 0; return 0;
        // Takes the same path as a real click, focus and capture included. The zero lParam is the
        // point (0, 0), which the hit test on release accepts even for a button of no size.
        case BM_CLICK:
            SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
            return 0;
        case WM_GETDLGCODE: {
            const DWORD t = ButtonType(*w);
            if (t == BS_GROUPBOX) return DLGC_STATIC;
            if (IsRadio(*w)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        }
        // Space presses the focused button and clicks it as it comes up.
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) w->pushed = true;
            return 0;
        case WM_KEYUP:
            // A Space release counts only if the button is pushed, so a key pressed while another
            // control had the focus does not click this one.
            if (wParam == VK_SPACE && w->pushed) {
                w->pushed = false;
                Click(hwnd);
            }
            return 0;
        case WM_LBUTTONDOWN:
            w->pushed = true;
            // Capture brings the release here even when the pointer has left the button, so pushed
            // gets cleared.
            SetCapture(hwnd);
            SetFocus(hwnd);
            return 0;
        case WM_LBUTTONUP: {
            if (!w->pushed) return 0;
            w->pushed = false;
            // Capture is given up before the click is reported, so a handler that opens a dialog
            // does not find the mouse still held.
            ReleaseCapture();
            // Signed, because a captured release can lie left of or above the button: 0xFFFB is
            // -5, not 65531.
            const int x = static_cast<SHORT>(LOWORD(lParam));
            const int y = static_cast<SHORT>(HIWORD(lParam));
            // A release outside cancels the click. For left 10 and right 60, x from 0 to 49
            // counts; a zero width or height is treated as 1.
            if (x >= 0 && y >= 0 &&
                x < w->rect.right - w->rect.left + (w->rect.right == w->rect.left) &&
                y < w->rect.bottom - w->rect.top + (w->rect.bottom == w->rect.top)) {
                Click(hwnd);
            }
            return 0;
        }
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The selection is an index into items, or -1 for none, and each change to the list adjusts it so
// that it stays on the same string. count is read before the message acts.
LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    auto& items = w->items;
    const int count = static_cast<int>(items.size());
    switch (msg) {
        case WM_NCCREATE:
            // The scroll bar belongs to the dropped list, not to the box itself.
            w->style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        case CB_ADDSTRING: {
            const std::u16string s = ToText(reinterpret_cast<LPCWSTR>(lParam));
            if (w->style & CBS_SORT) {
                // Equal strings go after those already there, and the order is by UTF-16 code
                // unit, so "Z" precedes "a". Adding "b" to "a", "c" with "c" selected returns 1
                // and moves the selection from 1 to 2.
                const auto at = std::upper_bound(items.begin(), items.end(), s);
                const int index = static_cast<int>(at - items.begin());
                items.insert(at, s);
                if (w->selection >= index) ++w->selection;
                return index;
            }
            items.push_back(s);
            return count;
        }
        case CB_INSERTSTRING: {
            // A negative index such as -1 appends; an index equal to count does the same.
            const int at = static_cast<int>(static_cast<WPARAM>(wParam)) < 0
                               ? count
                               : static_cast<int>(wParam);
            if (at > count) return CB_ERR;
            items.insert(items.begin() + at, ToText(reinterpret_cast<LPCWSTR>(lParam)));
            if (w->selection >= at) ++w->selection;
            return at;
        }
        case CB_DELETESTRING: {
            const int at = static_cast<int>(wParam);
            if (at < 0 || at >= count) return CB_ERR;
            items.erase(items.begin() + at);
            // Deleting the selected item leaves nothing selected. With three items and selection
            // 2, deleting item 0 moves the selection to 1 and returns 2, the number left.
            if (w->selection == at)
                w->selection = -1;
            else if (w->selection > at)
                --w->selection;
            return count - 1;
        }
        case CB_RESETCONTENT:
            items.clear();
            w->selection = -1;
            return TRUE;
        case CB_GETCOUNT: return count;
        case CB_SETCURSEL: {
            const int at = static_cast<int>(static_cast<LONG_PTR>(wParam));
            // Clearing the selection returns CB_ERR although it succeeds, as on the platform.
            if (at < 0) {
                w->selection = -1;
                return CB_ERR;
            }
            if (at >= count) return CB_ERR;  // the real list keeps its selection then
            w->selection = at;
            return at;
        }
        case CB_GETCURSEL: return w->selection < 0 ? CB_ERR : w->selection;
        case CB_GETLBTEXTLEN: {
            const int at = static_cast<int>(wParam);
            return at < 0 || at >= count ? CB_ERR : static_cast<LRESULT>(items[at].size());
        }
        // The message carries no buffer size: the caller must provide room for the CB_GETLBTEXTLEN
        // result plus one for the terminating zero.
        case CB_GETLBTEXT: {
            const int at = static_cast<int>(wParam);
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            if (at < 0 || at >= count || out == nullptr) return CB_ERR;
            std::copy(items[at].begin(), items[at].end(), out);
            out[items[at].size()] = 0;
            return static_cast<LRESULT>(items[at].size());
        }
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Repeated calls do nothing.
void RegisterSystemClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    struct Entry {
        LPCWSTR name;
        WNDPROC proc;
        int extra;
    };
    const Entry entries[] = {
        {u"Button", ButtonProc, 0},  {u"Static", StaticProc, 0},   {u"Edit", EditProc, 0},
        {u"ComboBox", ComboProc, 0}, {u"#32770", DefDlgProcW, 30},
    };
    for (const Entry& e : entries) {
        WNDCLASSW wc{};
        // Global classes are found whichever module creates the window, so plug-ins can use them
        // with their own instance handles.
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = e.proc;
        wc.cbWndExtra = e.extra;
        wc.lpszClassName = e.name;
        RegisterClassW(&wc);
    }
}

}  // namespace headless

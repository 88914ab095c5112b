// The keyboard (its state, the translation of keys to characters, the dialog manager's
// keys), timers, the pointer's place and the text clipboard.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "headless_ui_internal.h"

namespace headless {
namespace {

bool Down(int vk) { return (Input().keys[vk & 0xFF] & 0x80) != 0; }

// The character a US keyboard types for the key, or 0.
WCHAR CharacterOf(WPARAM vk) {
    const bool shift = Down(VK_SHIFT);
    if (vk >= 'A' && vk <= 'Z') {
        if (Down(VK_CONTROL)) return static_cast<WCHAR>(vk - 'A' + 1);
        return static_cast<WCHAR>(shift ? vk : vk - 'A' + 'a');
    }
    if (Down(VK_CONTROL)) return 0;
    if (vk >= '0' && vk <= '9' && !shift) return static_cast<WCHAR>(vk);
    switch (vk) {
        case VK_BACK:
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_SPACE: return static_cast<WCHAR>(vk);
        case VK_OEM_PERIOD: return shift ? u'>' : u'.';
        case VK_OEM_MINUS: return shift ? u'_' : u'-';
        default: return 0;
    }
}

bool Usable(HWND c) { return IsWindowVisible(c) && IsWindowEnabled(c); }
DWORD StyleOf(HWND c) { return static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE)); }

// The dialog's controls in tab order, and where control stands among them.
std::vector<HWND> ChildrenOf(HWND dialog) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

// The control of the dialog that holds control (control itself or an ancestor).
HWND ItemOf(HWND dialog, HWND control) {
    while (control && GetParent(control) != dialog) control = GetParent(control);
    return control;
}

bool IsAutoRadio(HWND c) {
    return (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
           (StyleOf(c) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

void FocusItem(HWND item) {
    if (!item) return;
    SetFocus(item);
    if (SendMessageW(item, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(item, EM_SETSEL, 0, -1);
}

}  // namespace
}  // namespace headless

using namespace headless;

extern "C" {

SHORT WINAPI GetKeyState(int virtualKey) {
    const BYTE k = Input().keys[virtualKey & 0xFF];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

BOOL WINAPI GetKeyboardState(BYTE* keys) {
    if (!keys) return FALSE;
    std::memcpy(keys, Input().keys, sizeof Input().keys);
    return TRUE;
}

BOOL WINAPI SetKeyboardState(BYTE* keys) {
    if (!keys) return FALSE;
    std::memcpy(Input().keys, keys, sizeof Input().keys);
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    const WCHAR c = CharacterOf(msg->wParam);
    if (c == 0) return FALSE;
    PostMessageW(msg->hwnd, WM_CHAR, c, msg->lParam);
    return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> kids = ChildrenOf(dialog);
    if (kids.empty()) return nullptr;
    if (previous) std::reverse(kids.begin(), kids.end());
    const HWND from = ItemOf(dialog, control);
    auto at = std::find(kids.begin(), kids.end(), from);
    const std::size_t start = at == kids.end() ? kids.size() - 1 : at - kids.begin();
    for (std::size_t i = 1; i <= kids.size(); ++i) {
        const HWND c = kids[(start + i) % kids.size()];
        if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) return c;
    }
    return from;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> kids = ChildrenOf(dialog);
    const HWND from = ItemOf(dialog, control);
    const auto at = std::find(kids.begin(), kids.end(), from);
    if (at == kids.end()) return from;
    // The group runs from a WS_GROUP control to the control before the next one.
    auto first = at;
    while (first != kids.begin() && !(StyleOf(*first) & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != kids.end() && !(StyleOf(*last) & WS_GROUP)) ++last;
    const std::vector<HWND> group(first, last);
    const auto self = static_cast<std::size_t>(at - first);
    for (std::size_t i = 1; i < group.size(); ++i) {
        const std::size_t k =
            previous ? (self + group.size() - i) % group.size() : (self + i) % group.size();
        if (Usable(group[k])) return group[k];
    }
    return from;
}

BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        const LRESULT code =
            SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!(code & DLGC_WANTMESSAGE)) {
            const bool previous = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            switch (msg->wParam) {
                case VK_TAB:
                    if (code & DLGC_WANTTAB) break;
                    FocusItem(GetNextDlgTabItem(dialog, msg->hwnd, previous ? TRUE : FALSE));
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: {
                    if (code & DLGC_WANTARROWS) break;
                    const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    const HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, back ? TRUE : FALSE);
                    if (!next || next == ItemOf(dialog, msg->hwnd)) return TRUE;
                    FocusItem(next);
                    // An automatic radio button is chosen by moving onto it.
                    if (IsAutoRadio(next) && SendMessageW(next, BM_GETCHECK, 0, 0) == BST_UNCHECKED)
                        SendMessageW(next, BM_CLICK, 0, 0);
                    return TRUE;
                }
                case VK_ESCAPE:
                    SendMessageW(dialog, WM_COMMAND, IDCANCEL,
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                    return TRUE;
                case VK_RETURN:
                    SendMessageW(dialog, WM_COMMAND, IDOK,
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
                    return TRUE;
                default: break;
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT, TIMERPROC) {
    if (hwnd && !IsWindow(hwnd)) return 0;
    auto& timers = Input().timers;
    const std::pair<HWND, UINT_PTR> timer{hwnd, id};
    if (std::find(timers.begin(), timers.end(), timer) == timers.end()) timers.push_back(timer);
    return id == 0 ? 1 : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = Input().timers;
    const auto at = std::find(timers.begin(), timers.end(), std::pair<HWND, UINT_PTR>{hwnd, id});
    if (at == timers.end()) return FALSE;
    timers.erase(at);
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    Input().cursor = POINT{x, y};
    return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = Input().cursor;
    return TRUE;
}

// Memory handles are the blocks themselves; the clipboard owns what it is given.
HGLOBAL WINAPI GlobalAlloc(UINT, SIZE_T bytes) { return std::calloc(bytes ? bytes : 1, 1); }
LPVOID WINAPI GlobalLock(HGLOBAL memory) { return memory; }
BOOL WINAPI GlobalUnlock(HGLOBAL) { return TRUE; }
HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
    std::free(memory);
    return nullptr;
}

BOOL WINAPI OpenClipboard(HWND) {
    if (Input().clipboardOpen) return FALSE;
    Input().clipboardOpen = true;
    return TRUE;
}

BOOL WINAPI CloseClipboard() {
    const bool wasOpen = Input().clipboardOpen;
    Input().clipboardOpen = false;
    return wasOpen ? TRUE : FALSE;
}

BOOL WINAPI EmptyClipboard() {
    if (!Input().clipboardOpen) return FALSE;
    GlobalFree(Input().clipboardText);
    Input().clipboardText = nullptr;
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
    if (!Input().clipboardOpen || format != CF_UNICODETEXT) return nullptr;
    GlobalFree(Input().clipboardText);
    Input().clipboardText = data;
    return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
    if (!Input().clipboardOpen || format != CF_UNICODETEXT) return nullptr;
    return Input().clipboardText;
}

}  // extern "C"

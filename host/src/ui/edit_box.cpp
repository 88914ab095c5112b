// The edit box's text editing: caret and selection by mouse and keys, the clipboard keys,
// Escape, and applying the text on Enter, Tab or the loss of the focus.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "control_state.h"

namespace hostui {
namespace {

bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

int Length(HWND hwnd) { return GetWindowTextLengthW(hwnd); }

void Clamp(HWND hwnd, EditState& s) {
    const int n = Length(hwnd);
    s.caret = std::clamp(s.caret, 0, n);
    s.anchor = std::clamp(s.anchor, 0, n);
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// The text changed by the box itself: not a value set from outside.
void SetOwnText(HWND hwnd, EditState& s, const Text& text, int caret) {
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    s.caret = s.anchor = caret;
    s.modified = true;
    Redraw(hwnd);
}

void ReplaceSelection(HWND hwnd, EditState& s, const Text& with) {
    Text t = WindowText(hwnd);
    Clamp(hwnd, s);
    const int from = std::min(s.caret, s.anchor);
    const int to = std::max(s.caret, s.anchor);
    t.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), with);
    SetOwnText(hwnd, s, t, from + static_cast<int>(with.size()));
}

Text Selected(HWND hwnd, EditState& s) {
    Clamp(hwnd, s);
    const int from = std::min(s.caret, s.anchor);
    const int to = std::max(s.caret, s.anchor);
    return WindowText(hwnd).substr(static_cast<std::size_t>(from),
                                   static_cast<std::size_t>(to - from));
}

void CopyToClipboard(HWND hwnd, const Text& text) {
    if (text.empty() || !OpenClipboard(hwnd)) return;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(MCHAR);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(memory)) {
            std::memcpy(p, text.c_str(), bytes);
            GlobalUnlock(memory);
            if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

// The clipboard's text up to its first line break: a field holds one line.
Text ClipboardText(HWND hwnd) {
    Text out;
    if (!OpenClipboard(hwnd)) return out;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const MCHAR*>(GlobalLock(memory))) {
            for (; *p && *p != '\r' && *p != '\n'; ++p) out += *p == '\t' ? MCHAR(' ') : *p;
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return out;
}

// The character boundary nearest to x, in client pixels.
int PositionAt(HWND hwnd, int x) {
    const Text t = WindowText(hwnd);
    const int n = static_cast<int>(t.size());
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i <= n; ++i) {
        const int d = std::abs(kEditTextLeft + TextWidth(hwnd, t, i) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// The linked spinner takes the text (or puts its value back if it refuses it); the
// parent hears of the Enter either way.
void Apply(HWND hwnd, EditState& s) {
    s.modified = false;
    if (IsWindow(s.spinner)) SendMessageW(s.spinner, CCM_SPINNER_TAKE_TEXT, 0, 0);
    if (!IsWindow(hwnd)) return;
    if (EditState* alive = StateOf<EditState>(hwnd)) alive->applied = WindowText(hwnd);
    NotifyParent(hwnd, WM_CUSTEDIT_ENTER, 0);
}

void MoveCaret(HWND hwnd, EditState& s, int to, bool extend) {
    s.caret = std::clamp(to, 0, Length(hwnd));
    if (!extend) s.anchor = s.caret;
    Redraw(hwnd);
}

bool KeyDownMessage(HWND hwnd, EditState& s, WPARAM key) {
    const bool shift = KeyDown(VK_SHIFT);
    const bool ctrl = KeyDown(VK_CONTROL);
    const bool selection = s.caret != s.anchor;
    switch (key) {
        case VK_LEFT:
            // Without Shift an arrow first gives up the selection at its end.
            MoveCaret(hwnd, s, selection && !shift ? std::min(s.caret, s.anchor) : s.caret - 1,
                      shift);
            return true;
        case VK_RIGHT:
            MoveCaret(hwnd, s, selection && !shift ? std::max(s.caret, s.anchor) : s.caret + 1,
                      shift);
            return true;
        case VK_HOME: MoveCaret(hwnd, s, 0, shift); return true;
        case VK_END: MoveCaret(hwnd, s, Length(hwnd), shift); return true;
        case VK_DELETE:
            if (shift) {
                CopyToClipboard(hwnd, Selected(hwnd, s));
            } else if (!selection) {
                s.caret = std::min(s.caret + 1, Length(hwnd));
            }
            ReplaceSelection(hwnd, s, Text());
            return true;
        case VK_ESCAPE:
            DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.applied.c_str()));
            s.modified = false;
            s.anchor = 0;
            s.caret = Length(hwnd);
            Redraw(hwnd);
            return true;
        case VK_INSERT:
            if (ctrl) CopyToClipboard(hwnd, Selected(hwnd, s));
            if (shift) ReplaceSelection(hwnd, s, ClipboardText(hwnd));
            return true;
        default: break;
    }
    if (!ctrl) return false;
    switch (key) {
        case 'A':
            s.anchor = 0;
            s.caret = Length(hwnd);
            Redraw(hwnd);
            return true;
        case 'C': CopyToClipboard(hwnd, Selected(hwnd, s)); return true;
        case 'X':
            CopyToClipboard(hwnd, Selected(hwnd, s));
            ReplaceSelection(hwnd, s, Text());
            return true;
        case 'V': ReplaceSelection(hwnd, s, ClipboardText(hwnd)); return true;
        default: return false;
    }
}

void CharMessage(HWND hwnd, EditState& s, MCHAR c) {
    if (c == VK_RETURN) {
        Apply(hwnd, s);
        return;
    }
    if (c == VK_BACK) {
        if (s.caret == s.anchor) s.anchor = std::max(0, s.caret - 1);
        ReplaceSelection(hwnd, s, Text());
        return;
    }
    // Control characters (Ctrl with a letter, Escape, Tab) type nothing.
    if (c < 0x20 || c == 0x7F) return;
    ReplaceSelection(hwnd, s, Text(1, c));
}

}  // namespace

#ifndef _WIN32
// Headless: every character is as wide as the dialog font's average one, or narrower, as
// the whole text fits.
int TextWidth(HWND control, const Text& text, int n) {
    RECT unit{0, 0, 4, 8};
    if (!MapDialogRect(GetParent(control), &unit) || unit.right <= 0) unit.right = 7;
    RECT client{0, 0, 0, 0};
    GetClientRect(control, &client);
    const auto length = static_cast<int>(text.size());
    const int room = EditTextRoom(client.right);
    if (length * unit.right <= room || length == 0 || room <= 0) return n * unit.right;
    return n * room / length;
}
#endif

LRESULT EditBoxMessage(HWND hwnd, EditState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int x = static_cast<SHORT>(LOWORD(lParam));
    switch (msg) {
        case CCM_EDIT_LINK: s.spinner = reinterpret_cast<HWND>(wParam); return 0;
        case WM_SETTEXT: {
            // A value set from outside: what Escape returns to, with no edit pending.
            const LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            s.applied = WindowText(hwnd);
            s.modified = false;
            s.caret = Length(hwnd);
            s.anchor = GetFocus() == hwnd ? 0 : s.caret;
            return r;
        }
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
            // Enter and Escape belong to the box, not to the dialog's default buttons.
            const auto* m = reinterpret_cast<const MSG*>(lParam);
            if (m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
                code |= DLGC_WANTMESSAGE;
            return code;
        }
        case EM_SETSEL: {
            const int n = Length(hwnd);
            const auto from = static_cast<int>(static_cast<LONG_PTR>(wParam));
            const auto to = static_cast<int>(lParam);
            s.anchor = from < 0 ? s.caret : std::min(from, n);
            s.caret = from < 0 ? s.caret : (to < 0 ? n : std::min(to, n));
            Redraw(hwnd);
            return 0;
        }
        case EM_GETSEL: {
            Clamp(hwnd, s);
            const DWORD from = static_cast<DWORD>(std::min(s.caret, s.anchor));
            const DWORD to = static_cast<DWORD>(std::max(s.caret, s.anchor));
            if (auto* p = reinterpret_cast<DWORD*>(wParam)) *p = from;
            if (auto* p = reinterpret_cast<DWORD*>(lParam)) *p = to;
            return static_cast<LRESULT>(MAKELONG(from, to));
        }
        case WM_CHAR:
            if (IsWindowEnabled(hwnd)) CharMessage(hwnd, s, static_cast<MCHAR>(wParam));
            return 0;
        case WM_KEYDOWN:
            if (IsWindowEnabled(hwnd) && KeyDownMessage(hwnd, s, wParam)) return 0;
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            if (!IsWindow(hwnd)) return 0;
            MoveCaret(hwnd, s, PositionAt(hwnd, x), KeyDown(VK_SHIFT));
            s.selecting = true;
            SetCapture(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            if (s.selecting) MoveCaret(hwnd, s, PositionAt(hwnd, x), true);
            return 0;
        case WM_LBUTTONUP:
            if (s.selecting) {
                s.selecting = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            s.anchor = 0;
            s.caret = Length(hwnd);
            Redraw(hwnd);
            return 0;
        case WM_CAPTURECHANGED: s.selecting = false; return 0;
        case WM_KILLFOCUS:
            s.selecting = false;
            // A pending edit counts as entered when the focus moves on within the program;
            // not when the box goes away with its panel, nor when another program takes
            // the focus (the box gets it back with the edit still pending).
            if (s.modified && wParam != 0 && IsWindowVisible(hwnd)) Apply(hwnd, s);
            if (IsWindow(hwnd)) Redraw(hwnd);
            return 0;
        case WM_SETFOCUS: Redraw(hwnd); return 0;
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hostui

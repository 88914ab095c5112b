// The swatch's colour picker: a modeless window beside its swatch that changes the
// swatch's colour live. The field and the hue bar report as the swatch always has: a click
// is one final change; a drag is a press, changes that are not final and a release (or a
// cancel, which puts the colour back). The spinners report their own presses, changes and
// releases the same way, and a typed value as a final change. Cancel, Escape and the close
// box put back the colour the picker opened with, as a final change.
// The undo entries the swatch's parent makes for the picks while the picker is open become
// one entry when it closes; Cancel, Escape and the close box take them back instead, and
// the change that puts the colour back makes none.
#include <algorithm>
#include <cmath>

#include <sdk/hold.h>

#include "control_state.h"

namespace hostui {
namespace {

// The swatch's parent hears of a gesture; an undo entry it makes for it is the picker's.
void Tell(HWND picker, HWND swatch, UINT msg, WORD code) {
    const Hold::EntryId before = theHold.NewestEntry();
    NotifyParent(swatch, msg, code);
    const Hold::EntryId after = theHold.NewestEntry();
    if (after == before || after == 0) return;
    if (PickerState* p = StateOf<PickerState>(picker)) p->entries.push_back(after);
}

int Byte(float f) { return std::clamp(static_cast<int>(std::lround(f * 255.0f)), 0, 255); }

bool Inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The field's and the bar's colour under a point, kept within them.
Hsv HsvAt(const PickerState& p, POINT pt, int part) {
    Hsv c = p.hsv;
    const auto offset = [](LONG v, LONG from) {
        return static_cast<float>(std::clamp<LONG>(v - from, 0, 255)) / 255.0f;
    };
    if (part == 1) {
        c.s = offset(pt.x, kPickerField.left);
        c.v = 1.0f - offset(pt.y, kPickerField.top);
    } else {
        c.h = offset(pt.y, kPickerHueBar.top) * 360.0f;
    }
    return c;
}

void ShowInSpinners(HWND picker, PickerState& p) {
    p.showing = true;
    const int values[6] = {
        GetRValue(p.color), GetGValue(p.color),
        GetBValue(p.color), std::clamp(static_cast<int>(std::lround(p.hsv.h)), 0, 360),
        Byte(p.hsv.s),      Byte(p.hsv.v)};
    for (int i = 0; i < 6; ++i) {
        if (ISpinnerControl* s = GetISpinner(GetDlgItem(picker, kPickerFirstSpinner + i))) {
            s->SetValue(values[i], FALSE);
            ReleaseISpinner(s);
        }
    }
    p.showing = false;
}

// The swatch takes the colour, its parent hears of a change, the picker shows it.
void Apply(HWND picker, COLORREF c, const Hsv& hsv, WORD final) {
    PickerState* p = StateOf<PickerState>(picker);
    SwatchState* s = p ? StateOf<SwatchState>(p->swatch) : nullptr;
    if (!p || !s) return;
    p->color = c;
    p->hsv = hsv;
    ShowInSpinners(picker, *p);
    InvalidateRect(picker, nullptr, FALSE);
    const bool changed = s->color != c;
    s->color = c;
    InvalidateRect(p->swatch, nullptr, FALSE);
    if (changed) Tell(picker, p->swatch, CC_COLOR_CHANGE, final);
}

// A drag of the field or bar that goes back to where it began: the colour as it was, and
// the parent told of a release that does not keep it.
void CancelDrag(HWND picker, PickerState& p) {
    const bool moved = p.moved;
    p.drag = 0;
    if (GetCapture() == picker) ReleaseCapture();
    if (!moved) return;
    SwatchState* s = StateOf<SwatchState>(p.swatch);
    if (!s) return;
    p.color = p.start;
    p.hsv = HsvOf(p.start);
    s->color = p.start;
    ShowInSpinners(picker, p);
    InvalidateRect(picker, nullptr, FALSE);
    InvalidateRect(p.swatch, nullptr, FALSE);
    Tell(picker, p.swatch, CC_COLOR_BUTTONUP, 0);
}

void Cancel(HWND picker) {
    PickerState* p = StateOf<PickerState>(picker);
    if (!p) return;
    if (p->drag) CancelDrag(picker, *p);
    if (!(p = StateOf<PickerState>(picker))) return;
    p->cancelled = true;
    theHold.Withdraw(p->entries);
    p->entries.clear();
    // The parent still hears of the colour put back (a panel that records nothing writes it
    // back then), as a change the history does not keep.
    if (p->color != p->original) {
        theHold.Suspend();
        Apply(picker, p->original, HsvOf(p->original), 1);
        theHold.Resume();
    }
    DestroyWindow(picker);
}

// The pointer's gestures in the field or bar, each with the colour it shows.
void Gesture(HWND picker, PickerState& p, int gesture, COLORREF c, const Hsv& at) {
    switch (gesture) {
        case kPickerClick: Apply(picker, c, at, 1); break;
        case kPickerPress:
            p.moved = false;
            p.start = p.color;
            SetFocus(picker);
            SetCapture(picker);
            break;
        case kPickerMove:
            if (!p.moved) {
                p.moved = true;
                Tell(picker, p.swatch, CC_COLOR_BUTTONDOWN, 0);
            }
            Apply(picker, c, at, 0);
            break;
        case kPickerRelease:
            p.drag = 0;
            if (GetCapture() == picker) ReleaseCapture();
            if (!p.moved) {
                Apply(picker, c, at, 1);
                break;
            }
            Apply(picker, c, at, 0);
            if (StateOf<PickerState>(picker)) Tell(picker, p.swatch, CC_COLOR_BUTTONUP, 1);
            break;
        case kPickerCancelDrag: CancelDrag(picker, p); break;
        default: break;
    }
}

void Pointer(HWND picker, PickerState& p, int gesture, POINT pt) {
    const Hsv at = HsvAt(p, pt, p.drag);
    Gesture(picker, p, gesture, RgbOf(at), at);
}

void Control(HWND picker, const MCHAR* cls, const MCHAR* text, DWORD style, int id, int x, int y,
             int w, int h) {
    HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, picker,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
#ifdef _WIN32
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
#else
    static_cast<void>(c);
#endif
}

void MakeControls(HWND picker) {
    const MCHAR* const names[6] = {_M("Red:"), _M("Green:"), _M("Blue:"),
                                   _M("Hue:"), _M("Sat:"),   _M("Value:")};
    const int limits[6] = {255, 255, 255, 360, 255, 255};
    for (int i = 0; i < 6; ++i) {
        const int y = 8 + i * 28;
        Control(picker, _M("Static"), names[i], SS_RIGHT, -1, 300, y + 3, 48, 16);
        Control(picker, kCustEditClass, _M(""), WS_TABSTOP, kPickerFirstEdit + i, 352, y, 44, 20);
        Control(picker, kSpinnerClass, _M(""), 0, kPickerFirstSpinner + i, 396, y, 14, 20);
        if (ISpinnerControl* s = GetISpinner(GetDlgItem(picker, kPickerFirstSpinner + i))) {
            s->SetLimits(0, limits[i], FALSE);
            s->SetScale(1.0f);
            s->LinkToEdit(GetDlgItem(picker, kPickerFirstEdit + i), EDITTYPE_INT);
            ReleaseISpinner(s);
        }
    }
    Control(picker, _M("Button"), _M("OK"), BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 300, 240, 52, 24);
    Control(picker, _M("Button"), _M("Cancel"), BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 358, 240, 52,
            24);
}

// A spinner of the picker moved or took a typed value: the colour it makes.
void SpinnerChanged(HWND picker, PickerState& p, int index) {
    ISpinnerControl* s = GetISpinner(GetDlgItem(picker, kPickerFirstSpinner + index));
    if (!s) return;
    const int v = s->GetIVal();
    ReleaseISpinner(s);
    const WORD final = p.spinning ? 0 : 1;
    if (index < 3) {
        int rgb[3] = {GetRValue(p.color), GetGValue(p.color), GetBValue(p.color)};
        rgb[index] = v;
        const COLORREF c = RGB(rgb[0], rgb[1], rgb[2]);
        Hsv hsv = HsvOf(c);
        if (hsv.s == 0.0f) hsv.h = p.hsv.h;
        Apply(picker, c, hsv, final);
        return;
    }
    Hsv hsv = p.hsv;
    if (index == 3) hsv.h = static_cast<float>(v);
    if (index == 4) hsv.s = static_cast<float>(v) / 255.0f;
    if (index == 5) hsv.v = static_cast<float>(v) / 255.0f;
    Apply(picker, RgbOf(hsv), hsv, final);
}

LRESULT Message(HWND hwnd, PickerState& p, UINT msg, WPARAM wParam, LPARAM lParam) {
    const POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    switch (msg) {
        case WM_CREATE: MakeControls(hwnd); return 0;
        case CCM_PICKER_POINT: {
            const COLORREF c = static_cast<COLORREF>(wParam) & 0xFFFFFFu;
            Hsv at = HsvOf(c);
            if (at.s == 0.0f) at.h = p.hsv.h;
            if (lParam == kPickerPress) p.drag = 1;
            Gesture(hwnd, p, static_cast<int>(lParam), c, at);
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (p.drag) return 0;
            p.drag = Inside(kPickerField, pt) ? 1 : (Inside(kPickerHueBar, pt) ? 2 : 0);
            if (p.drag) Pointer(hwnd, p, kPickerPress, pt);
            return 0;
        case WM_MOUSEMOVE:
            if (p.drag && (wParam & MK_LBUTTON)) Pointer(hwnd, p, kPickerMove, pt);
            return 0;
        case WM_LBUTTONUP:
            if (p.drag) Pointer(hwnd, p, kPickerRelease, pt);
            return 0;
        case WM_RBUTTONDOWN:
            if (p.drag) CancelDrag(hwnd, p);
            return 0;
        case WM_CAPTURECHANGED:
            if (p.drag && reinterpret_cast<HWND>(lParam) != hwnd) CancelDrag(hwnd, p);
            return 0;
        case WM_KEYDOWN:
            if (wParam != VK_ESCAPE) return 0;
            if (p.drag)
                CancelDrag(hwnd, p);
            else
                Cancel(hwnd);
            return 0;
        case CC_SPINNER_BUTTONDOWN:
            p.spinning = true;
            Tell(hwnd, p.swatch, CC_COLOR_BUTTONDOWN, 0);
            return 0;
        case CC_SPINNER_CHANGE: {
            const int index = LOWORD(wParam) - kPickerFirstSpinner;
            if (!p.showing && index >= 0 && index < 6) SpinnerChanged(hwnd, p, index);
            return 0;
        }
        case CC_SPINNER_BUTTONUP:
            p.spinning = false;
            Tell(hwnd, p.swatch, CC_COLOR_BUTTONUP, HIWORD(wParam));
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) DestroyWindow(hwnd);
            if (LOWORD(wParam) == IDCANCEL) Cancel(hwnd);
            return 0;
        case WM_CLOSE: Cancel(hwnd); return 0;
        case WM_DESTROY:
            if (SwatchState* s = StateOf<SwatchState>(p.swatch); s && s->picker == hwnd)
                s->picker = nullptr;
            if (!p.cancelled && !theHold.Restoring()) theHold.Combine(p.entries);
            return 0;
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

Hsv HsvOf(COLORREF c) {
    const float r = static_cast<float>(GetRValue(c)) / 255.0f;
    const float g = static_cast<float>(GetGValue(c)) / 255.0f;
    const float b = static_cast<float>(GetBValue(c)) / 255.0f;
    const float hi = std::max({r, g, b});
    const float lo = std::min({r, g, b});
    const float d = hi - lo;
    Hsv out{0.0f, hi > 0.0f ? d / hi : 0.0f, hi};
    if (d > 0.0f) {
        float h = hi == r ? (g - b) / d : (hi == g ? 2.0f + (b - r) / d : 4.0f + (r - g) / d);
        h *= 60.0f;
        out.h = h < 0.0f ? h + 360.0f : h;
    }
    return out;
}

COLORREF RgbOf(const Hsv& c) {
    const float h = std::fmod(std::max(c.h, 0.0f), 360.0f) / 60.0f;
    const int sector = static_cast<int>(h);
    const float f = h - static_cast<float>(sector);
    const float v = c.v;
    const float p = v * (1.0f - c.s);
    const float q = v * (1.0f - c.s * f);
    const float t = v * (1.0f - c.s * (1.0f - f));
    const float rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    const float* k = rgb[sector % 6];
    return RGB(Byte(k[0]), Byte(k[1]), Byte(k[2]));
}

void OpenColorPicker(HWND swatch) {
    SwatchState* s = StateOf<SwatchState>(swatch);
    if (!s || !s->active) return;
    if (IsWindow(s->picker)) {
        SetWindowPos(s->picker, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(s->picker);
        return;
    }
    HWND top = swatch;
    while (GetWindowLongW(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT frame{0, 0, kPickerWidth, kPickerHeight};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOOLWINDOW);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    // Beside the swatch, to its right, or to its left where the screen ends.
    RECT at{0, 0, 0, 0};
    GetWindowRect(swatch, &at);
    int x = at.right + 8;
    if (x + w > GetSystemMetrics(SM_CXSCREEN)) x = std::max(0, static_cast<int>(at.left) - 8 - w);
    const int y =
        std::clamp(static_cast<int>(at.top), 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));
    s->picker = CreateWindowExW(WS_EX_TOOLWINDOW, kColorPickerClass, s->title.c_str(), style, x, y,
                                w, h, top, nullptr, nullptr, nullptr);
    PickerState* p = StateOf<PickerState>(s->picker);
    if (!p) return;
    p->swatch = swatch;
    p->original = p->color = s->color;
    p->hsv = HsvOf(s->color);
    ShowInSpinners(s->picker, *p);
    ShowWindow(s->picker, SW_SHOW);
}

LRESULT CALLBACK ColorPickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new PickerState()));
    PickerState* p = StateOf<PickerState>(hwnd);
    if (msg == WM_NCDESTROY) {
        delete p;
        SetWindowLongPtrW(hwnd, 0, 0);
    }
    if (!p || msg == WM_NCCREATE || msg == WM_NCDESTROY)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    return Message(hwnd, *p, msg, wParam, lParam);
}

}  // namespace hostui

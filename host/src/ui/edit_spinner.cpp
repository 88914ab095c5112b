// The edit box's window and the spinner: its drag with its limits, the linked edit's text.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "control_state.h"

namespace hostui {
namespace {

// The upper limit is applied last and so wins if the limits are crossed: with min 5 and max 3, 4
// becomes 5 and then 3.
float Limited(const SpinnerState& s, float v) {
    if (v < s.min) v = s.min;
    if (v > s.max) v = s.max;
    return v;
}

// Limits before rounding and in double, so that a value far outside the int range is brought in
// before it is converted. With limits 0 to 4, 4.6 gives 4.
int LimitedInt(const SpinnerState& s, double v) {
    if (v < s.intMin) v = s.intMin;
    if (v > s.intMax) v = s.intMax;
    return RoundToInt(v);
}

// Rewrites the linked edit box from the stored value. A spinner without a live edit box keeps its
// value and shows nothing.
void ShowValue(const SpinnerState& s) {
    if (!IsWindow(s.edit)) return;
    if (s.isInt) {
        const std::string digits = std::to_string(s.intValue);
        // Digits and a minus sign are ASCII, so widening char by char gives the right text.
        SetWindowTextW(s.edit, Text(digits.begin(), digits.end()).c_str());
    } else {
        SetWindowTextW(s.edit, FormatValue(s.value, false).c_str());
    }
}

// One step of the arrow held: the scale, or 1 for an integer spinner of a finer scale.
void Step(HWND hwnd, const SpinnerState& s, int direction, WORD dragging) {
    if (s.isInt) {
        const double step = std::max(1.0, std::nearbyint(static_cast<double>(s.scale)));
        SpinnerSetInt(hwnd, LimitedInt(s, s.intValue + direction * step), true, dragging);
    } else {
        SpinnerSet(hwnd, s.value + static_cast<float>(direction) * s.scale, true, dragging);
    }
}

void EndDrag(HWND hwnd, SpinnerState* s, bool released) {
    KillTimer(hwnd, kSpinnerRepeatTimer);
    s->dragging = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    // A cancel puts the value back and says so, so that a parent that writes on every
    // change writes the old value back before it hears of the cancel.
    if (!released) {
        if (s->isInt)
            SpinnerSetInt(hwnd, s->intDragStart, true, 0);
        else
            SpinnerSet(hwnd, s->dragStart, true, 0);
    }
    s = StateOf<SpinnerState>(hwnd);
    if (s) NotifyParent(hwnd, CC_SPINNER_BUTTONUP, released ? 1 : 0);
}

// The reset value, reported as a drag's press, change and release are.
void Reset(HWND hwnd) {
    NotifyParent(hwnd, CC_SPINNER_BUTTONDOWN, 0);
    SpinnerState* s = StateOf<SpinnerState>(hwnd);
    if (!s) return;
    if (s->isInt)
        SpinnerSetInt(hwnd, s->hasReset ? s->intResetValue : LimitedInt(*s, 0.0), true, 1);
    else
        SpinnerSet(hwnd, s->hasReset ? s->resetValue : 0.0f, true, 1);
    if (IsWindow(hwnd)) NotifyParent(hwnd, CC_SPINNER_BUTTONUP, 1);
}

}  // namespace

// Stores, limits and shows a value. NaN is refused here because it would pass both comparisons in
// Limited. The parent hears only of a real change after limiting: at a maximum of 10, setting 12
// on a value of 10 sends nothing.
void SpinnerSet(HWND spinner, float v, bool notify, WORD dragging) {
    SpinnerState* s = StateOf<SpinnerState>(spinner);
    if (!s || std::isnan(v)) return;
    if (s->isInt) {
        SpinnerSetInt(spinner, LimitedInt(*s, static_cast<double>(v)), notify, dragging);
        return;
    }
    const float old = s->value;
    s->value = Limited(*s, v);
    ShowValue(*s);
    // The notice goes last, when value and text already agree, and the state isn't touched
    // afterwards because the parent may destroy the window.
    if (notify && s->value != old) NotifyParent(spinner, CC_SPINNER_CHANGE, dragging);
}

// The integer twin of SpinnerSet. Each hands over to the other when the mode doesn't match, and
// since neither changes the mode, the call crosses over once at most.
void SpinnerSetInt(HWND spinner, int v, bool notify, WORD dragging) {
    SpinnerState* s = StateOf<SpinnerState>(spinner);
    if (!s) return;
    if (!s->isInt) {
        SpinnerSet(spinner, static_cast<float>(v), notify, dragging);
        return;
    }
    const int old = s->intValue;
    s->intValue = LimitedInt(*s, static_cast<double>(v));
    // The float copy follows the integer but can't hold every large one: 16777217 is stored as
    // 16777216. The change test therefore compares intValue.
    s->value = static_cast<float>(s->intValue);
    ShowValue(*s);
    if (notify && s->intValue != old) NotifyParent(spinner, CC_SPINNER_CHANGE, dragging);
}

// Rounds in the current rounding mode, by default ties to even, so 2.5 gives 2 and 3.5 gives 4.
// NaN gives 0, and values outside the int range stop at its ends, since casting them would be
// undefined.
int RoundToInt(double v) {
    if (!(v == v)) return 0;
    const double d = std::nearbyint(v);
    return d < -2147483648.0 ? INT_MIN : (d > 2147483647.0 ? INT_MAX : static_cast<int>(d));
}

// Carries limits and value over to the other number type without telling the parent. A call for
// the mode already set must return early, or it would overwrite the live limits with the pair not
// in use.
void SpinnerMakeInt(HWND spinner, bool isInt) {
    SpinnerState* s = StateOf<SpinnerState>(spinner);
    if (!s || s->isInt == isInt) return;
    s->isInt = isInt;
    if (isInt) {
        // The limits are converted first because LimitedInt reads them. Limits 0.4 and 9.6 with
        // value 3.7 become 0, 10 and 4.
        s->intMin = RoundToInt(static_cast<double>(s->min));
        s->intMax = RoundToInt(static_cast<double>(s->max));
        s->intValue = LimitedInt(*s, static_cast<double>(s->value));
        s->value = static_cast<float>(s->intValue);
    } else {
        s->min = static_cast<float>(s->intMin);
        s->max = static_cast<float>(s->intMax);
        s->value = static_cast<float>(s->intValue);
    }
    ShowValue(*s);
}

LRESULT CALLBACK CustEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE || msg == WM_NCDESTROY)
        return CreateOrDestroy<EditState>(hwnd, msg, wParam, lParam);
    EditState* s = StateOf<EditState>(hwnd);
    return s ? EditBoxMessage(hwnd, *s, msg, wParam, lParam)
             : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK SpinnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SpinnerState* s = StateOf<SpinnerState>(hwnd);
    const int y = static_cast<SHORT>(HIWORD(lParam));
    switch (msg) {
        case CCM_SPINNER_TAKE_TEXT: {
            if (!s) return 0;
            double v = 0.0;
            // Text that is no number (nan and inf included) is replaced by the value at once.
            if (IsWindow(s->edit) && ParseValue(WindowText(s->edit), v) && std::isfinite(v)) {
                if (s->isInt)
                    SpinnerSetInt(hwnd, LimitedInt(*s, v), true, 0);
                else
                    SpinnerSet(hwnd, static_cast<float>(v), true, 0);
            } else {
                ShowValue(*s);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (!s || s->dragging || !IsWindowEnabled(hwnd)) return 0;
            // The keyboard comes here, so that Escape reaches the drag.
            SetFocus(hwnd);
            s = StateOf<SpinnerState>(hwnd);
            if (!s) return 0;
            RECT r{0, 0, 0, 0};
            GetClientRect(hwnd, &r);
            s->dragging = true;
            s->dragStart = s->value;
            s->intDragStart = s->intValue;
            s->lastY = y;
            s->arrow = y < r.bottom / 2 ? 1 : -1;
            s->moved = false;
            s->repeating = false;
            s->pressScreen = POINT{static_cast<SHORT>(LOWORD(lParam)), y};
            ClientToScreen(hwnd, &s->pressScreen);
            SetCapture(hwnd);
            SetTimer(hwnd, kSpinnerRepeatTimer, kSpinnerRepeatDelayMs, nullptr);
            NotifyParent(hwnd, CC_SPINNER_BUTTONDOWN, 0);
            return 0;
        }
        case WM_TIMER:
            if (!s || wParam != kSpinnerRepeatTimer) return 0;
            if (!s->dragging || s->moved) {
                KillTimer(hwnd, kSpinnerRepeatTimer);
                return 0;
            }
            if (!s->repeating) {
                s->repeating = true;
                SetTimer(hwnd, kSpinnerRepeatTimer, kSpinnerRepeatIntervalMs, nullptr);
            }
            Step(hwnd, *s, s->arrow, 1);
            return 0;
        case WM_MOUSEMOVE: {
            if (!s || !s->dragging || y == s->lastY) return 0;
            // Upward movement raises the value, scale per pixel; a held arrow stops repeating.
            const int dy = s->lastY - y;
            if (!s->moved) KillTimer(hwnd, kSpinnerRepeatTimer);
            s->moved = true;
            // A jump across half the coordinate range is the pointer wrapping at the screen's edge.
            if (dy < kSpinnerWrapJump && dy > -kSpinnerWrapJump) {
                if (s->isInt)
                    SpinnerSetInt(hwnd,
                                  LimitedInt(*s, static_cast<double>(s->intValue) +
                                                     std::nearbyint(static_cast<double>(dy) *
                                                                    static_cast<double>(s->scale))),
                                  true, 1);
                else
                    SpinnerSet(hwnd, s->value + static_cast<float>(dy) * s->scale, true, 1);
            }
            // The pointer is held where the drag began, so that a drag goes on past the
            // screen's edge; the move back there is no movement.
            s = StateOf<SpinnerState>(hwnd);
            if (s && s->dragging) SetCursorPos(s->pressScreen.x, s->pressScreen.y);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            // Each notch one step, one change from press to release, as a click makes.
            const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
            if (!s || s->dragging || notches == 0 || !IsWindowEnabled(hwnd)) return 0;
            NotifyParent(hwnd, CC_SPINNER_BUTTONDOWN, 0);
            for (int i = 0; i < (notches < 0 ? -notches : notches); ++i)
                if ((s = StateOf<SpinnerState>(hwnd))) Step(hwnd, *s, notches < 0 ? -1 : 1, 1);
            if (IsWindow(hwnd)) NotifyParent(hwnd, CC_SPINNER_BUTTONUP, 1);
            return 0;
        }
        case WM_GETDLGCODE: return s && s->dragging ? DLGC_WANTMESSAGE : 0;
        case WM_KEYDOWN:
            if (s && s->dragging && wParam == VK_ESCAPE) EndDrag(hwnd, s, false);
            return 0;
        case WM_LBUTTONUP:
            if (!s || !s->dragging) return 0;
            // A click: one step, between the press and the release as a drag's changes are.
            if (!s->moved && !s->repeating) Step(hwnd, *s, s->arrow, 1);
            if ((s = StateOf<SpinnerState>(hwnd)) && s->dragging) EndDrag(hwnd, s, true);
            return 0;
        case WM_RBUTTONDOWN:
            if (s && s->dragging)
                EndDrag(hwnd, s, false);
            else if (s && !(wParam & MK_LBUTTON) && IsWindowEnabled(hwnd))
                Reset(hwnd);
            return 0;
        case WM_CAPTURECHANGED:
            if (s && s->dragging && reinterpret_cast<HWND>(lParam) != hwnd) EndDrag(hwnd, s, false);
            return 0;
        default: return CreateOrDestroy<SpinnerState>(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hostui

// The edit box and the spinner: typing, Enter, and the spinner's drag with its limits.
#include <climits>
#include <cmath>
#include <string>

#include "control_state.h"

namespace hostui {
namespace {

template <typename State>
LRESULT createOrDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new State()));
    if (msg == WM_NCDESTROY) {
        delete stateOf<State>(hwnd);
        SetWindowLongPtrW(hwnd, 0, 0);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

float limited(const SpinnerState& s, float v) {
    if (v < s.min) v = s.min;
    if (v > s.max) v = s.max;
    return v;
}

int limitedInt(const SpinnerState& s, double v) {
    if (v < s.intMin) v = s.intMin;
    if (v > s.intMax) v = s.intMax;
    return roundToInt(v);
}

void showValue(const SpinnerState& s) {
    if (!IsWindow(s.edit)) return;
    if (s.isInt) {
        const std::string digits = std::to_string(s.intValue);
        SetWindowTextW(s.edit, Text(digits.begin(), digits.end()).c_str());
    } else {
        SetWindowTextW(s.edit, formatValue(s.value, false).c_str());
    }
}

void endDrag(HWND hwnd, SpinnerState* s, bool released) {
    s->dragging = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    // A cancel puts the value back and says so, so that a parent that writes on every
    // change writes the old value back before it hears of the cancel.
    if (!released) {
        if (s->isInt)
            spinnerSetInt(hwnd, s->intDragStart, true, 0);
        else
            spinnerSet(hwnd, s->dragStart, true, 0);
    }
    s = stateOf<SpinnerState>(hwnd);
    if (s) notifyParent(hwnd, CC_SPINNER_BUTTONUP, released ? 1 : 0);
}

}  // namespace

void spinnerSet(HWND spinner, float v, bool notify, WORD dragging) {
    SpinnerState* s = stateOf<SpinnerState>(spinner);
    if (!s || std::isnan(v)) return;
    if (s->isInt) {
        spinnerSetInt(spinner, limitedInt(*s, static_cast<double>(v)), notify, dragging);
        return;
    }
    const float old = s->value;
    s->value = limited(*s, v);
    showValue(*s);
    if (notify && s->value != old) notifyParent(spinner, CC_SPINNER_CHANGE, dragging);
}

void spinnerSetInt(HWND spinner, int v, bool notify, WORD dragging) {
    SpinnerState* s = stateOf<SpinnerState>(spinner);
    if (!s) return;
    if (!s->isInt) {
        spinnerSet(spinner, static_cast<float>(v), notify, dragging);
        return;
    }
    const int old = s->intValue;
    s->intValue = limitedInt(*s, static_cast<double>(v));
    s->value = static_cast<float>(s->intValue);
    showValue(*s);
    if (notify && s->intValue != old) notifyParent(spinner, CC_SPINNER_CHANGE, dragging);
}

int roundToInt(double v) {
    if (!(v == v)) return 0;
    const double d = std::nearbyint(v);
    return d < -2147483648.0 ? INT_MIN : (d > 2147483647.0 ? INT_MAX : static_cast<int>(d));
}

void spinnerMakeInt(HWND spinner, bool isInt) {
    SpinnerState* s = stateOf<SpinnerState>(spinner);
    if (!s || s->isInt == isInt) return;
    s->isInt = isInt;
    if (isInt) {
        s->intMin = roundToInt(static_cast<double>(s->min));
        s->intMax = roundToInt(static_cast<double>(s->max));
        s->intValue = limitedInt(*s, static_cast<double>(s->value));
        s->value = static_cast<float>(s->intValue);
    } else {
        s->min = static_cast<float>(s->intMin);
        s->max = static_cast<float>(s->intMax);
        s->value = static_cast<float>(s->intValue);
    }
    showValue(*s);
}

LRESULT CALLBACK custEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    EditState* s = stateOf<EditState>(hwnd);
    switch (msg) {
        case CCM_EDIT_LINK:
            if (s) s->spinner = reinterpret_cast<HWND>(wParam);
            return 0;
        case WM_CHAR: {
            if (!IsWindowEnabled(hwnd)) return 0;
            const auto c = static_cast<MCHAR>(wParam);
            if (c == VK_RETURN) {
                if (s && IsWindow(s->spinner))
                    SendMessageW(s->spinner, CCM_SPINNER_TAKE_TEXT, 0, 0);
                if (IsWindow(hwnd)) notifyParent(hwnd, WM_CUSTEDIT_ENTER, 0);
                return 0;
            }
            Text t = windowText(hwnd);
            if (c == 0x08) {
                if (!t.empty()) t.pop_back();
            } else if (c >= 0x20) {
                t += c;
            } else {
                return 0;
            }
            SetWindowTextW(hwnd, t.c_str());
            return 0;
        }
        case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
        default: return createOrDestroy<EditState>(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK spinnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SpinnerState* s = stateOf<SpinnerState>(hwnd);
    const int y = static_cast<SHORT>(HIWORD(lParam));
    switch (msg) {
        case CCM_SPINNER_TAKE_TEXT: {
            if (!s) return 0;
            double v = 0.0;
            if (IsWindow(s->edit) && parseValue(windowText(s->edit), v)) {
                if (s->isInt)
                    spinnerSetInt(hwnd, limitedInt(*s, v), true, 0);
                else
                    spinnerSet(hwnd, static_cast<float>(v), true, 0);
            } else {
                showValue(*s);
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (!s || s->dragging || !IsWindowEnabled(hwnd)) return 0;
            s->dragging = true;
            s->dragStart = s->value;
            s->intDragStart = s->intValue;
            s->lastY = y;
            SetCapture(hwnd);
            notifyParent(hwnd, CC_SPINNER_BUTTONDOWN, 0);
            return 0;
        case WM_MOUSEMOVE: {
            if (!s || !s->dragging) return 0;
            // Upward movement raises the value, scale per pixel.
            const int dy = s->lastY - y;
            s->lastY = y;
            // A jump across half the coordinate range is the pointer wrapping at the screen's edge.
            if (dy != 0 && dy < 16384 && dy > -16384) {
                if (s->isInt)
                    spinnerSetInt(hwnd,
                                  limitedInt(*s, static_cast<double>(s->intValue) +
                                                     std::nearbyint(static_cast<double>(dy) *
                                                                    static_cast<double>(s->scale))),
                                  true, 1);
                else
                    spinnerSet(hwnd, s->value + static_cast<float>(dy) * s->scale, true, 1);
            }
            return 0;
        }
        case WM_LBUTTONUP:
            if (s && s->dragging) endDrag(hwnd, s, true);
            return 0;
        case WM_RBUTTONDOWN:
            if (s && s->dragging) endDrag(hwnd, s, false);
            return 0;
        case WM_CAPTURECHANGED:
            if (s && s->dragging && reinterpret_cast<HWND>(lParam) != hwnd) endDrag(hwnd, s, false);
            return 0;
        default: return createOrDestroy<SpinnerState>(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hostui

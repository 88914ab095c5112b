// What the host's custom controls keep per window, and the private messages between
// them, their interfaces and the drivers. Each control's window holds its state in
// extra window bytes 0..7, made at WM_NCCREATE and freed at WM_NCDESTROY.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "sdk/custcont.h"
#include "hostapp/ui/color_picker.h"

namespace hostui {

inline constexpr const MCHAR* kCustEditClass = _M("CustEdit");
inline constexpr const MCHAR* kSpinnerClass = _M("SpinnerControl");
inline constexpr const MCHAR* kCustButtonClass = _M("CustButton");
inline constexpr const MCHAR* kColorSwatchClass = _M("ColorSwatch");
inline constexpr const MCHAR* kColorPickerClass = kColorPickerClassName;

// Private messages (the host's own range).
constexpr UINT CCM_EDIT_LINK = WM_USER + 0x700;          // wParam: spinner window of the edit box
constexpr UINT CCM_SPINNER_TAKE_TEXT = WM_USER + 0x701;  // the linked edit's Enter
constexpr UINT CCM_GET_DADMGR = WM_USER + 0x702;         // answers the window's DADMgr*
constexpr UINT CCM_GET_PICKER = WM_USER + 0x703;         // answers the swatch's open picker window
constexpr UINT CCM_GET_TOOLTIP = WM_USER + 0x704;  // wParam size, lParam buffer, as WM_GETTEXT

using Text = std::basic_string<MCHAR>;

// Positions count characters; the selection runs between anchor and caret.
struct EditState {
    HWND spinner = nullptr;
    int caret = 0;
    int anchor = 0;
    Text applied;  // what Escape puts back: the text last set or applied
    bool modified = false;
    bool selecting = false;  // the button is down in the box
};

// An integer spinner keeps its value and limits as integers: a float holds only 24 bits.
struct SpinnerState {
    bool isInt = false;
    float value = 0.0f;
    float min = 0.0f;
    float max = 100.0f;
    int intValue = 0;
    int intMin = 0;
    int intMax = 100;
    float scale = 0.1f;
    HWND edit = nullptr;
    // Held down: an arrow press that becomes a drag once the pointer moves up or down.
    bool dragging = false;
    float dragStart = 0.0f;
    int intDragStart = 0;
    int lastY = 0;
    int arrow = 0;  // +1 the upper arrow pressed, -1 the lower
    bool moved = false;
    bool repeating = false;
    POINT pressScreen{0, 0};
    // What a right-click outside a drag sets (SetResetValue); 0 within the limits without.
    bool hasReset = false;
    float resetValue = 0.0f;
    int intResetValue = 0;
};

// The spinner's timer while an arrow is held: a first repeat after a pause, then more.
constexpr UINT_PTR kSpinnerRepeatTimer = 1;
constexpr UINT kSpinnerRepeatDelayMs = 400;
constexpr UINT kSpinnerRepeatIntervalMs = 50;

struct ButtonState {
    HIMAGELIST images = nullptr;
    int imageIndex[4] = {-1, -1, -1, -1};
    int imageW = 0;
    int imageH = 0;
    DADMgr* dad = nullptr;
    bool pressed = false;
    bool dragging = false;
    POINT down{0, 0};
    Text tooltip;
};

struct SwatchState {
    COLORREF color = 0;
    Text title;
    bool active = true;
    HWND picker = nullptr;
};

// Pointer coordinates are 16 bits, and a long drag wraps the pointer at the screen's edge:
// a jump across half the coordinate range in one move is that wrap, not a drag.
constexpr int kSpinnerWrapJump = 16384;

template <typename State>
State* StateOf(HWND hwnd) {
    return IsWindow(hwnd) ? reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, 0)) : nullptr;
}

// What a control's procedure does with the messages it does not handle itself: the state
// made at WM_NCCREATE and freed at WM_NCDESTROY, then the default handling.
template <typename State>
LRESULT CreateOrDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new State()));
    if (msg == WM_NCDESTROY) {
        delete StateOf<State>(hwnd);
        SetWindowLongPtrW(hwnd, 0, 0);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool HasClass(HWND hwnd, const MCHAR* name);
// The window of this process under a screen point. Other programs' windows on the same
// desktop (parallel test programs under Wine, say) are never the one.
HWND ThisProcessWindowAt(POINT screen);
void NotifyParent(HWND control, UINT msg, WORD high);
Text FormatValue(float v, bool isInt);
bool ParseValue(const Text& text, float& out);
bool ParseValue(const Text& text, double& out);
Text WindowText(HWND hwnd);

// The edit box's text editing, apart from its window's making and unmaking.
LRESULT EditBoxMessage(HWND hwnd, EditState& s, UINT msg, WPARAM wParam, LPARAM lParam);
// Pixels from the text's left end to the end of its first n characters, in the box's font.
int TextWidth(HWND control, const Text& text, int n);
// Where the edit box's text starts, in its client area, and how wide its text may be: all
// of it is shown, in a narrowed font when the dialog's is too wide for it.
inline constexpr int kEditTextLeft = 3;
inline int EditTextRoom(int clientWidth) { return clientWidth - kEditTextLeft - 3; }

LRESULT CALLBACK CustEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SpinnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CustButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ColorSwatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ColorPickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

#ifdef _WIN32
// What each control class's registered procedure runs: the painting, then proc.
LRESULT PaintOrForward(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
#endif

// Spinner operations the interface and the edit box share. An integer spinner rounds v.
void SpinnerSet(HWND spinner, float v, bool notify, WORD dragging);
void SpinnerSetInt(HWND spinner, int v, bool notify, WORD dragging);
// Makes the spinner an integer one (or not), keeping its value and limits.
void SpinnerMakeInt(HWND spinner, bool isInt);
// v rounded to the nearest integer, Limited to the int range.
int RoundToInt(double v);

// The picker's controls: spinners (their edit boxes ten above) for red, green, blue, hue,
// saturation and value, in that order.
inline constexpr int kPickerFirstSpinner = 100;
inline constexpr int kPickerFirstEdit = 110;

// What a colour is as a hue (degrees, 0 to 360), saturation and value (0 to 1).
struct Hsv {
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;
};
Hsv HsvOf(COLORREF c);
COLORREF RgbOf(const Hsv& c);

struct PickerState {
    HWND swatch = nullptr;
    COLORREF original = 0;  // as the picker opened: Cancel puts it back
    COLORREF color = 0;
    Hsv hsv;       // kept apart from the colour, so that a grey keeps its hue
    int drag = 0;  // 1 in the field, 2 on the hue bar, 0 none
    bool moved = false;
    COLORREF start = 0;
    bool spinning = false;  // one of its spinners held
    bool showing = false;   // its spinners being set from the colour
    // The undo entries its changes made, one entry once it is closed, none once cancelled.
    std::vector<unsigned long long> entries;
    bool cancelled = false;
};

// Opens the swatch's picker beside it, or brings the open one forward.
void OpenColorPicker(HWND swatch);
// Private messages of the picker, for the drivers: the colour wParam as the pointer in the
// field shows it, lParam the gesture (a PickerGesture).
constexpr UINT CCM_PICKER_POINT = WM_USER + 0x705;
enum PickerGesture { kPickerClick, kPickerPress, kPickerMove, kPickerRelease, kPickerCancelDrag };

}  // namespace hostui

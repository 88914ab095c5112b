// User gestures made of the platform's own messages.
#include "hostapp/ui/ui_driver.h"

#include <cmath>
#include <iterator>

#include "hostapp/ui/dialog_messages.h"
#include "hostapp/ui/material_editor.h"
#include "hostapp/ui/utilities_panel.h"
#include "sdk/hold.h"
#include "control_state.h"

namespace ui_driver {
namespace {

// Loops that wait on the controls give up after this many rounds, so a control that never
// settles fails its test rather than hanging it.
constexpr int kMaxRounds = 100000;
// A drag moves the pointer at most kDragStep pixels a message, which the spinner takes as a
// drag rather than a wrap at the screen's edge.
constexpr int kDragStep = 16000;
static_assert(kDragStep < hostui::kSpinnerWrapJump);

LPARAM At(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                      static_cast<WORD>(static_cast<SHORT>(y)));
}

// The keyboard's Shift and Ctrl as held down (or up) by the user.
void HoldModifiers(int modifiers) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = static_cast<BYTE>((modifiers & kShift) ? 0x80 : 0);
    keys[VK_CONTROL] = static_cast<BYTE>((modifiers & kCtrl) ? 0x80 : 0);
    SetKeyboardState(keys);
}

// The keyboard goes to the window again if another program (a parallel test's, under
// Wine) took it away.
void TakeFocus(HWND window) {
    if (GetFocus() != window) SetFocus(window);
}

POINT CentreOf(HWND hwnd) {
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd, &r);
    return POINT{r.right / 2, r.bottom / 2};
}

// Moves the held spinner, pressed at (0, 0), until it shows target. The spinner holds the
// pointer where it was pressed, so each move is measured from there.
void MoveSpinnerTo(HWND spinner, float target) {
    ISpinnerControl* s = GetISpinner(spinner);
    if (!s) return;
    const float scale = s->GetScale();
    const auto maxStep = static_cast<float>(kDragStep);
    for (int guard = 0; guard < kMaxRounds && scale > 0.0f && s->GetFVal() != target; ++guard) {
        const float steps = std::nearbyint((target - s->GetFVal()) / scale);
        if (steps == 0.0f) break;
        const int step =
            static_cast<int>(steps > maxStep ? maxStep : (steps < -maxStep ? -maxStep : steps));
        const float before = s->GetFVal();
        SendMessageW(spinner, WM_MOUSEMOVE, MK_LBUTTON, At(0, -step));
        if (s->GetFVal() == before) break;  // held at a limit
    }
    ReleaseISpinner(s);
}

}  // namespace

void Pump() {
    MSG msg;
    for (int guard = 0; guard < kMaxRounds && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
         ++guard) {
        if (msg.message == WM_QUIT) break;
        if (HostDialogMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void DragSpinner(HWND spinner, float target) {
    SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, At(0, 0));
    MoveSpinnerTo(spinner, target);
    SendMessageW(spinner, WM_LBUTTONUP, 0, At(0, 0));
    Pump();
}

void RightClick(HWND control) {
    const POINT c = CentreOf(control);
    SendMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, At(c.x, c.y));
    SendMessageW(control, WM_RBUTTONUP, 0, At(c.x, c.y));
    Pump();
}

// The menu reads the keys queued for the thread while it is up.
void RightClickMenu(HWND control, int entry) {
    for (int i = 0; i <= entry; ++i) PostMessageW(control, WM_KEYDOWN, VK_DOWN, 0);
    if (entry >= 0)
        PostMessageW(control, WM_CHAR, VK_RETURN, 0);
    else
        PostMessageW(control, WM_KEYDOWN, VK_ESCAPE, 0);
    const POINT c = CentreOf(control);
    SendMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, At(c.x, c.y));
    SendMessageW(control, WM_RBUTTONUP, 0, At(c.x, c.y));
    MSG left;
    while (PeekMessageW(&left, control, WM_KEYDOWN, WM_CHAR, PM_REMOVE)) {
    }
    Pump();
}

void CancelSpinnerDrag(HWND spinner, float through) {
    SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, At(0, 0));
    MoveSpinnerTo(spinner, through);
    SendMessageW(spinner, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, At(0, 0));
    SendMessageW(spinner, WM_RBUTTONUP, 0, At(0, 0));
    SendMessageW(spinner, WM_LBUTTONUP, 0, At(0, 0));
    Pump();
}

void ClickSpinnerArrow(HWND spinner, bool up, int repeats) {
    RECT r{0, 0, 0, 0};
    GetClientRect(spinner, &r);
    const LPARAM at = At(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The repeat timer's ticks, as time passing while the button is held.
    for (int i = 0; i < repeats && IsWindow(spinner); ++i)
        SendMessageW(spinner, WM_TIMER, hostui::kSpinnerRepeatTimer, 0);
    SendMessageW(spinner, WM_LBUTTONUP, 0, at);
    Pump();
}

void TurnWheel(HWND over, int notches) {
    POINT p = CentreOf(over);
    ClientToScreen(over, &p);
    // The platform gives the wheel to the window with the focus; the host passes it on.
    const HWND to = GetFocus() ? GetFocus() : over;
    PostMessageW(to, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(notches * WHEEL_DELTA)),
                 At(p.x, p.y));
    Pump();
}

void TypeAndEnter(HWND edit, const MCHAR* text) {
    DoubleClick(edit);
    TypeText(edit, text);
    PressKey(edit, VK_RETURN);
}

void ClickAt(HWND control, int x, int y, int modifiers) {
    HoldModifiers(modifiers);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageW(control, WM_LBUTTONUP, 0, At(x, y));
    HoldModifiers(0);
    Pump();
}

void DoubleClick(HWND control) {
    const POINT c = CentreOf(control);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, At(c.x, c.y));
    SendMessageW(control, WM_LBUTTONUP, 0, At(c.x, c.y));
    SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, At(c.x, c.y));
    SendMessageW(control, WM_LBUTTONUP, 0, At(c.x, c.y));
    Pump();
}

void PressKey(HWND focus, UINT key, int modifiers) {
    if (!IsWindow(focus)) return;
    TakeFocus(focus);
    HoldModifiers(modifiers);
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    Pump();
    if (HWND now = GetFocus()) PostMessageW(now, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Pump();
    HoldModifiers(0);
}

void TypeText(HWND focus, const MCHAR* text) {
    if (!IsWindow(focus)) return;
    TakeFocus(focus);
    for (const MCHAR* c = text; c && *c; ++c)
        PostMessageW(focus, WM_CHAR, static_cast<WPARAM>(*c), 1);
    Pump();
}

void Click(HWND control) {
    SendMessageW(control, BM_CLICK, 0, 0);
    Pump();
}

void PickListEntry(HWND combo, int index) {
    // The list reports a pick to its parent as a selection change.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (HWND parent = GetParent(combo)) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
    }
    Pump();
}

namespace {

HWND OpenPicker(HWND swatch) {
    SendMessageW(swatch, WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
    SendMessageW(swatch, WM_LBUTTONUP, 0, At(1, 1));
    return reinterpret_cast<HWND>(SendMessageW(swatch, hostui::CCM_GET_PICKER, 0, 0));
}

// The pointer in the picker's field where it shows the colour.
void PointAt(HWND picker, COLORREF rgb, hostui::PickerGesture gesture) {
    SendMessageW(picker, hostui::CCM_PICKER_POINT, rgb & 0xFFFFFFu, gesture);
}

void ClosePicker(HWND picker) {
    if (IsWindow(picker)) SendMessageW(GetDlgItem(picker, IDOK), BM_CLICK, 0, 0);
}

}  // namespace

void PickColor(HWND swatch, COLORREF rgb) {
    HWND picker = OpenPicker(swatch);
    if (picker) {
        PointAt(picker, rgb, hostui::kPickerClick);
        ClosePicker(picker);
    }
    Pump();
}

void DragColor(HWND swatch, COLORREF rgb, bool cancel) {
    HWND picker = OpenPicker(swatch);
    IColorSwatch* s = GetIColorSwatch(swatch);
    if (picker && s) {
        const COLORREF from = s->GetColor();
        const COLORREF halfway =
            RGB((GetRValue(from) + GetRValue(rgb)) / 2, (GetGValue(from) + GetGValue(rgb)) / 2,
                (GetBValue(from) + GetBValue(rgb)) / 2);
        PointAt(picker, from, hostui::kPickerPress);
        PointAt(picker, halfway, hostui::kPickerMove);
        PointAt(picker, rgb, hostui::kPickerMove);
        PointAt(picker, rgb, cancel ? hostui::kPickerCancelDrag : hostui::kPickerRelease);
        ClosePicker(picker);
    }
    if (s) ReleaseIColorSwatch(s);
    Pump();
}

DragResult DragAndDrop(HWND from, HWND to, DropChoice choice) {
    const DropChoice before = HostDropChoice();
    HostSetDropChoice(choice);
    const POINT start = CentreOf(from);
    POINT target = CentreOf(to);
    MapWindowPoints(to, from, &target, 1);
    SendMessageW(from, WM_LBUTTONDOWN, MK_LBUTTON, At(start.x, start.y));
    SendMessageW(from, WM_MOUSEMOVE, MK_LBUTTON, At(start.x + 10, start.y + 10));
    SendMessageW(from, WM_MOUSEMOVE, MK_LBUTTON, At(target.x, target.y));
    HostResetLastDragResult();
    SendMessageW(from, WM_LBUTTONUP, 0, At(target.x, target.y));
    const DragResult result = HostLastDragResult();
    HostSetDropChoice(before);
    Pump();
    return result;
}

void PressCloseBox(HWND window) {
    RECT r{0, 0, 0, 0};
    GetWindowRect(window, &r);
    // Where the close box sits: the caption's right end, in screen coordinates.
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(r.right - 10, r.top + 10));
    Pump();
}

MSTR Tooltip(HWND control) {
    const POINT c = CentreOf(control);
    SendMessageW(control, WM_MOUSEMOVE, 0, At(c.x, c.y));
    MCHAR buf[256] = {0};
    SendMessageW(control, hostui::CCM_GET_TOOLTIP, std::size(buf), reinterpret_cast<LPARAM>(buf));
    Pump();
    return MSTR(buf);
}

ParamDlg* OpenPanel(MaterialEditor& editor, MtlBase* thing) {
    ParamDlg* d = editor.Show(thing);
    Pump();
    return d;
}

void ClosePanel(MaterialEditor& editor) {
    editor.Close();
    Pump();
}

void OpenUtility(UtilitiesPanel& panel, UtilityObj* utility) {
    panel.OpenUtility(utility);
    Pump();
}

void CloseUtility(UtilitiesPanel& panel) {
    panel.CloseUtility();
    Pump();
}

BOOL Undo() {
    const BOOL r = theHold.Undo();
    Pump();
    return r;
}

BOOL Redo() {
    const BOOL r = theHold.Redo();
    Pump();
    return r;
}

}  // namespace ui_driver

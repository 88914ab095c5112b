// Drivers that act on the user interface as a user would, through the platform's own
// window calls only, so the same test runs on the headless subset and on the real
// USER32. Each action runs the message pump afterwards, so posted messages and paints
// have been handled when it returns.
// Threads: user-interface thread only.
#pragma once
#include <sdk/export.h>
#include <windows.h>

#include <sdk/wstr.h>
#include "drag_and_drop.h"

class MaterialEditor;
class UtilitiesPanel;
class MtlBase;
class UtilityObj;
class ParamDlg;

namespace ui_driver {

// Dispatches queued messages and paints until nothing is left.
HOST_APP_API void Pump();

// Presses the spinner, drags until it shows target (within its limits), releases.
HOST_APP_API void DragSpinner(HWND spinner, float target);
// As DragSpinner, but cancels with the right button instead of releasing.
HOST_APP_API void CancelSpinnerDrag(HWND spinner, float through);
// A click on the spinner's upper or lower arrow, held for that many repeats.
HOST_APP_API void ClickSpinnerArrow(HWND spinner, bool up, int repeats = 0);
// The mouse wheel turned by notches (up positive) with the pointer over the window.
HOST_APP_API void TurnWheel(HWND over, int notches);
// Replaces the edit box's text by typing over it (a double-click selects it all), then
// presses Enter.
HOST_APP_API void TypeAndEnter(HWND edit, const MCHAR* text);

// Keys held down with a click or a key.
enum Modifier { kShift = 1, kCtrl = 2 };
// A click of the left button at a point of the control's client area.
HOST_APP_API void ClickAt(HWND control, int x, int y, int modifiers = 0);
// A double-click at the control's centre.
HOST_APP_API void DoubleClick(HWND control);
// A key pressed and let go, with Shift and Ctrl as given, while focus (the window that
// has the keyboard: GetFocus() for wherever the user's last gesture left it) has the
// focus, through the program's message loop (HostDialogMessage).
HOST_APP_API void PressKey(HWND focus, UINT key, int modifiers = 0);
// Characters typed while focus has the focus.
HOST_APP_API void TypeText(HWND focus, const MCHAR* text);
// A click on a button, check box, radio button or custom button.
HOST_APP_API void Click(HWND control);
// A click of the right button at the control's centre, where it opens no menu.
HOST_APP_API void RightClick(HWND control);
// A right-click that may open a popup menu, and entry `entry` (from 0) of it picked with
// the keyboard, as the user may, or the menu dismissed with Escape for a negative entry;
// keys the click did not use (no menu came) are taken back.
HOST_APP_API void RightClickMenu(HWND control, int entry);
// Opens the list and picks entry index, as the user does with the mouse.
HOST_APP_API void PickListEntry(HWND combo, int index);
// Opens the swatch's colour picker, clicks the colour and closes the picker.
HOST_APP_API void PickColor(HWND swatch, COLORREF rgb);
// Opens the picker and drags from the current colour to rgb, then releases or cancels.
HOST_APP_API void DragColor(HWND swatch, COLORREF rgb, bool cancel = false);
// Drags with the mouse from one window onto another, answering the copy-or-instance
// question with choice.
HOST_APP_API DragResult DragAndDrop(HWND from, HWND to, DropChoice choice);
// Presses the close box in the window's caption (the system command SC_CLOSE).
HOST_APP_API void PressCloseBox(HWND window);
// The tooltip the control shows when the pointer rests on it (empty for none).
HOST_APP_API MSTR Tooltip(HWND control);

HOST_APP_API ParamDlg* OpenPanel(MaterialEditor& editor, MtlBase* thing);
HOST_APP_API void ClosePanel(MaterialEditor& editor);
HOST_APP_API void OpenUtility(UtilitiesPanel& panel, UtilityObj* utility);
HOST_APP_API void CloseUtility(UtilitiesPanel& panel);
HOST_APP_API BOOL Undo();
HOST_APP_API BOOL Redo();

}  // namespace ui_driver

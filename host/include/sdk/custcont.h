// The host's custom controls: edit box, spinner, button and colour swatch, as window
// classes the host registers ("CustEdit", "SpinnerControl", "CustButton", "ColorSwatch")
// and the interfaces that reach them. Get... hands out an interface for a control's
// window (null for any other window); Release... gives it back. An interface outlives
// nothing: once its window is destroyed every call does nothing and answers zero.
//
// Notifications go to the control's parent; lParam is the control's window:
//   CC_SPINNER_BUTTONDOWN  wParam = control ID (the user pressed the spinner)
//   CC_SPINNER_CHANGE      LOWORD = ID, HIWORD = 1 while the button is held (drag)
//   CC_SPINNER_BUTTONUP    LOWORD = ID, HIWORD = 1 released, 0 cancelled (value put back)
//   WM_CUSTEDIT_ENTER      wParam = edit ID: Enter pressed in an edit box; a linked
//                          spinner has already taken the typed value (CC_SPINNER_CHANGE)
//   CC_COLOR_BUTTONDOWN    wParam = ID: a drag began in the swatch's colour picker
//   CC_COLOR_CHANGE        LOWORD = ID, HIWORD = 1 for a final pick, 0 during a drag
//   CC_COLOR_BUTTONUP      LOWORD = ID, HIWORD = 1 accepted, 0 cancelled (colour put back)
//   WM_COMMAND             BN_CLICKED from a CustButton that was pressed and released
// Values are limited to the spinner's limits; a change is reported only when the value
// changes, so reloading controls with unchanged values reports nothing.
// Threads: user-interface thread only.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "color.h"
#include "types.h"

class DADMgr;

constexpr UINT CC_SPINNER_CHANGE = WM_USER + 600;
constexpr UINT CC_SPINNER_BUTTONDOWN = WM_USER + 601;
constexpr UINT CC_SPINNER_BUTTONUP = WM_USER + 602;
constexpr UINT CC_COLOR_CHANGE = WM_USER + 603;
constexpr UINT CC_COLOR_BUTTONDOWN = WM_USER + 606;
constexpr UINT CC_COLOR_BUTTONUP = WM_USER + 607;
constexpr UINT WM_CUSTEDIT_ENTER = WM_USER + 685;

enum EditSpinnerType : int {
    EDITTYPE_INT = 1,
    EDITTYPE_FLOAT = 2,
};

class HOST_API ICustomControl {
public:
    virtual ~ICustomControl() = default;
    // The control's window.
    virtual HWND GetHwnd() = 0;
    // Whether the control takes input; FALSE once its window is gone.
    virtual BOOL IsEnabled() = 0;
    // Lets the control take input, or not (a spinner takes its linked edit box along).
    virtual void Enable(BOOL onOff = TRUE) = 0;
    // Enable(FALSE).
    virtual void Disable() = 0;
};

class HOST_API ICustEdit : public ICustomControl {
public:
    // The box's text into text, at most ct code units with the terminating zero.
    virtual void GetText(MCHAR* text, int ct) = 0;
    // Shows text; the caller keeps it.
    virtual void SetText(const MCHAR* text) = 0;
    // Shows i as a whole number.
    virtual void SetText(int i) = 0;
    // Shows f with precision decimals.
    virtual void SetText(float f, int precision = 3) = 0;
    // The text as a number rounded to the nearest whole one; *valid says whether it was one.
    virtual int GetInt(BOOL* valid = nullptr) = 0;
    // The text as a number, 0 when it is none; *valid says which.
    virtual float GetFloat(BOOL* valid = nullptr) = 0;
};

class HOST_API ISpinnerControl : public ICustomControl {
public:
    // The spinner's value.
    virtual float GetFVal() = 0;
    // The spinner's value rounded to the nearest whole number.
    virtual int GetIVal() = 0;
    // Limited to the spinner's limits; notify reports a change to the parent.
    virtual void SetValue(float v, int notify) = 0;
    // As SetValue(float), for a whole-number spinner.
    virtual void SetValue(int v, int notify) = 0;
    // limitCurValue limits the current value at once, without a notification.
    virtual void SetLimits(float min, float max, int limitCurValue = TRUE) = 0;
    // As SetLimits(float); the spinner becomes a whole-number one.
    virtual void SetLimits(int min, int max, int limitCurValue = TRUE) = 0;
    // The value change per pixel of a drag.
    virtual void SetScale(float s) = 0;
    // The CustEdit box that shows the value and takes typed ones; type makes the spinner
    // whole-number or not. Any other window is ignored.
    virtual void LinkToEdit(HWND edit, EditSpinnerType type) = 0;
    // The host's own queries.
    virtual float GetScale() = 0;
    // The lower limit.
    virtual float GetMin() = 0;
    // The upper limit.
    virtual float GetMax() = 0;
    // TRUE while the user drags the spinner.
    virtual BOOL IsDragging() = 0;
    // The value a right-click outside a drag sets, reported as a drag is (button down, the
    // change, button up); without one given, 0 kept within the limits.
    virtual void SetResetValue(float v) = 0;
    // As SetResetValue(float), for a whole-number spinner.
    virtual void SetResetValue(int v) = 0;
};

// Button image states, in the order SetImage takes them.
enum CustButtonImageState : int {
    CBI_OUT_ENABLED = 0,
    CBI_IN_ENABLED = 1,
    CBI_OUT_DISABLED = 2,
    CBI_IN_DISABLED = 3,
};

class HOST_API ICustButton : public ICustomControl {
public:
    // The button's caption into text, at most ct code units with the terminating zero.
    virtual void GetText(MCHAR* text, int ct) = 0;
    // Shows text as the caption; the caller keeps it.
    virtual void SetText(const MCHAR* text) = 0;
    // The list stays the caller's; the button draws from it.
    virtual void SetImage(HIMAGELIST images, int outEnabled, int inEnabled, int outDisabled,
                          int inDisabled, int w, int h) = 0;
    // Drags from and drops onto this button go through mgr (null: none).
    virtual void SetDADMgr(DADMgr* mgr) = 0;
    // The manager SetDADMgr set, or null; the caller keeps it.
    virtual DADMgr* GetDADMgr() = 0;
    // The host's own queries of what SetImage set; -1 without an image.
    virtual HIMAGELIST GetImageList() = 0;
    // The image SetImage gave state; -1 without an image list.
    virtual int GetImageIndex(CustButtonImageState state) = 0;
};

class HOST_API IColorSwatch : public ICustomControl {
public:
    // A 24-bit RGB word (red in bits 0-7); higher bits are dropped.
    virtual COLORREF GetColor() = 0;
    // Shows c and answers the colour before; with notify a change sends CC_COLOR_CHANGE.
    virtual COLORREF SetColor(COLORREF c, int notify = FALSE) = 0;
    // As SetColor(COLORREF), from channels of 0 to 1.
    virtual COLORREF SetColor(Color c, int notify = FALSE) = 0;
    // Off closes an open colour picker and keeps it closed.
    virtual void Activate(int onOff) = 0;
    // Whether the swatch opens its colour picker when clicked.
    virtual BOOL IsActive() = 0;
};

// The interface of a CustEdit window, or null; the caller releases it.
HOST_API ICustEdit* GetICustEdit(HWND hwnd);
// Frees what GetICustEdit answered; null does nothing.
HOST_API void ReleaseICustEdit(ICustEdit* e);
// The interface of a SpinnerControl window, or null; the caller releases it.
HOST_API ISpinnerControl* GetISpinner(HWND hwnd);
// Frees what GetISpinner answered; null does nothing.
HOST_API void ReleaseISpinner(ISpinnerControl* s);
// The interface of a CustButton window, or null; the caller releases it.
HOST_API ICustButton* GetICustButton(HWND hwnd);
// Frees what GetICustButton answered; null does nothing.
HOST_API void ReleaseICustButton(ICustButton* b);
// Sets the swatch's colour and the title of its colour picker.
HOST_API IColorSwatch* GetIColorSwatch(HWND hwnd, COLORREF col, const MCHAR* name);
// The interface of a ColorSwatch window as it is, or null; the caller releases it.
HOST_API IColorSwatch* GetIColorSwatch(HWND hwnd);
// Frees what GetIColorSwatch answered; null does nothing.
HOST_API void ReleaseIColorSwatch(IColorSwatch* s);

// A spinner linked to its edit box, with limits, value and scale; null when the
// dialog has no spinner of that ID. The caller releases the interface.
HOST_API ISpinnerControl* SetupFloatSpinner(HWND dialog, int spinId, int editId, float min,
                                            float max, float val, float scale = 0.1f);
// The same for whole numbers, one a pixel of drag.
HOST_API ISpinnerControl* SetupIntSpinner(HWND dialog, int spinId, int editId, int min, int max,
                                          int val);

// check: 0, 1, or 2 for the third state of a three-state box.
HOST_API void SetCheckBox(HWND dialog, int id, BOOL check);
// The state of box id of dialog: 0, 1, or 2 for the third state.
HOST_API BOOL GetCheckBox(HWND dialog, int id);
// Centres the window on parent (the screen when parent is null), in pixels.
HOST_API void CenterWindow(HWND hwnd, HWND parent);

// Registers the control classes; the host does it when it loads, further calls do nothing.
HOST_API void InitCustomControls(HINSTANCE instance);

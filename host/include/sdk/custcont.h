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

class ICustomControl {
public:
    virtual ~ICustomControl() = default;
    virtual HWND GetHwnd() = 0;
    virtual BOOL IsEnabled() = 0;
    virtual void Enable(BOOL onOff = TRUE) = 0;
    virtual void Disable() = 0;
};

class ICustEdit : public ICustomControl {
public:
    virtual void GetText(MCHAR* text, int ct) = 0;
    virtual void SetText(const MCHAR* text) = 0;
    virtual void SetText(int i) = 0;
    virtual void SetText(float f, int precision = 3) = 0;
    virtual int GetInt(BOOL* valid = nullptr) = 0;
    virtual float GetFloat(BOOL* valid = nullptr) = 0;
};

class ISpinnerControl : public ICustomControl {
public:
    virtual float GetFVal() = 0;
    virtual int GetIVal() = 0;
    // Limited to the spinner's limits; notify reports a change to the parent.
    virtual void SetValue(float v, int notify) = 0;
    virtual void SetValue(int v, int notify) = 0;
    // limitCurValue limits the current value at once, without a notification.
    virtual void SetLimits(float min, float max, int limitCurValue = TRUE) = 0;
    virtual void SetLimits(int min, int max, int limitCurValue = TRUE) = 0;
    // The value change per pixel of a drag.
    virtual void SetScale(float s) = 0;
    virtual void LinkToEdit(HWND edit, EditSpinnerType type) = 0;
    // The host's own queries.
    virtual float GetScale() = 0;
    virtual float GetMin() = 0;
    virtual float GetMax() = 0;
    virtual BOOL IsDragging() = 0;
};

// Button image states, in the order SetImage takes them.
enum CustButtonImageState : int {
    CBI_OUT_ENABLED = 0,
    CBI_IN_ENABLED = 1,
    CBI_OUT_DISABLED = 2,
    CBI_IN_DISABLED = 3,
};

class ICustButton : public ICustomControl {
public:
    virtual void GetText(MCHAR* text, int ct) = 0;
    virtual void SetText(const MCHAR* text) = 0;
    // The list stays the caller's; the button draws from it.
    virtual void SetImage(HIMAGELIST images, int outEnabled, int inEnabled, int outDisabled,
                          int inDisabled, int w, int h) = 0;
    // Drags from and drops onto this button go through mgr (null: none).
    virtual void SetDADMgr(DADMgr* mgr) = 0;
    virtual DADMgr* GetDADMgr() = 0;
    // The host's own queries of what SetImage set; -1 without an image.
    virtual HIMAGELIST GetImageList() = 0;
    virtual int GetImageIndex(CustButtonImageState state) = 0;
};

class IColorSwatch : public ICustomControl {
public:
    // A 24-bit RGB word (red in bits 0-7); higher bits are dropped.
    virtual COLORREF GetColor() = 0;
    virtual COLORREF SetColor(COLORREF c, int notify = FALSE) = 0;
    virtual COLORREF SetColor(Color c, int notify = FALSE) = 0;
    // Off closes an open colour picker and keeps it closed.
    virtual void Activate(int onOff) = 0;
    virtual BOOL IsActive() = 0;
};

HOST_API ICustEdit* GetICustEdit(HWND hwnd);
HOST_API void ReleaseICustEdit(ICustEdit* e);
HOST_API ISpinnerControl* GetISpinner(HWND hwnd);
HOST_API void ReleaseISpinner(ISpinnerControl* s);
HOST_API ICustButton* GetICustButton(HWND hwnd);
HOST_API void ReleaseICustButton(ICustButton* b);
// Sets the swatch's colour and the title of its colour picker.
HOST_API IColorSwatch* GetIColorSwatch(HWND hwnd, COLORREF col, const MCHAR* name);
HOST_API IColorSwatch* GetIColorSwatch(HWND hwnd);
HOST_API void ReleaseIColorSwatch(IColorSwatch* s);

// A spinner linked to its edit box, with limits, value and scale; null when the
// dialog has no spinner of that ID. The caller releases the interface.
HOST_API ISpinnerControl* SetupFloatSpinner(HWND dialog, int spinId, int editId, float min,
                                            float max, float val, float scale = 0.1f);
HOST_API ISpinnerControl* SetupIntSpinner(HWND dialog, int spinId, int editId, int min, int max,
                                          int val);

// check: 0, 1, or 2 for the third state of a three-state box.
HOST_API void SetCheckBox(HWND dialog, int id, BOOL check);
HOST_API BOOL GetCheckBox(HWND dialog, int id);
// Centres the window on parent (the screen when parent is null), in pixels.
HOST_API void CenterWindow(HWND hwnd, HWND parent);

// Registers the control classes; the host does it when it loads, further calls do nothing.
HOST_API void InitCustomControls(HINSTANCE instance);

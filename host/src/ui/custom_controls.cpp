// Registration of the host's control classes, their interfaces, and the small dialog helpers.
#include <charconv>
#include <cstdio>
#include <string>

#include "control_state.h"

namespace hostui {

// Window class names compare without regard to case, so only A to Z are folded before comparing:
// "BUTTON" matches "button", while "ButtonEx" fails at the E, where the shorter name has its
// terminator. A null or destroyed window gives false, so callers can pass the result of GetDlgItem
// unchecked.
bool HasClass(HWND hwnd, const MCHAR* name) {
    MCHAR buf[64];
    if (!IsWindow(hwnd) || GetClassNameW(hwnd, buf, 64) == 0) return false;
    for (int i = 0;; ++i) {
        auto lower = [](MCHAR c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<MCHAR>(c - 'A' + 'a') : c;
        };
        if (lower(buf[i]) != lower(name[i])) return false;
        if (buf[i] == 0) return true;
    }
}

// Packs the message as WM_COMMAND does: control ID in the low word of wParam, the caller's value
// in the high word, the control's handle in lParam. SendMessageW returns only after the parent has
// handled it, so the handler may have destroyed the control by then.
void NotifyParent(HWND control, UINT msg, WORD high) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessageW(parent, msg, MAKEWPARAM(GetDlgCtrlID(control), high),
                 reinterpret_cast<LPARAM>(control));
}

Text FormatValue(float v, bool isInt) {
    char buf[64];
    if (isInt)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
    else
        std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    return Text(buf, buf + std::char_traits<char>::length(buf));
}

bool ParseValue(const Text& text, float& out) {
    double v = 0.0;
    if (!ParseValue(text, v)) return false;
    out = static_cast<float>(v);
    return true;
}

bool ParseValue(const Text& text, double& out) {
    std::string narrow;
    for (MCHAR c : text) {
        if (c > 0x7F) return false;
        if (c != ' ' && c != '\t') narrow += static_cast<char>(c);
    }
    if (narrow.empty()) return false;
    const char* first = narrow.data();
    // from_chars takes a leading minus but no leading plus. It also ignores the locale, so the
    // decimal separator is always a point.
    if (*first == '+') ++first;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(first, narrow.data() + narrow.size(), v);
    if (ec != std::errc() || end != narrow.data() + narrow.size()) return false;
    out = v;
    return true;
}

Text WindowText(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    // GetWindowTextW writes a terminator too, so the buffer is one longer than the text and the
    // extra character is cut off again afterwards.
    Text t(static_cast<std::size_t>(n) + 1, 0);
    GetWindowTextW(hwnd, t.data(), n + 1);
    t.resize(static_cast<std::size_t>(n));
    return t;
}

namespace {

HINSTANCE HostModule() {
#ifdef _WIN32
    HMODULE m = nullptr;
    // Looks the module up by the address of this very function, which gives the library's own
    // handle when the code is linked into one, not the program's. The reference count stays
    // unchanged, so the handle needs no FreeLibrary.
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&HostModule), &m);
    return m;
#else
    return nullptr;
#endif
}

// Interfaces hold only the window: a destroyed control makes every call a no-op.
template <typename Base>
class ControlInterface : public Base {
public:
    explicit ControlInterface(HWND hwnd) : hwnd_(hwnd) {}
    HWND GetHwnd() override { return hwnd_; }
    BOOL IsEnabled() override { return IsWindow(hwnd_) && IsWindowEnabled(hwnd_); }
    void Enable(BOOL onOff = TRUE) override { EnableWindow(hwnd_, onOff); }
    void Disable() override { EnableWindow(hwnd_, FALSE); }

protected:
    HWND hwnd_;
};

// Keeps no number of its own: setters format into the window's text and getters parse that text
// anew on each call, so they also see what the user has typed but not yet entered.
class CustEditInterface final : public ControlInterface<ICustEdit> {
public:
    using ControlInterface::ControlInterface;
    // ct counts characters including the terminator. The buffer is emptied first, so a caller gets
    // an empty string when the control is gone.
    void GetText(MCHAR* text, int ct) override {
        if (!text || ct <= 0) return;
        text[0] = 0;
        if (IsWindow(hwnd_)) GetWindowTextW(hwnd_, text, ct);
    }
    void SetText(const MCHAR* text) override { SetWindowTextW(hwnd_, text); }
    void SetText(int i) override {
        SetWindowTextW(hwnd_, FormatValue(static_cast<float>(i), true).c_str());
    }
    void SetText(float f, int precision = 3) override {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", precision, static_cast<double>(f));
        SetWindowTextW(hwnd_, Text(buf, buf + std::char_traits<char>::length(buf)).c_str());
    }
    // Rounds halves away from zero, because the cast cuts towards zero: 2.5 becomes 3.0 and gives
    // 3, -2.5 becomes -3.0 and gives -3. Unreadable text gives 0.
    int GetInt(BOOL* valid = nullptr) override {
        const float f = GetFloat(valid);
        return static_cast<int>(f < 0 ? f - 0.5f : f + 0.5f);
    }
    // Bad text and a typed 0 both return 0, so a caller that must tell them apart has to pass
    // valid.
    float GetFloat(BOOL* valid = nullptr) override {
        float v = 0.0f;
        const bool ok = IsWindow(hwnd_) && ParseValue(WindowText(hwnd_), v);
        if (valid) *valid = ok ? TRUE : FALSE;
        return ok ? v : 0.0f;
    }
};

// The value, limits and link live in the window's SpinnerState, fetched afresh on each call, so
// two interfaces to one spinner see the same data. Integer and float values are held side by side,
// and isInt decides which one counts.
class SpinnerInterface final : public ControlInterface<ISpinnerControl> {
public:
    using ControlInterface::ControlInterface;
    void Enable(BOOL onOff = TRUE) override {
        EnableWindow(hwnd_, onOff);
        if (SpinnerState* s = State()) EnableWindow(s->edit, onOff);
    }
    // Goes through the override above, not the base class, so that the linked edit box is disabled
    // along with the spinner.
    void Disable() override { Enable(FALSE); }
    float GetFVal() override {
        const SpinnerState* s = State();
        return !s ? 0.0f : (s->isInt ? static_cast<float>(s->intValue) : s->value);
    }
    // In float mode the value is rounded as in CustEditInterface::GetInt, so 1.6 reads as 2 and
    // -1.6 as -2.
    int GetIVal() override {
        const SpinnerState* s = State();
        if (!s) return 0;
        if (s->isInt) return s->intValue;
        const float v = s->value;
        return static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f);
    }
    void SetValue(float v, int notify) override { SpinnerSet(hwnd_, v, notify != 0, 0); }
    void SetValue(int v, int notify) override { SpinnerSetInt(hwnd_, v, notify != 0, 0); }
    // Keeps the spinner's current mode. An integer spinner also gets rounded bounds, so that both
    // pairs stay in step.
    void SetLimits(float min, float max, int limitCurValue = TRUE) override {
        SpinnerState* s = State();
        if (!s) return;
        s->min = min;
        s->max = max;
        if (s->isInt) {
            s->intMin = RoundToInt(static_cast<double>(min));
            s->intMax = RoundToInt(static_cast<double>(max));
        }
        // The value is set again only once both bounds are stored, and without notifying the
        // parent.
        if (limitCurValue) SpinnerSet(hwnd_, s->value, false, 0);
    }
    // Unlike the float overload, this one also turns the spinner into an integer spinner. The
    // bounds are written after the switch, so the ones given here are those that stand.
    void SetLimits(int min, int max, int limitCurValue = TRUE) override {
        SpinnerState* s = State();
        if (!s) return;
        SpinnerMakeInt(hwnd_, true);
        s->intMin = min;
        s->intMax = max;
        s->min = static_cast<float>(min);
        s->max = static_cast<float>(max);
        if (limitCurValue) SpinnerSetInt(hwnd_, s->intValue, false, 0);
    }
    void SetScale(float s) override {
        if (SpinnerState* st = State()) st->scale = s;
    }
    void LinkToEdit(HWND edit, EditSpinnerType type) override {
        SpinnerState* s = State();
        // A missing control or one of another class leaves the spinner as it was, its integer or
        // float mode included.
        if (!s || !HasClass(edit, kCustEditClass)) return;
        s->edit = edit;
        // The link has to exist on both sides: the spinner needs the box to enable it along with
        // itself, and the box needs the spinner to hand over its text on Enter.
        SendMessageW(edit, CCM_EDIT_LINK, reinterpret_cast<WPARAM>(hwnd_), 0);
        // The type given here overrides the mode an earlier SetLimits chose.
        SpinnerMakeInt(hwnd_, type == EDITTYPE_INT);
        // Setting the value again shows it in the newly linked edit box.
        if (s->isInt)
            SpinnerSetInt(hwnd_, s->intValue, false, 0);
        else
            SpinnerSet(hwnd_, s->value, false, 0);
    }
    float GetScale() override { return State() ? State()->scale : 0.0f; }
    float GetMin() override { return State() ? State()->min : 0.0f; }
    float GetMax() override { return State() ? State()->max : 0.0f; }
    BOOL IsDragging() override { return State() && State()->dragging ? TRUE : FALSE; }
    // Stores the value in both forms, so a reset value is at hand in either mode: 2.6 is kept as
    // 2.6 and as the rounded integer.
    void SetResetValue(float v) override {
        if (SpinnerState* s = State()) {
            s->hasReset = true;
            s->resetValue = v;
            s->intResetValue = RoundToInt(static_cast<double>(v));
        }
    }
    void SetResetValue(int v) override {
        if (SpinnerState* s = State()) {
            s->hasReset = true;
            s->resetValue = static_cast<float>(v);
            s->intResetValue = v;
        }
    }

private:
    SpinnerState* State() { return StateOf<SpinnerState>(hwnd_); }
};

class CustButtonInterface final : public ControlInterface<ICustButton> {
public:
    using ControlInterface::ControlInterface;
    void GetText(MCHAR* text, int ct) override {
        if (!text || ct <= 0) return;
        text[0] = 0;
        if (IsWindow(hwnd_)) GetWindowTextW(hwnd_, text, ct);
    }
    void SetText(const MCHAR* text) override { SetWindowTextW(hwnd_, text); }
    // Stores the image list's handle without duplicating the list, and nothing in this class
    // destroys it.
    void SetImage(HIMAGELIST images, int outEnabled, int inEnabled, int outDisabled, int inDisabled,
                  int w, int h) override {
        ButtonState* s = State();
        if (!s) return;
        s->images = images;
        // These positions must match the values of CustButtonImageState, since GetImageIndex uses
        // the state directly as the index.
        s->imageIndex[0] = outEnabled;
        s->imageIndex[1] = inEnabled;
        s->imageIndex[2] = outDisabled;
        s->imageIndex[3] = inDisabled;
        s->imageW = w;
        s->imageH = h;
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
    void SetDADMgr(DADMgr* mgr) override {
        if (ButtonState* s = State()) s->dad = mgr;
    }
    DADMgr* GetDADMgr() override { return State() ? State()->dad : nullptr; }
    HIMAGELIST GetImageList() override { return State() ? State()->images : nullptr; }
    // Gives -1 when there is no image list or the state lies outside 0 to 3.
    int GetImageIndex(CustButtonImageState st) override {
        ButtonState* s = State();
        return s && s->images && st >= 0 && st < 4 ? s->imageIndex[st] : -1;
    }

private:
    ButtonState* State() { return StateOf<ButtonState>(hwnd_); }
};

class ColorSwatchInterface final : public ControlInterface<IColorSwatch> {
public:
    using ControlInterface::ControlInterface;
    COLORREF GetColor() override { return State() ? State()->color : 0; }
    // Returns the colour from before the call. The top byte is cleared before comparing, so
    // 0xFF102030 set over 0x00102030 counts as no change and sends no message.
    COLORREF SetColor(COLORREF c, int notify = FALSE) override {
        SwatchState* s = State();
        if (!s) return 0;
        const COLORREF old = s->color;
        s->color = c & 0x00FFFFFFu;
        InvalidateRect(hwnd_, nullptr, FALSE);
        // The state is not used after this call, and the result is a local copy, so the parent's
        // handler may destroy the swatch.
        if (notify && old != s->color) NotifyParent(hwnd_, CC_COLOR_CHANGE, 0);
        return old;
    }
    COLORREF SetColor(Color c, int notify = FALSE) override { return SetColor(c.toRGB(), notify); }
    // Deactivating also closes a picker that is still open. The flag is cleared first, so code run
    // by the picker's destruction already finds the swatch inactive.
    void Activate(int onOff) override {
        SwatchState* s = State();
        if (!s) return;
        s->active = onOff != 0;
        if (!s->active && s->picker) DestroyWindow(s->picker);
    }
    BOOL IsActive() override { return State() && State()->active ? TRUE : FALSE; }

    void SetTitle(const MCHAR* name) {
        if (SwatchState* s = State()) s->title = name ? Text(name) : Text();
    }

private:
    SwatchState* State() { return StateOf<SwatchState>(hwnd_); }
};

#ifdef _WIN32
// The procedure is a template argument because a window procedure has a fixed signature with no
// room for an extra pointer. Each control class thus gets a function of its own.
template <WNDPROC proc>
LRESULT CALLBACK Painted(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PaintOrForward(proc, hwnd, msg, wParam, lParam);
}
#endif

struct Registrar {
    Registrar() { InitCustomControls(HostModule()); }
};
// Constructed during static initialisation, so the classes are registered before a dialog template
// can name them; creating a dialog with an unregistered control class normally fails.
const Registrar registrar;

}  // namespace
}  // namespace hostui

using namespace hostui;

// Can be called repeatedly, as the Registrar above already does it once: classes that are found
// registered are skipped.
void InitCustomControls(HINSTANCE instance) {
    struct Entry {
        const MCHAR* name;
        WNDPROC proc;
    };
#ifdef _WIN32
    // On a real screen each class also paints itself.
    const Entry entries[] = {
        {kCustEditClass, Painted<CustEditProc>},
        {kSpinnerClass, Painted<SpinnerProc>},
        {kCustButtonClass, Painted<CustButtonProc>},
        {kColorSwatchClass, Painted<ColorSwatchProc>},
        {kColorPickerClass, Painted<ColorPickerProc>},
    };
#else
    const Entry entries[] = {
        {kCustEditClass, CustEditProc},       {kSpinnerClass, SpinnerProc},
        {kCustButtonClass, CustButtonProc},   {kColorSwatchClass, ColorSwatchProc},
        {kColorPickerClass, ColorPickerProc},
    };
#endif
    for (const Entry& e : entries) {
        WNDCLASSW wc{};
        if (GetClassInfoW(instance, e.name, &wc)) continue;
        wc = WNDCLASSW{};
        // CS_GLOBALCLASS lets other modules in the process create these controls. Without
        // CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK, which the edit box uses to select
        // everything.
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = e.proc;
        // Reserves room for one pointer in each window, 8 bytes in a 64-bit build.
        wc.cbWndExtra = static_cast<int>(sizeof(void*));
        wc.hInstance = instance;
        wc.lpszClassName = e.name;
        RegisterClassW(&wc);
    }
}

// Each call allocates a new interface, which the caller hands back to ReleaseICustEdit. The other
// getters work the same way with their own release functions; releasing leaves the window alone,
// and null is accepted.
ICustEdit* GetICustEdit(HWND hwnd) {
    return HasClass(hwnd, kCustEditClass) ? new CustEditInterface(hwnd) : nullptr;
}
void ReleaseICustEdit(ICustEdit* e) { delete e; }
ISpinnerControl* GetISpinner(HWND hwnd) {
    return HasClass(hwnd, kSpinnerClass) ? new SpinnerInterface(hwnd) : nullptr;
}
void ReleaseISpinner(ISpinnerControl* s) { delete s; }
ICustButton* GetICustButton(HWND hwnd) {
    return HasClass(hwnd, kCustButtonClass) ? new CustButtonInterface(hwnd) : nullptr;
}
void ReleaseICustButton(ICustButton* b) { delete b; }
IColorSwatch* GetIColorSwatch(HWND hwnd) {
    return HasClass(hwnd, kColorSwatchClass) ? new ColorSwatchInterface(hwnd) : nullptr;
}
// Sets the colour without notifying, so filling in a dialog does not look like a change by the
// user. The concrete type is kept until the end because SetTitle is called on it.
IColorSwatch* GetIColorSwatch(HWND hwnd, COLORREF col, const MCHAR* name) {
    if (!HasClass(hwnd, kColorSwatchClass)) return nullptr;
    auto* s = new ColorSwatchInterface(hwnd);
    s->SetColor(col, FALSE);
    s->SetTitle(name);
    return s;
}
void ReleaseIColorSwatch(IColorSwatch* s) { delete s; }

// The caller owns the returned interface and releases it with ReleaseISpinner; null means the ID
// named no spinner.
ISpinnerControl* SetupFloatSpinner(HWND dialog, int spinId, int editId, float min, float max,
                                   float val, float scale) {
    ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, spinId));
    if (!s) return nullptr;
    // The old value is not limited here, since it is about to be replaced. The new value comes
    // last, when limits, scale and link are all in place.
    s->SetLimits(min, max, FALSE);
    s->SetScale(scale);
    s->LinkToEdit(GetDlgItem(dialog, editId), EDITTYPE_FLOAT);
    s->SetValue(val, FALSE);
    return s;
}

ISpinnerControl* SetupIntSpinner(HWND dialog, int spinId, int editId, int min, int max, int val) {
    ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, spinId));
    if (!s) return nullptr;
    // Integer arguments pick the overload that also switches the spinner to integer mode.
    s->SetLimits(min, max, FALSE);
    s->SetScale(1.0f);
    s->LinkToEdit(GetDlgItem(dialog, editId), EDITTYPE_INT);
    s->SetValue(val, FALSE);
    return s;
}

void SetCheckBox(HWND dialog, int id, BOOL check) {
    CheckDlgButton(dialog, id, static_cast<UINT>(check));
}
// A three-state box can return 2 for indeterminate, so test the result against zero, not against
// TRUE.
BOOL GetCheckBox(HWND dialog, int id) { return static_cast<BOOL>(IsDlgButtonChecked(dialog, id)); }

void CenterWindow(HWND hwnd, HWND parent) {
    RECT outer;
    if (!GetWindowRect(parent ? parent : GetDesktopWindow(), &outer)) return;
    RECT self;
    if (!GetWindowRect(hwnd, &self)) return;
    const LONG w = self.right - self.left;
    const LONG h = self.bottom - self.top;
    // Screen coordinates: a window 300 wide over one from 100 to 900 gets its left edge at 100 +
    // (800 - 300) / 2 = 350. A window wider than the outer one sticks out equally on both sides.
    POINT at{outer.left + (outer.right - outer.left - w) / 2,
             outer.top + (outer.bottom - outer.top - h) / 2};
    // A child is placed in its parent's client coordinates.
    if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && GetParent(hwnd))
        ScreenToClient(GetParent(hwnd), &at);
    SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The Utility Material's editor panel on dialog 101.
#include "null_mtl_dlg.h"

#include <drox/plugin_module.h>
#include <droxlib/about_panel.h>
#include <sdk/custcont.h>
#include <sdk/hold.h>
#include <sdk/imtledit.h>

#include <iterator>
#include <new>

#include "null_mtl.h"
#include "null_mtl_class_desc.h"
#include "resource.h"

namespace {

// Amounts are fractions in the material and percentages in the panel: a stored 0.3 shows as 30,
// and 30 is written back as 0.3.
constexpr float PERCENT = 100.0f;
constexpr float FROM_PERCENT = 0.01f;

// Setting a value can send CC_SPINNER_CHANGE back to the dialog, so loadingControls must be raised
// around the call, or the load would return through SpinnerChanged as an edit. A control the
// dialog lacks is skipped.
void SetSpinner(HWND dialog, int id, float v) {
    if (ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, id))) {
        s->SetValue(v, 1);
        ReleaseISpinner(s);
    }
}

// Kept apart from SetSpinner so that the value stays an int: a float holds whole numbers exactly
// only up to 16777216, and the low ray level may go down to -90000000.
void SetIntSpinner(HWND dialog, int id, int v) {
    if (ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, id))) {
        s->SetValue(v, 1);
        ReleaseISpinner(s);
    }
}

// The spinner starts at 0 and gets its real value from LoadControls. The interface is released at
// once, as the range and the link to the edit box stay with the control.
void SetupFloat(HWND dialog, int spin, int edit, float min, float max) {
    ReleaseISpinner(SetupFloatSpinner(dialog, spin, edit, min, max, 0.0f, 0.1f));
}

void SetCaption(HWND dialog, int id, MtlBase* thing) {
    const MSTR caption = thing ? thing->GetFullName(false) : MSTR(_M("(None)"));
    if (ICustButton* b = GetICustButton(GetDlgItem(dialog, id))) {
        b->SetText(caption.data());
        ReleaseICustButton(b);
    }
}

void AttachDropManager(HWND dialog, int id, DADMgr* mgr) {
    if (ICustButton* b = GetICustButton(GetDlgItem(dialog, id))) {
        b->SetDADMgr(mgr);
        ReleaseICustButton(b);
    }
}

// Emptied first, because each reload fills the list again and would otherwise double its entries.
// The items go in by parameter value, 0 then 1, so the selection index is the stored value.
// CB_SETCURSEL sends no CBN_SELCHANGE.
void FillList(HWND dialog, int id, const MCHAR* item0, const MCHAR* item1, int selection) {
    const HWND list = GetDlgItem(dialog, id);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item0));
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item1));
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

// Fetching the swatch with a colour and a title is what sets it; the interface is then given
// straight back.
void SetSwatch(HWND dialog, int id, const Color& c, const MCHAR* title) {
    ReleaseIColorSwatch(GetIColorSwatch(GetDlgItem(dialog, id), c.toRGB(), title));
}

// The map buttons in sub-map order.
constexpr int MAP_BUTTONS[] = {IDC_BUMP_MAP, IDC_DISP_MAP, IDC_COLOR_MAP, IDC_TRANS_MAP};
// Checks the number of buttons, not their order. A button's position is used as the sub-map index
// for drops and for the message to the editor, so reordering the array would send maps to the
// wrong slot.
static_assert(std::size(MAP_BUTTONS) == NULL_MTL_NUM_SUBTEX);

}  // namespace

// The material's operations on its open panel.
ParamDlg* NullMtl::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    // The material keeps a plain pointer for its reloads; the panel withdraws it in DeleteThis or
    // SetThing. If the allocation fails, both the pointer and the result are null.
    openPanel = new (std::nothrow) NullMtlDlg(hwMtlEdit, imp, this);
    return openPanel;
}

// Brings an open panel in line with the material after a change. The flag stays up for the whole
// of ReloadDialog, so code reached from there can tell a reload from an edit; without a panel it
// is never raised.
void NullMtl::ReloadOpenPanel() {
    if (!openPanel) return;
    reloading = true;
    openPanel->ReloadDialog();
    reloading = false;
}

NullMtlDlg::NullMtlDlg(HWND editor, IMtlParams* imp, NullMtl* mtl)
    : material(mtl), editorWindow(editor) {
    // Time and drop managers must be ready before AddRollupPage: creating the page runs
    // WM_INITDIALOG before the call returns, and InitDialog then attaches the managers and loads
    // the controls at currentTime.
    currentTime = imp->GetTime();
    texDropManager.Init(this);
    mtlDropManager.Init(this);
    // The last pointer argument comes back as WM_INITDIALOG's lParam, from which DialogProc finds
    // this object. DialogProc has therefore already set panel when the same handle is assigned
    // here.
    panel =
        imp->AddRollupPage(hInstance, MAKEINTRESOURCEW(IDD_NULL_MTL), DialogProc, _M("Paramters"),
                           reinterpret_cast<LPARAM>(this), 0, ROLLUP_CAT_STANDARD);
    AddAboutPanel(imp, GetNullMtlDesc());
}

NullMtlDlg::~NullMtlDlg() = default;

Class_ID NullMtlDlg::ClassID() { return GetNullMtlDesc()->ClassID(); }

ReferenceTarget* NullMtlDlg::GetThing() { return material; }

// Moves the panel to another material without rebuilding it. The drag is cancelled first, while
// material is still the one it changed. The cast is unchecked, so m must be a NullMtl or null;
// with null the controls keep what they last showed.
void NullMtlDlg::SetThing(ReferenceTarget* m) {
    CancelColorDrag();
    // Another panel may have registered with this material since, and its pointer must stay.
    if (material && material->GetOpenPanel() == this) material->SetOpenPanel(nullptr);
    material = static_cast<NullMtl*>(m);
    if (material) material->SetOpenPanel(this);
    RefreshControls();
}

void NullMtlDlg::SetTime(TimeValue t) {
    if (t == currentTime) return;
    // Recorded even without a material, so that a later SetThing loads the controls at the right
    // time.
    currentTime = t;
    if (!material) return;
    Interval valid;
    material->Update(t, valid);
    RefreshControls();
    if (panel) InvalidateRect(panel, nullptr, FALSE);
}

void NullMtlDlg::ReloadDialog() {
    if (!material) return;
    Interval valid;
    material->Update(currentTime, valid);
    RefreshControls();
}

// Update comes before the load so that the controls show the material as it is at currentTime.
// Until the window exists only the update takes place.
void NullMtlDlg::RefreshControls() {
    if (!material) return;
    Interval valid;
    material->Update(currentTime, valid);
    if (panel) LoadControls(panel);
}

// The rollup's window outlives the panel until the editor removes it; with the user data
// cleared first, whatever reaches it meanwhile (a closing list's notifications) finds no
// panel rather than a freed one.
void NullMtlDlg::DeleteThis() {
    // Cancelling comes first because it puts the old colour back into the material, which must
    // still be attached. Nothing may touch the object after the delete at the end.
    CancelColorDrag();
    if (material && material->GetOpenPanel() == this) material->SetOpenPanel(nullptr);
    if (panel && GetWindowLongPtrW(panel, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
    delete this;
}

void NullMtlDlg::ActivateDlg(BOOL) {}

int NullMtlDlg::FindSubTexFromHWND(HWND hwnd) {
    // The null test matters: GetDlgItem gives null for a control it can't find, and a null hwnd
    // would then match that button. The result is the sub-map index 0 to 3, or -1 for any other
    // window.
    if (!panel || !hwnd) return -1;
    for (int i = 0; i < 4; ++i)
        if (hwnd == GetDlgItem(panel, MAP_BUTTONS[i])) return i;
    return -1;
}

// There is one sub-material, so the answer is index 0 or -1.
int NullMtlDlg::FindSubMtlFromHWND(HWND hwnd) {
    return panel && hwnd && hwnd == GetDlgItem(panel, IDC_SUBMTL_BUTTON) ? 0 : -1;
}

void NullMtlDlg::LoadControls(HWND dialog) {
    if (!material) return;
    // A count rather than a flag, so that a load nested inside another can't lift the guard while
    // the outer one is still setting controls. Each path past this point must reach the decrement,
    // or the panel would ignore edits from then on.
    ++loadingControls;
    NullMtl& m = *material;
    const TimeValue t = currentTime;
    // The getters need an interval to narrow; the result is not used here, since the panel is
    // reloaded on changes instead of tracking validity.
    Interval v = FOREVER;
    SetCheckBox(dialog, IDC_SUBMTL_ON, m.GetSubMtlOn(t, v));
    SetSpinner(dialog, IDC_SUBMTL_AMOUNT_SPIN, m.GetSubMtlAmount(t, v) * PERCENT);
    SetCaption(dialog, IDC_SUBMTL_BUTTON, m.GetSubMtl(0));

    SetCheckBox(dialog, IDC_TWO_SIDED, m.GetTwoSided(t, v));
    SetCheckBox(dialog, IDC_FACE_MAP, m.GetFaceMap(t, v));
    SetCheckBox(dialog, IDC_FACETED, m.GetFaceted(t, v));
    SetCheckBox(dialog, IDC_SUPER_SAMPLE, m.GetSuperSample(t, v));
    SetCheckBox(dialog, IDC_RT_SHADOWS, m.GetRTShadows(t, v));
    SetCheckBox(dialog, IDC_WIRE, m.GetWire(t, v));

    SetSpinner(dialog, IDC_WIRE_SIZE_SPIN, m.GetWireSize(t, v));
    // Read at time 0, the time Command writes the lists at, because list parameters take no keys.
    FillList(dialog, IDC_WIRE_UNITS, _M("Units"), _M("Pixels"), m.GetWireUnits(0, v));

    SetCheckBox(dialog, IDC_IOR_ON, m.GetIOROn(t, v));
    SetSpinner(dialog, IDC_IOR_SPIN, m.GetIOR(t, v));

    SetCheckBox(dialog, IDC_BUMP_ON, m.GetBumpOn(t, v));
    SetSpinner(dialog, IDC_BUMP_AMOUNT_SPIN, m.GetBumpAmount(t, v) * PERCENT);
    SetCaption(dialog, IDC_BUMP_MAP, m.GetSubTexmap(0));

    SetCheckBox(dialog, IDC_DISP_ON, m.GetDisplacementOn(t, v));
    SetSpinner(dialog, IDC_DISP_AMOUNT_SPIN, m.GetDisplacementAmount(t, v) * PERCENT);
    SetCaption(dialog, IDC_DISP_MAP, m.GetSubTexmap(1));

    SetCheckBox(dialog, IDC_COLOR_ON, m.GetColorOn(t, v));
    SetSpinner(dialog, IDC_COLOR_AMOUNT_SPIN, m.GetColorAmount(t, v) * PERCENT);
    SetSwatch(dialog, IDC_COLOR_SWATCH, m.GetColor(t, v), _M("Color"));
    SetCaption(dialog, IDC_COLOR_MAP, m.GetSubTexmap(2));

    SetCheckBox(dialog, IDC_TRANS_ON, m.GetTransOn(t, v));
    SetSpinner(dialog, IDC_TRANS_AMOUNT_SPIN, m.GetTransAmount(t, v) * PERCENT);
    SetSwatch(dialog, IDC_TRANS_SWATCH, m.GetTransparency(t, v), _M("Transparency"));
    SetCaption(dialog, IDC_TRANS_MAP, m.GetSubTexmap(3));

    SetCheckBox(dialog, IDC_PRE_MULTIPLY, m.GetPreMultiply(t, v));
    SetIntSpinner(dialog, IDC_RAYLEVEL_LOW_SPIN, m.GetRayLevelLow(t, v));
    SetIntSpinner(dialog, IDC_RAYLEVEL_HIGH_SPIN, m.GetRayLevelHigh(t, v));
    SetCheckBox(dialog, IDC_RAYLEVEL_INVERT, m.GetRayLevelInvert(t, v));

    FillList(dialog, IDC_OUT_OF_BOUNDS_MODE, _M("Pass Through"), _M("Transparent"),
             m.GetOutOfBoundsMode(0, v));
    --loadingControls;
}

INT_PTR CALLBACK NullMtlDlg::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    NullMtlDlg* dlg = nullptr;
    if (msg == WM_INITDIALOG) {
        dlg = reinterpret_cast<NullMtlDlg*>(lParam);
        if (!dlg) return FALSE;
        dlg->panel = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
    } else {
        // The user data is still null for messages that arrive before WM_INITDIALOG, such as
        // WM_SETFONT, and again after DeleteThis has cleared it. Both get the default handling.
        dlg = reinterpret_cast<NullMtlDlg*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!dlg) return FALSE;
    }
    return dlg->HandleMessage(hwnd, msg, wParam, lParam);
}

// Edits are dropped while the controls load, but a drag's start and end pass regardless, so that
// an open hold is always matched by its button-up.
INT_PTR NullMtlDlg::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: InitDialog(hwnd); return TRUE;
        case WM_COMMAND:
            if (!loadingControls) Command(hwnd, LOWORD(wParam), HIWORD(wParam));
            return FALSE;
        case CC_SPINNER_CHANGE:
            if (!loadingControls) SpinnerChanged(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
            return FALSE;
        case CC_COLOR_CHANGE:
            if (!loadingControls) ColorChanged(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
            return FALSE;
        case CC_COLOR_BUTTONDOWN: ColorDragBegan(); return FALSE;
        case CC_COLOR_BUTTONUP:
            ColorDragEnded(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam) != 0);
            return FALSE;
        default: return FALSE;
    }
}

void NullMtlDlg::InitDialog(HWND hwnd) {
    // Limits are in the units shown. For amounts that is percent: 0 to 100 here is 0 to 1 in the
    // block, and the bump's -90000000 to 900000 is -900000 to 9000. They should stay in step with
    // the table in null_mtl_params.cpp.
    SetupFloat(hwnd, IDC_SUBMTL_AMOUNT_SPIN, IDC_SUBMTL_AMOUNT_EDIT, 0.0f, 100.0f);
    AttachDropManager(hwnd, IDC_SUBMTL_BUTTON, &mtlDropManager);
    SetupFloat(hwnd, IDC_WIRE_SIZE_SPIN, IDC_WIRE_SIZE_EDIT, 0.0f, 900000.0f);
    SetupFloat(hwnd, IDC_IOR_SPIN, IDC_IOR_EDIT, 0.0f, 900000.0f);
    SetupFloat(hwnd, IDC_BUMP_AMOUNT_SPIN, IDC_BUMP_AMOUNT_EDIT, -90000000.0f, 900000.0f);
    AttachDropManager(hwnd, IDC_BUMP_MAP, &texDropManager);
    SetupFloat(hwnd, IDC_DISP_AMOUNT_SPIN, IDC_DISP_AMOUNT_EDIT, -90000000.0f, 900000.0f);
    AttachDropManager(hwnd, IDC_DISP_MAP, &texDropManager);
    SetupFloat(hwnd, IDC_COLOR_AMOUNT_SPIN, IDC_COLOR_AMOUNT_EDIT, 0.0f, 100.0f);
    AttachDropManager(hwnd, IDC_COLOR_MAP, &texDropManager);
    SetupFloat(hwnd, IDC_TRANS_AMOUNT_SPIN, IDC_TRANS_AMOUNT_EDIT, 0.0f, 100.0f);
    AttachDropManager(hwnd, IDC_TRANS_MAP, &texDropManager);
    ReleaseISpinner(
        SetupIntSpinner(hwnd, IDC_RAYLEVEL_LOW_SPIN, IDC_RAYLEVEL_LOW_EDIT, -90000000, 900000, 0));
    ReleaseISpinner(
        SetupIntSpinner(hwnd, IDC_RAYLEVEL_HIGH_SPIN, IDC_RAYLEVEL_HIGH_EDIT, -900000, 900000, 0));
    // Last, since the setup above leaves the spinners at 0.
    LoadControls(hwnd);
}

void NullMtlDlg::Command(HWND hwnd, int id, int code) {
    if (!material) return;
    NullMtl& m = *material;
    const TimeValue t = currentTime;
    // Means something only for the check boxes; the list and button cases ignore it.
    const int state = GetCheckBox(hwnd, id);
    Interval v = FOREVER;
    switch (id) {
        case IDC_SUBMTL_ON: m.SetSubMtlOn(state, t); break;
        case IDC_FACE_MAP: m.SetFaceMap(state, t); break;
        case IDC_FACETED: m.SetFaceted(state, t); break;
        case IDC_SUPER_SAMPLE: m.SetSuperSample(state, t); break;
        case IDC_RT_SHADOWS: m.SetRTShadows(state, t); break;
        case IDC_WIRE: m.SetWire(state, t); break;
        case IDC_IOR_ON: m.SetIOROn(state, t); break;
        case IDC_BUMP_ON: m.SetBumpOn(state, t); break;
        case IDC_DISP_ON: m.SetDisplacementOn(state, t); break;
        case IDC_COLOR_ON: m.SetColorOn(state, t); break;
        case IDC_TRANS_ON: m.SetTransOn(state, t); break;
        case IDC_PRE_MULTIPLY: m.SetPreMultiply(state, t); break;
        case IDC_RAYLEVEL_INVERT: m.SetRayLevelInvert(state, t); break;
        case IDC_TWO_SIDED: {
            int twoSided = state;
            // State 2, the box's third state, follows the sub-material and is accepted only if
            // that is two-sided. Otherwise a click that moves the box from 1 to 2 goes on to 0, in
            // the control as well as in the material.
            if (twoSided == 2 && !m.SubMtlIsTwoSided()) {
                SetCheckBox(hwnd, IDC_TWO_SIDED, 0);
                twoSided = 0;
            }
            m.SetTwoSided(twoSided, t);
            break;
        }
        case IDC_WIRE_UNITS: {
            if (code != CBN_SELCHANGE) break;
            // With nothing selected CB_GETCURSEL gives -1, which becomes 0, Units. An unchanged
            // choice is not written, which spares a needless change and reload.
            const int value = SendDlgItemMessageW(hwnd, id, CB_GETCURSEL, 0, 0) == 1 ? 1 : 0;
            if (value != m.GetWireUnits(0, v)) m.SetWireUnits(value, 0);
            break;
        }
        case IDC_OUT_OF_BOUNDS_MODE: {
            if (code != CBN_SELCHANGE) break;
            // Here the -1 of an empty selection counts as 1, Transparent, unlike the wire units
            // above.
            const int value = SendDlgItemMessageW(hwnd, id, CB_GETCURSEL, 0, 0) != 0 ? 1 : 0;
            if (value != m.GetOutOfBoundsMode(0, v)) m.SetOutOfBoundsMode(value, 0);
            break;
        }
        case IDC_SUBMTL_BUTTON:
            // Posted, not sent, so the editor acts only after this handler has returned; it may
            // then replace or delete the panel without pulling it from under running code.
            PostMessageW(editorWindow, WM_SUB_MTL_BUTTON, 0, reinterpret_cast<LPARAM>(material));
            break;
        case IDC_BUMP_MAP:
        case IDC_DISP_MAP:
        case IDC_COLOR_MAP:
        case IDC_TRANS_MAP:
            // The position of the button in MAP_BUTTONS travels as the sub-map index: the colour
            // map's button posts 2.
            for (WPARAM i = 0; i < 4; ++i)
                if (MAP_BUTTONS[i] == id)
                    PostMessageW(editorWindow, WM_TEXMAP_BUTTON, i,
                                 reinterpret_cast<LPARAM>(material));
            break;
        default: break;
    }
}

void NullMtlDlg::SpinnerChanged(HWND spinner, int id) {
    if (!material) return;
    // The window from the message is preferred, with a lookup by ID when it is null.
    ISpinnerControl* s = GetISpinner(spinner ? spinner : GetDlgItem(panel, id));
    if (!s) return;
    NullMtl& m = *material;
    const TimeValue t = currentTime;
    // Each write can make the panel reload, which sets this same spinner again; loadingControls
    // stops that from coming back as another edit. Cases must break, not return, to reach the
    // release below.
    switch (id) {
        case IDC_SUBMTL_AMOUNT_SPIN: m.SetSubMtlAmount(s->GetFVal() * FROM_PERCENT, t); break;
        case IDC_BUMP_AMOUNT_SPIN: m.SetBumpAmount(s->GetFVal() * FROM_PERCENT, t); break;
        case IDC_DISP_AMOUNT_SPIN: m.SetDisplacementAmount(s->GetFVal() * FROM_PERCENT, t); break;
        case IDC_COLOR_AMOUNT_SPIN: m.SetColorAmount(s->GetFVal() * FROM_PERCENT, t); break;
        case IDC_TRANS_AMOUNT_SPIN: m.SetTransAmount(s->GetFVal() * FROM_PERCENT, t); break;
        case IDC_WIRE_SIZE_SPIN: m.SetWireSize(s->GetFVal(), t); break;
        case IDC_IOR_SPIN: m.SetIOR(s->GetFVal(), t); break;
        case IDC_RAYLEVEL_LOW_SPIN: m.SetRayLevelLow(s->GetIVal(), t); break;
        case IDC_RAYLEVEL_HIGH_SPIN: m.SetRayLevelHigh(s->GetIVal(), t); break;
        default: break;
    }
    ReleaseISpinner(s);
}

// A drag's changes are held only so that a cancelled drag can put the colour back exactly
// (keys included); the hold is never accepted, so the panel still makes no undo entry.
void NullMtlDlg::ColorDragBegan() {
    // A second button-down during a drag is ignored, which keeps one Begin to one Cancel. Without
    // a material nothing is held, and the button-up then does nothing.
    if (!material || colorDragHeld) return;
    theHold.Begin();
    colorDragHeld = true;
}

// A drag cut short by the panel going away or changing material counts as cancelled.
void NullMtlDlg::CancelColorDrag() {
    if (!colorDragHeld) return;
    // Cleared before Cancel, because restoring the parameter can reload the panel, and a call that
    // came back here must not cancel the hold twice.
    colorDragHeld = false;
    theHold.Cancel();
}

void NullMtlDlg::ColorDragEnded(HWND swatch, int id, bool accepted) {
    if (!colorDragHeld) return;
    // Read first: putting the parameter back reloads the swatch from it.
    Color picked;
    const bool read = accepted && ReadSwatch(swatch, id, picked);
    // Takes back every step of the drag, whether accepted or not. For a drag from red through
    // orange to yellow, red is restored and then, if accepted, yellow is written once outside the
    // hold; a cancelled drag stays at red.
    CancelColorDrag();
    if (!material) return;
    if (read) WriteColor(id, picked);  // the picked colour, written once as a click would
    material->BroadcastChange();
}

// During a drag this runs inside the open hold, so its writes can be taken back; a change without
// a drag is written for good.
void NullMtlDlg::ColorChanged(HWND swatch, int id) {
    if (!material) return;
    if (Color c; ReadSwatch(swatch, id, c)) WriteColor(id, c);
    material->BroadcastChange();
}

// On false the caller's colour is left untouched. The ID test also protects WriteColor, which
// treats every ID but the transparency swatch as the colour.
bool NullMtlDlg::ReadSwatch(HWND swatch, int id, Color& color) const {
    if (id != IDC_TRANS_SWATCH && id != IDC_COLOR_SWATCH) return false;
    IColorSwatch* s = GetIColorSwatch(swatch ? swatch : GetDlgItem(panel, id));
    if (!s) return false;
    color = Color(s->GetColor());
    ReleaseIColorSwatch(s);
    return true;
}

// Needs a material; both callers test for one first.
void NullMtlDlg::WriteColor(int id, const Color& color) {
    if (id == IDC_TRANS_SWATCH)
        material->SetTransparency(color, currentTime);
    else
        material->SetColor(color, currentTime);
}

// The Grainfield texmap's editor panel: dialog 1042 between the host's two stage rollups.
#include "noise_dlg.h"

#include <drox/plugin_module.h>
#include <drox/resource_string.h>
#include <droxlib/about_panel.h>
#include <sdk/hold.h>
#include <sdk/imtledit.h>

#include <new>

#include "noise.h"
#include "noise_class_desc.h"
#include "resource.h"

namespace {

// A string that cannot be found becomes an empty MSTR, so callers can pass data() on without a
// null check.
MSTR ResourceText(int id) {
    const MCHAR* s = GetResourceString(id);
    return MSTR(s ? s : _M(""));
}

// Scene files can hold NaN and huge colours; an unlimited product would make the
// conversion undefined and wrap 1.01 to a dark byte.
int SwatchByte(float c) {
    // Written as a negated comparison so that NaN, which fails every ordering test, lands here too
    // and gives 0.
    if (!(c > 0.0f)) return 0;
    if (c > 1.0f) c = 1.0f;
    // The added half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to
    // 255.
    return static_cast<int>(c * 255.0f + 0.5f) & 0xFF;
}

}  // namespace

// Red sits in the lowest byte, as COLORREF wants: the colour (1, 0.5, 0) becomes 255 | 128 << 8 =
// 0x0080FF.
COLORREF NoiseSwatchWord(const Color& c) {
    return static_cast<COLORREF>(SwatchByte(c.r) | (SwatchByte(c.g) << 8) |
                                 (SwatchByte(c.b) << 16));
}

// The texmap's operations on its open panel.
ParamDlg* Noise::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    auto* dlg = new (std::nothrow) NoiseDlg(hwMtlEdit, imp, this);
    if (!dlg) return nullptr;
    // The first load runs before paramDlg points at the new panel, so the two methods below cannot
    // reach it while it is still loading.
    dlg->RefreshControls(TRUE);
    paramDlg = dlg;
    return dlg;
}

// A change made by the panel's own handler is skipped: the control being edited already shows the
// new value. Handlers that alter other controls must therefore refresh those themselves.
void Noise::InvalidateOpenPanel() {
    if (paramDlg && !paramDlg->InHandler()) paramDlg->InvalidatePanel();
}

void Noise::UpdateOpenPanelMapButtons() {
    if (paramDlg) paramDlg->UpdateMapButtonLabels();
}

// The order of the calls sets the order of the rollups. The texmap must not be null, since its
// coordinate and output stages are asked for their panels here. The dialog starts with
// controlsValid at 0, so its first paint reloads the controls.
NoiseDlg::NoiseDlg(HWND editor, IMtlParams* imp, Noise* noise)
    : editorWindow(editor), params(imp), texmap(noise) {
    coordinatesPanel = texmap->GetXYZGen()->CreateParamDlg(editorWindow, params);
    controlsValid = 0;
    // While this is set, HandleMessage drops WM_COMMAND, so controls that notify during
    // construction cannot change the texmap.
    creating = 1;
    const MSTR title = ResourceText(IDS_NOISE_PARAMETERS);
    panel = params->AddRollupPage(hInstance, MAKEINTRESOURCEW(IDD_NOISE), DialogProc, title.data(),
                                  reinterpret_cast<LPARAM>(this), 0, ROLLUP_CAT_STANDARD);
    creating = 0;
    outputPanel = texmap->GetTexOut()->CreateParamDlg(editorWindow, params);
    AddAboutPanel(params, GetNoiseDesc());
    currentTime = params->GetTime();
    dropManager.Init(this);
}

NoiseDlg::~NoiseDlg() {
    // The texmap's pointer is cleared only if it still names this panel; a newer panel may have
    // taken its place.
    if (texmap && texmap->paramDlg == this) texmap->paramDlg = nullptr;
    ReleaseISpinner(sizeSpinner);
    ReleaseISpinner(phaseSpinner);
    ReleaseISpinner(levelsSpinner);
    ReleaseIColorSwatch(swatches[0]);
    ReleaseIColorSwatch(swatches[1]);
    ReleaseISpinner(lowSpinner);
    ReleaseISpinner(highSpinner);
    // Messages that reach the window after this find a null pointer in DialogProc and are
    // declined, instead of being sent to a destroyed object.
    if (panel) SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
    if (coordinatesPanel) coordinatesPanel->DeleteThis();
    if (outputPanel) outputPanel->DeleteThis();
    panel = nullptr;
}

Class_ID NoiseDlg::ClassID() { return NOISE_CLASS_ID; }

ReferenceTarget* NoiseDlg::GetThing() { return texmap; }

// Moves the open panel to another texmap without rebuilding the rollups: the old texmap forgets
// the panel, the stage panels are retargeted, and the controls are reloaded. The cast is
// unchecked, so m must be a Noise or null.
void NoiseDlg::SetThing(ReferenceTarget* m) {
    if (texmap && texmap->paramDlg == this) texmap->paramDlg = nullptr;
    texmap = static_cast<Noise*>(m);
    if (texmap) {
        if (coordinatesPanel) coordinatesPanel->SetThing(texmap->GetXYZGen());
        if (outputPanel) outputPanel->SetThing(texmap->GetTexOut());
        texmap->paramDlg = this;
    }
    RefreshControls(TRUE);
}

void NoiseDlg::SetTime(TimeValue t) {
    if (t == currentTime) return;
    if (coordinatesPanel) coordinatesPanel->SetTime(t);
    if (outputPanel) outputPanel->SetTime(t);
    // Must be set before RefreshControls, which evaluates the texmap at currentTime.
    currentTime = t;
    if (texmap) {
        Interval valid;
        texmap->Update(t, valid);
    }
    RefreshControls(FALSE);
    if (panel) InvalidateRect(panel, nullptr, FALSE);
}

void NoiseDlg::ReloadDialog() {
    if (!texmap) return;
    Interval valid;
    texmap->Update(currentTime, valid);
    RefreshControls(FALSE);
}

// Requires an object made with new, as CreateParamDlg does; nothing may use the panel afterwards.
void NoiseDlg::DeleteThis() { delete this; }

void NoiseDlg::ActivateDlg(BOOL onOff) {
    if (swatches[0]) swatches[0]->Activate(onOff);
    if (swatches[1]) swatches[1]->Activate(onOff);
}

int NoiseDlg::FindSubTexFromHWND(HWND hwnd) {
    // GetDlgItem returns null for a control that does not exist, so a null hwnd could otherwise
    // match a missing button.
    if (!panel || !hwnd) return -1;
    if (hwnd == GetDlgItem(panel, IDC_MAP1)) return 0;
    if (hwnd == GetDlgItem(panel, IDC_MAP2)) return 1;
    return -1;
}

// Update brings the texmap's cached values to currentTime first; the controls then read those
// caches.
void NoiseDlg::RefreshControls(BOOL) {
    if (!texmap) return;
    // A count rather than a flag, so a nested load could not let notifications through before the
    // outer one ends. Every path after this line must reach the matching decrement, or the panel
    // would ignore edits from then on.
    ++loadingControls;
    Interval valid;
    texmap->Update(currentTime, valid);
    if (sizeSpinner) sizeSpinner->SetValue(texmap->CachedSize(), FALSE);
    if (phaseSpinner) phaseSpinner->SetValue(texmap->phase, FALSE);
    if (levelsSpinner) levelsSpinner->SetValue(texmap->levels, FALSE);
    for (int i = 0; i < 2; ++i)
        if (swatches[i]) swatches[i]->SetColor(NoiseSwatchWord(texmap->col[i]), FALSE);
    if (panel) {
        CheckDlgButton(panel, IDC_NOISE_REGULAR,
                       texmap->noiseType == NOISE_REGULAR ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(panel, IDC_NOISE_FRACTAL,
                       texmap->noiseType == NOISE_FRACTAL ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(panel, IDC_NOISE_TURBULENCE,
                       texmap->noiseType == NOISE_TURBULENCE ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(panel, IDC_LOCK_TO_WORLD, texmap->lockToWorld ? BST_CHECKED : BST_UNCHECKED);
    }
    if (lowSpinner) lowSpinner->SetValue(texmap->lowThresh, FALSE);
    if (highSpinner) highSpinner->SetValue(texmap->highThresh, FALSE);
    UpdateMapButtonLabels();
    // The Regular kind evaluates a single noise4 call and never reads Levels, so its spinner is
    // live only for the other kinds.
    if (levelsSpinner) {
        if (texmap->noiseType != NOISE_REGULAR)
            levelsSpinner->Enable(TRUE);
        else
            levelsSpinner->Disable();
    }
    --loadingControls;
}

void NoiseDlg::UpdateMapButtonLabels() {
    if (!texmap || !panel) return;
    for (int i = 0; i < 2; ++i) {
        Texmap* sub = texmap->GetSubTexmap(i);
        const MSTR label = sub ? sub->GetFullName(false) : ResourceText(IDS_NONE);
        // Relies on the two map buttons having consecutive ids. Each button interface obtained
        // here is released again within the same pass.
        if (ICustButton* button = GetICustButton(GetDlgItem(panel, IDC_MAP1 + i))) {
            button->SetText(label.data());
            ReleaseICustButton(button);
        }
    }
}

void NoiseDlg::InvalidatePanel() {
    controlsValid = 0;
    if (panel) InvalidateRect(panel, nullptr, FALSE);
}

INT_PTR CALLBACK NoiseDlg::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    NoiseDlg* dlg = nullptr;
    if (msg == WM_INITDIALOG) {
        dlg = reinterpret_cast<NoiseDlg*>(lParam);
        if (!dlg) return FALSE;
        // Stored now because the handler runs before AddRollupPage has returned the window to the
        // constructor.
        dlg->panel = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
    } else {
        // Messages sent before WM_INITDIALOG find no pointer yet and are left to the default
        // handling.
        dlg = reinterpret_cast<NoiseDlg*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!dlg) return FALSE;
    }
    // Lets InvalidateOpenPanel tell the panel's own edits from changes made elsewhere.
    dlg->inHandler = 1;
    const INT_PTR result = dlg->HandleMessage(hwnd, msg, wParam, lParam);
    dlg->inHandler = 0;
    return result;
}

INT_PTR NoiseDlg::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: InitDialog(hwnd); return TRUE;
        case WM_PAINT:
            if (!controlsValid) {
                // Marked valid before the reload, so that an InvalidatePanel call made during it
                // is kept and leads to another reload. Returning FALSE leaves the actual painting
                // to the dialog manager.
                controlsValid = 1;
                ReloadDialog();
            }
            return FALSE;
        case WM_COMMAND:
            if (!creating && !loadingControls) Command(LOWORD(wParam));
            return FALSE;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: params->RollupMouseMessage(hwnd, msg, wParam, lParam); return FALSE;
        case CC_SPINNER_CHANGE:
            if (loadingControls) return FALSE;
            // A drag has already opened the hold on button down, so all its changes form one undo
            // step; a change that arrives without a button press opens the hold here.
            if (!theHold.Holding()) theHold.Begin();
            SpinnerChanged(LOWORD(wParam));
            return FALSE;
        case CC_SPINNER_BUTTONDOWN:
        case CC_COLOR_BUTTONDOWN: theHold.Begin(); return FALSE;
        case CC_SPINNER_BUTTONUP:
        case WM_CUSTEDIT_ENTER:
            // The high word is zero when a drag was cancelled; Enter in the edit field always
            // counts as accepted.
            SpinnerReleased(HIWORD(wParam) != 0 || msg == WM_CUSTEDIT_ENTER);
            return FALSE;
        case CC_COLOR_CHANGE:
            if (!loadingControls) ColorChanged(LOWORD(wParam), HIWORD(wParam) != 0);
            return FALSE;
        case CC_COLOR_BUTTONUP:
            if (HIWORD(wParam) != 0)
                AcceptParamChange();
            else
                theHold.Cancel();
            return FALSE;
        default: return FALSE;
    }
}

// Runs inside the constructor's AddRollupPage call, when texmap is already set. The spinners'
// starting values are placeholders, replaced when CreateParamDlg calls RefreshControls.
void NoiseDlg::InitDialog(HWND hwnd) {
    CheckDlgButton(hwnd, IDC_LOCK_TO_WORLD, texmap->lockToWorld ? BST_CHECKED : BST_UNCHECKED);
    sizeSpinner = SetupFloatSpinner(hwnd, IDC_SIZE_SPIN, IDC_SIZE_EDIT, 0.001f, 1.0e8f, 1.0f, 0.1f);
    phaseSpinner =
        SetupFloatSpinner(hwnd, IDC_PHASE_SPIN, IDC_PHASE_EDIT, -1.0e8f, 1.0e8f, 0.0f, 0.1f);
    levelsSpinner =
        SetupFloatSpinner(hwnd, IDC_LEVELS_SPIN, IDC_LEVELS_EDIT, 1.0f, 100.0f, 3.0f, 0.1f);
    for (int i = 0; i < 2; ++i) {
        const MSTR slotName = texmap->GetSubTexmapSlotName(i, false);
        swatches[i] = GetIColorSwatch(GetDlgItem(hwnd, IDC_COLOR1_SWATCH + i),
                                      NoiseSwatchWord(texmap->col[i]), slotName.data());
    }
    lowSpinner = SetupFloatSpinner(hwnd, IDC_LOW_SPIN, IDC_LOW_EDIT, 0.0f, 1.0f, 0.0f, 0.005f);
    highSpinner = SetupFloatSpinner(hwnd, IDC_HIGH_SPIN, IDC_HIGH_EDIT, 0.0f, 1.0f, 0.0f, 0.005f);
    for (int id : {IDC_MAP1, IDC_MAP2}) {
        if (ICustButton* button = GetICustButton(GetDlgItem(hwnd, id))) {
            button->SetDADMgr(&dropManager);
            ReleaseICustButton(button);
        }
    }
}

void NoiseDlg::SetTypeFromRadio(int type) {
    texmap->noiseType = type;
    params->MtlChanged();
    texmap->BroadcastChange();
    // Done by hand because InvalidateOpenPanel does nothing while the panel's handler runs.
    if (levelsSpinner) {
        if (type != NOISE_REGULAR)
            levelsSpinner->Enable(TRUE);
        else
            levelsSpinner->Disable();
    }
}

void NoiseDlg::Command(int id) {
    if (!texmap) return;
    switch (id) {
        case IDC_NOISE_REGULAR: SetTypeFromRadio(NOISE_REGULAR); break;
        case IDC_NOISE_FRACTAL: SetTypeFromRadio(NOISE_FRACTAL); break;
        case IDC_NOISE_TURBULENCE: SetTypeFromRadio(NOISE_TURBULENCE); break;
        case IDC_LOCK_TO_WORLD:
            texmap->lockToWorld = IsDlgButtonChecked(panel, IDC_LOCK_TO_WORLD) == BST_CHECKED;
            params->MtlChanged();
            texmap->BroadcastChange();
            break;
        case IDC_SWAP:
            texmap->SwapColors();
            // Swapping changes both swatches and both map labels, which this handler has to reload
            // itself.
            for (int i = 0; i < 2; ++i)
                if (swatches[i]) swatches[i]->SetColor(NoiseSwatchWord(texmap->col[i]), FALSE);
            UpdateMapButtonLabels();
            params->MtlChanged();
            texmap->BroadcastChange();
            break;
        case IDC_MAP1:
        case IDC_MAP2:
            // Posted, not sent, so the editor acts after this handler has returned. The first
            // parameter is the map's index: 0 for IDC_MAP1, 1 for IDC_MAP2.
            PostMessageW(editorWindow, WM_TEXMAP_BUTTON, static_cast<WPARAM>(id - IDC_MAP1),
                         reinterpret_cast<LPARAM>(texmap));
            break;
        default: break;
    }
}

// Writes the moved spinner's value into the texmap inside the hold that HandleMessage has made
// sure is open; SpinnerReleased later accepts or cancels it.
void NoiseDlg::SpinnerChanged(int id) {
    if (!texmap) return;
    switch (id) {
        case IDC_SIZE_SPIN:
            if (sizeSpinner) texmap->SetSize(sizeSpinner->GetFVal(), currentTime);
            break;
        case IDC_PHASE_SPIN:
            if (phaseSpinner) texmap->SetPhase(phaseSpinner->GetFVal(), currentTime);
            break;
        case IDC_LEVELS_SPIN:
            if (levelsSpinner) texmap->SetLevels(levelsSpinner->GetFVal(), currentTime);
            break;
        case IDC_LOW_SPIN:
            if (lowSpinner)
                texmap->GetParamBlock()->SetValue(NOISE_PB_LOW_THRESHOLD, params->GetTime(),
                                                  lowSpinner->GetFVal());
            break;
        case IDC_HIGH_SPIN:
            if (highSpinner)
                texmap->GetParamBlock()->SetValue(NOISE_PB_HIGH_THRESHOLD, params->GetTime(),
                                                  highSpinner->GetFVal());
            break;
        default: break;
    }
}

void NoiseDlg::SpinnerReleased(bool accepted) {
    if (accepted)
        AcceptParamChange();
    else
        theHold.Cancel();
    // Sent after a cancel as well, because cancelling puts the earlier value back and dependents
    // have to see that too.
    if (texmap) texmap->BroadcastChange();
    params->MtlChanged();
}

void NoiseDlg::ColorChanged(int id, bool final) {
    if (!texmap) return;
    const int i = id == IDC_COLOR1_SWATCH ? 0 : 1;
    if (!swatches[i]) return;
    // A final change opens and accepts a hold of its own and then notifies dependents; interim
    // changes only set the colour.
    if (final) theHold.Begin();
    texmap->SetColor(i, Color(swatches[i]->GetColor()), currentTime);
    if (final) {
        AcceptParamChange();
        texmap->BroadcastChange();
    }
}

void NoiseDlg::AcceptParamChange() {
    const MSTR name = ResourceText(IDS_PARAM_CHANGE);
    // Closes the open hold as one named undo step; name is a local, so its text stays alive
    // through the call.
    theHold.Accept(name.data());
}

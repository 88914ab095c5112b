#include "hostapp/material_editor.h"

#include "rollup_host.h"

namespace {

const MCHAR* const kEditorClass = _M("HostMtlEditor");

void RegisterEditorClass(WNDPROC proc) {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
#ifdef _WIN32
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
#endif
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = static_cast<int>(sizeof(void*));
    wc.lpszClassName = kEditorClass;
    RegisterClassW(&wc);
}

}  // namespace

MaterialEditor::MaterialEditor() {
    RegisterEditorClass(WindowProc);
    // Right of the main window, so that drags between the two find their targets.
    window_ = CreateWindowExW(0, kEditorClass, _M("Material Editor"), WS_POPUP | WS_VISIBLE, 694, 0,
                              330, 760, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window_, 0, reinterpret_cast<LONG_PTR>(this));
    rollups_ = std::make_unique<RollupHost>(window_);
}

MaterialEditor::~MaterialEditor() {
    Close();
    rollups_.reset();
    SetWindowLongPtrW(window_, 0, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK MaterialEditor::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MaterialEditor*>(GetWindowLongPtrW(hwnd, 0));
    if (self && (msg == WM_SUB_MTL_BUTTON || msg == WM_TEXMAP_BUTTON)) {
        const ButtonMessage m{msg, wParam, lParam};
        self->buttons_.push_back(m);
        if (self->handler_) self->handler_(m);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

ParamDlg* MaterialEditor::Show(MtlBase* thing) {
    if (thing == nullptr) {
        Close();
        return nullptr;
    }
    if (panel_ && panel_->ClassID() == thing->ClassID()) {
        panel_->SetThing(thing);
        thing_ = thing;
        return panel_;
    }
    Close();
    thing_ = thing;
    panel_ = thing->CreateParamDlg(window_, this);
    if (!panel_) {
        thing_ = nullptr;
        rollups_->Clear();
    }
    return panel_;
}

void MaterialEditor::Close() {
    ParamDlg* panel = panel_;
    panel_ = nullptr;
    thing_ = nullptr;
    // The panel goes first; its windows follow and find no panel behind them.
    if (panel) panel->DeleteThis();
    if (rollups_) rollups_->Clear();
}

void MaterialEditor::SetTime(TimeValue t) {
    time_ = t;
    if (panel_) panel_->SetTime(t);
}

int MaterialEditor::RollupCount() const { return rollups_->Count(); }
HWND MaterialEditor::RollupDialog(int i) const { return rollups_->Dialog(i); }
MSTR MaterialEditor::RollupTitle(int i) const { return rollups_->Title(i); }
int MaterialEditor::RollupCategory(int i) const { return rollups_->Category(i); }
DWORD MaterialEditor::RollupFlags(int i) const { return rollups_->Flags(i); }

HWND MaterialEditor::AddRollupPage(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc,
                                   const MCHAR* title, LPARAM param, DWORD flags, int category) {
    return rollups_->Add(hInst, dlgTemplate, nullptr, dlgProc, title, param, flags, category);
}

HWND MaterialEditor::AddRollupPage(HINSTANCE hInst, DLGTEMPLATE* dlgTemplate, DLGPROC dlgProc,
                                   const MCHAR* title, LPARAM param, DWORD flags, int category) {
    return rollups_->Add(hInst, nullptr, dlgTemplate, dlgProc, title, param, flags, category);
}

void MaterialEditor::DeleteRollupPage(HWND hRollup) { rollups_->Delete(hRollup); }

void MaterialEditor::RollupMouseMessage(HWND, UINT, WPARAM, LPARAM) { ++mouseMessages_; }

#include "hostapp/ui/material_editor.h"

#include "rollup_host.h"

namespace {

const MCHAR* const kEditorClass = _M("HostMtlEditor");

}  // namespace

MaterialEditor::MaterialEditor() {
    RegisterHostWindowClass(kEditorClass, WindowProc, static_cast<int>(sizeof(void*)));
    // Right of the main window, so that drags between the two find their targets.
    window_ = CreateWindowExW(0, kEditorClass, _M("Material Editor"), WS_POPUP | WS_VISIBLE, 694, 0,
                              330, 760, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window_, 0, reinterpret_cast<LONG_PTR>(this));
    StackRollupsIn(window_);
}

MaterialEditor::~MaterialEditor() {
    Close();
    DropRollups();
    SetWindowLongPtrW(window_, 0, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK MaterialEditor::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MaterialEditor*>(GetWindowLongPtrW(hwnd, 0));
    if (self && (msg == WM_SUB_MTL_BUTTON || msg == WM_TEXMAP_BUTTON)) {
        self->buttons_.push_back(ButtonMessage{msg, wParam, lParam});
        return 0;
    }
    if (RollupContainerMessage(hwnd, msg, wParam, lParam)) return 0;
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
        ClearRollups();
    }
    return panel_;
}

void MaterialEditor::Close() {
    // An edit pending in the panel is applied while the panel can still take it.
    if (HWND focus = GetFocus(); focus && IsChild(window_, focus)) SetFocus(window_);
    ParamDlg* panel = panel_;
    panel_ = nullptr;
    thing_ = nullptr;
    // The panel goes first; its windows follow and find no panel behind them.
    if (panel) panel->DeleteThis();
    ClearRollups();
}

void MaterialEditor::SetTime(TimeValue t) {
    time_ = t;
    if (panel_) panel_->SetTime(t);
}

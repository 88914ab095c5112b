#include "hostapp/utilities_panel.h"

#include "rollup_host.h"

namespace {

const MCHAR* const kMainClass = _M("HostMainWindow");

// The host's interface while one runs; the design names this one global.
Interface*& CoreInterface() {
    static Interface* core = nullptr;
    return core;
}

void RegisterMainClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
#ifdef _WIN32
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
#endif
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kMainClass;
    RegisterClassW(&wc);
}

}  // namespace

Interface* GetCOREInterface() { return CoreInterface(); }

UtilitiesPanel::UtilitiesPanel() {
    RegisterMainClass();
    // The command panel stands left of the main window, so floaters centred on the main
    // window never cover its rollups.
    mainWindow_ = CreateWindowExW(0, kMainClass, _M("Host"), WS_POPUP | WS_VISIBLE, 260, 0, 430,
                                  500, nullptr, nullptr, nullptr, nullptr);
    commandPanel_ = CreateWindowExW(0, kMainClass, _M("Utilities"), WS_POPUP | WS_VISIBLE, 0, 0,
                                    256, 760, mainWindow_, nullptr, nullptr, nullptr);
    rollups_ = std::make_unique<RollupHost>(commandPanel_);
    previousCore_ = CoreInterface();
    CoreInterface() = this;
}

UtilitiesPanel::~UtilitiesPanel() {
    CloseUtility();
    rollups_.reset();
    DestroyWindow(mainWindow_);
    if (CoreInterface() == this) CoreInterface() = previousCore_;
}

void UtilitiesPanel::OpenUtility(UtilityObj* utility) {
    CloseUtility();
    open_ = utility;
    if (open_) open_->BeginEditParams(this, this);
}

void UtilitiesPanel::CloseUtility() {
    UtilityObj* u = open_;
    open_ = nullptr;
    if (u) u->EndEditParams(this, this);
}

void UtilitiesPanel::SetTime(TimeValue t, BOOL) { time_ = t; }

int UtilitiesPanel::RollupCount() const { return rollups_->Count(); }
HWND UtilitiesPanel::RollupDialog(int i) const { return rollups_->Dialog(i); }
MSTR UtilitiesPanel::RollupTitle(int i) const { return rollups_->Title(i); }

HWND UtilitiesPanel::AddRollupPage(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc,
                                   const MCHAR* title, LPARAM param, DWORD flags, int category) {
    return rollups_->Add(hInst, dlgTemplate, nullptr, dlgProc, title, param, flags, category);
}

HWND UtilitiesPanel::AddRollupPage(HINSTANCE hInst, DLGTEMPLATE* dlgTemplate, DLGPROC dlgProc,
                                   const MCHAR* title, LPARAM param, DWORD flags, int category) {
    return rollups_->Add(hInst, nullptr, dlgTemplate, dlgProc, title, param, flags, category);
}

void UtilitiesPanel::DeleteRollupPage(HWND hRollup) { rollups_->Delete(hRollup); }

void UtilitiesPanel::RollupMouseMessage(HWND, UINT, WPARAM, LPARAM) { ++mouseMessages_; }

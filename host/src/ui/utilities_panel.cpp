#include "hostapp/ui/utilities_panel.h"

#include "rollup_host.h"

namespace {

const MCHAR* const kMainClass = _M("HostMainWindow");

// The host's interface while one runs; the design names this one global.
Interface*& CoreInterface() {
    static Interface* core = nullptr;
    return core;
}

// The host's windows; the command panel scrolls its stack of pages.
LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (RollupContainerMessage(hwnd, msg, wParam, lParam)) return 0;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

Interface* GetCOREInterface() { return CoreInterface(); }

UtilitiesPanel::UtilitiesPanel() {
    RegisterHostWindowClass(kMainClass, MainWindowProc);
    // The command panel stands left of the main window, so floaters centred on the main
    // window never cover its rollups.
    mainWindow_ = CreateWindowExW(0, kMainClass, _M("Host"), WS_POPUP | WS_VISIBLE, 260, 0, 430,
                                  500, nullptr, nullptr, nullptr, nullptr);
    commandPanel_ = CreateWindowExW(0, kMainClass, _M("Utilities"), WS_POPUP | WS_VISIBLE, 0, 0,
                                    256, 760, mainWindow_, nullptr, nullptr, nullptr);
    StackRollupsIn(commandPanel_);
    previousCore_ = CoreInterface();
    CoreInterface() = this;
}

UtilitiesPanel::~UtilitiesPanel() {
    CloseUtility();
    DropRollups();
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

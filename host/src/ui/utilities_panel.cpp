#include "hostapp/ui/utilities_panel.h"

#include "list_button.h"
#include "rollup_host.h"

#include <algorithm>

namespace {

const MCHAR* const kMainClass = _M("HostMainWindow");
const MCHAR* const kListClass = _M("HostUtilityList");
constexpr int kFirstListButton = 1000;
constexpr UINT kOpenListed = WM_APP + 1;  // wParam: the index in the list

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

// Null when no panel has been made.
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
    EndUtility();
    DropRollups();
    DestroyWindow(mainWindow_);
    if (CoreInterface() == this) CoreInterface() = previousCore_;
}

void UtilitiesPanel::OpenUtility(UtilityObj* utility) {
    EndUtility();
    if (list_) ShowWindow(list_, SW_HIDE);
    open_ = utility;
    if (!open_) return;
    open_->BeginEditParams(this, this);
    const bool known = std::any_of(known_.begin(), known_.end(),
                                   [utility](const Known& k) { return k.utility == utility; });
    if (!known)
        known_.push_back(Known{utility, RollupCount() > 0 ? RollupTitle(0) : MSTR(_M("Utility"))});
}

void UtilitiesPanel::CloseUtility() {
    EndUtility();
    ShowList();
}

void UtilitiesPanel::EndUtility() {
    UtilityObj* u = open_;
    open_ = nullptr;
    if (u) u->EndEditParams(this, this);
}

// A button for each utility opened here, top to bottom.
void UtilitiesPanel::ShowList() {
    if (open_ || known_.empty()) return;
    if (list_) DestroyWindow(list_);
    RegisterHostWindowClass(kListClass, ListProc, static_cast<int>(sizeof(void*)));
    RECT r{0, 0, 0, 0};
    GetClientRect(commandPanel_, &r);
    const int rows = static_cast<int>(known_.size());
    list_ = CreateWindowExW(0, kListClass, _M("Utilities"), WS_CHILD | WS_VISIBLE, 0, 0, r.right,
                            8 + rows * 28, commandPanel_, nullptr, nullptr, nullptr);
    if (!list_) return;
    SetWindowLongPtrW(list_, 0, reinterpret_cast<LONG_PTR>(this));
    for (int i = 0; i < rows; ++i) {
        hostui::CreateListButton(list_, known_[static_cast<std::size_t>(i)].name.data(), i,
                                 r.right - 16, kFirstListButton + i);
    }
}

// A click opens the utility once the click is over, as the list goes with it.
LRESULT CALLBACK UtilitiesPanel::ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<UtilitiesPanel*>(GetWindowLongPtrW(hwnd, 0));
    if (self && msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        PostMessageW(hwnd, kOpenListed, static_cast<WPARAM>(LOWORD(wParam) - kFirstListButton), 0);
        return 0;
    }
    if (self && msg == kOpenListed && wParam < self->known_.size()) {
        self->OpenUtility(self->known_[wParam].utility);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void UtilitiesPanel::SetTime(TimeValue t, BOOL) { time_ = t; }

// The host's main window and Utilities command panel: the core Interface (rollup pages in
// the command panel, the main window, time) and the utility-panel side (IUtil). While
// one exists, GetCOREInterface answers it. OpenUtility closes the open utility first and
// then calls BeginEditParams; CloseUtility calls EndEditParams. The floaters a utility
// opens on the main window are owned by it and go when it goes.
// Threads: user-interface thread only.
#pragma once
#include <memory>

#include <sdk/utilapi.h>

class RollupHost;

class HOST_API UtilitiesPanel : public Interface, public IUtil {
public:
    UtilitiesPanel();
    ~UtilitiesPanel() override;
    UtilitiesPanel(const UtilitiesPanel&) = delete;
    UtilitiesPanel& operator=(const UtilitiesPanel&) = delete;

    void OpenUtility(UtilityObj* utility);
    void CloseUtility() override;
    UtilityObj* OpenedUtility() const { return open_; }
    HWND CommandPanelWindow() const { return commandPanel_; }
    int MouseMessageCount() const { return mouseMessages_; }

    int RollupCount() const;
    HWND RollupDialog(int i) const;
    MSTR RollupTitle(int i) const;

    HWND AddRollupPage(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc,
                       const MCHAR* title, LPARAM param = 0, DWORD flags = 0,
                       int category = ROLLUP_CAT_STANDARD) override;
    HWND AddRollupPage(HINSTANCE hInst, DLGTEMPLATE* dlgTemplate, DLGPROC dlgProc,
                       const MCHAR* title, LPARAM param = 0, DWORD flags = 0,
                       int category = ROLLUP_CAT_STANDARD) override;
    void DeleteRollupPage(HWND hRollup) override;
    void RollupMouseMessage(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) override;
    HWND GetMainHWnd() override { return mainWindow_; }
    TimeValue GetTime() override { return time_; }
    void SetTime(TimeValue t, BOOL redraw = TRUE) override;

private:
    HWND mainWindow_ = nullptr;
    HWND commandPanel_ = nullptr;
    std::unique_ptr<RollupHost> rollups_;
    UtilityObj* open_ = nullptr;
    Interface* previousCore_ = nullptr;
    TimeValue time_ = 0;
    int mouseMessages_ = 0;
};

// The host's main window and Utilities command panel: the core Interface (rollup pages in
// the command panel, the main window, time) and the utility-panel side (IUtil). While
// one exists, GetCOREInterface answers it. OpenUtility closes the open utility first and
// then calls BeginEditParams; CloseUtility calls EndEditParams. The floaters a utility
// opens on the main window are owned by it and go when it goes. The command panel's pages
// and their calls: rollup_panel.h. While no utility is open, the command panel lists the
// utilities opened in it (by the title of each one's first page; each must outlive the
// panel), and a click on one opens it again.
// Threads: user-interface thread only.
#pragma once
#include <sdk/export.h>
#include <sdk/utilapi.h>

#include <vector>

#include "rollup_panel.h"

class HOST_APP_API UtilitiesPanel : public RollupPanel<Interface>, public IUtil {
public:
    UtilitiesPanel();
    ~UtilitiesPanel() override;
    UtilitiesPanel(const UtilitiesPanel&) = delete;
    UtilitiesPanel& operator=(const UtilitiesPanel&) = delete;

    void OpenUtility(UtilityObj* utility);
    void CloseUtility() override;
    UtilityObj* OpenedUtility() const { return open_; }
    HWND CommandPanelWindow() const { return commandPanel_; }
    // The list of utilities: a window of buttons, shown while none is open.
    HWND UtilityListWindow() const { return list_; }

    HWND GetMainHWnd() override { return mainWindow_; }
    TimeValue GetTime() override { return time_; }
    void SetTime(TimeValue t, BOOL redraw = TRUE) override;

private:
    struct Known {
        UtilityObj* utility;
        MSTR name;
    };
    static LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void EndUtility();
    void ShowList();

    HWND mainWindow_ = nullptr;
    HWND list_ = nullptr;
    std::vector<Known> known_;
    HWND commandPanel_ = nullptr;
    UtilityObj* open_ = nullptr;
    Interface* previousCore_ = nullptr;
    TimeValue time_ = 0;
};

// The host's main window and Utilities command panel: the core Interface (rollup pages in
// the command panel, the main window, time) and the utility-panel side (IUtil). While
// one exists, GetCOREInterface answers it. OpenUtility closes the open utility first and
// then calls BeginEditParams; CloseUtility calls EndEditParams. The floaters a utility
// opens on the main window are owned by it and go when it goes. The command panel's pages
// and their calls: rollup_panel.h.
// Threads: user-interface thread only.
#pragma once
#include <sdk/utilapi.h>

#include "rollup_panel.h"

class HOST_API UtilitiesPanel : public RollupPanel<Interface>, public IUtil {
public:
    UtilitiesPanel();
    ~UtilitiesPanel() override;
    UtilitiesPanel(const UtilitiesPanel&) = delete;
    UtilitiesPanel& operator=(const UtilitiesPanel&) = delete;

    void OpenUtility(UtilityObj* utility);
    void CloseUtility() override;
    UtilityObj* OpenedUtility() const { return open_; }
    HWND CommandPanelWindow() const { return commandPanel_; }

    HWND GetMainHWnd() override { return mainWindow_; }
    TimeValue GetTime() override { return time_; }
    void SetTime(TimeValue t, BOOL redraw = TRUE) override;

private:
    HWND mainWindow_ = nullptr;
    HWND commandPanel_ = nullptr;
    UtilityObj* open_ = nullptr;
    Interface* previousCore_ = nullptr;
    TimeValue time_ = 0;
};

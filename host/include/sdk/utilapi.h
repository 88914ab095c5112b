// Utility plug-ins and the host's core interface as they see it.
// The host calls BeginEditParams when the user opens a utility in the Utilities panel
// and EndEditParams when it closes (another utility opened, the panel closed, or the
// utility's own request through IUtil::CloseUtility, which calls EndEditParams before
// it returns). Rollup pages behave as IMtlParams describes (imtledit.h).
// GetCOREInterface answers the host's interface (null while no host runs).
// Threads: user-interface thread only.
#pragma once
#include <windows.h>

#include "imtledit.h"
#include "types.h"
#include "wstr.h"

class Interface {
public:
    virtual ~Interface() = default;
    virtual HWND AddRollupPage(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc,
                               const MCHAR* title, LPARAM param = 0, DWORD flags = 0,
                               int category = ROLLUP_CAT_STANDARD) = 0;
    virtual HWND AddRollupPage(HINSTANCE hInst, DLGTEMPLATE* dlgTemplate, DLGPROC dlgProc,
                               const MCHAR* title, LPARAM param = 0, DWORD flags = 0,
                               int category = ROLLUP_CAT_STANDARD) = 0;
    virtual void DeleteRollupPage(HWND hRollup) = 0;
    virtual void RollupMouseMessage(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The host's main window, parent of floating windows.
    virtual HWND GetMainHWnd() = 0;
    virtual TimeValue GetTime() = 0;
    virtual void SetTime(TimeValue t, BOOL redraw = TRUE) = 0;
};

// The Utilities panel's side, handed to the open utility.
class IUtil {
public:
    virtual ~IUtil() = default;
    virtual void CloseUtility() = 0;
};

class UtilityObj {
public:
    virtual ~UtilityObj() = default;
    virtual void BeginEditParams(Interface* ip, IUtil* iu) = 0;
    virtual void EndEditParams(Interface* ip, IUtil* iu) = 0;
    virtual void SelectionSetChanged(Interface* ip, IUtil* iu) {
        (void)ip;
        (void)iu;
    }
    virtual void DeleteThis() = 0;
    virtual void SetStartupParam(MSTR param) { (void)param; }
};

HOST_API Interface* GetCOREInterface();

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

class HOST_API Interface {
public:
    virtual ~Interface() = default;
    // A page of the Utilities panel from the dialog resource dlgTemplate of hInst; the
    // panel owns it, and EndEditParams is where a utility deletes its own.
    virtual HWND AddRollupPage(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc,
                               const MCHAR* title, LPARAM param = 0, DWORD flags = 0,
                               int category = ROLLUP_CAT_STANDARD) = 0;
    // The same from a template in memory, which the caller keeps.
    virtual HWND AddRollupPage(HINSTANCE hInst, DLGTEMPLATE* dlgTemplate, DLGPROC dlgProc,
                               const MCHAR* title, LPARAM param = 0, DWORD flags = 0,
                               int category = ROLLUP_CAT_STANDARD) = 0;
    // Destroys the page whose dialog is hRollup; any other window does nothing.
    virtual void DeleteRollupPage(HWND hRollup) = 0;
    // Mouse messages of a page's background, which let the user scroll the rollups.
    virtual void RollupMouseMessage(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The host's main window, parent of floating windows.
    virtual HWND GetMainHWnd() = 0;
    // The host's current time.
    virtual TimeValue GetTime() = 0;
    // Moves the current time to t; this host has no viewports to redraw.
    virtual void SetTime(TimeValue t, BOOL redraw = TRUE) = 0;
};

// The Utilities panel's side, handed to the open utility.
class HOST_API IUtil {
public:
    virtual ~IUtil() = default;
    // Closes the open utility: its EndEditParams runs before this returns.
    virtual void CloseUtility() = 0;
};

class UtilityObj {
public:
    virtual ~UtilityObj() = default;
    // The user opened the utility: add its rollup pages through ip. Both interfaces are
    // the host's and stay valid until the matching EndEditParams.
    virtual void BeginEditParams(Interface* ip, IUtil* iu) = 0;
    // The utility closes: delete its pages through ip; floating windows may stay.
    virtual void EndEditParams(Interface* ip, IUtil* iu) = 0;
    // The scene's selection changed while the utility is open; this host has none to change.
    virtual void SelectionSetChanged(Interface* ip, IUtil* iu) {
        (void)ip;
        (void)iu;
    }
    // The host is done with the object; a static utility does nothing here.
    virtual void DeleteThis() = 0;
    // A start-up argument for the utility; this host passes none.
    virtual void SetStartupParam(MSTR param) { (void)param; }
};

// The host's interface (null while no host runs), owned by the host.
HOST_API Interface* GetCOREInterface();

// The material editor as panels see it: IMtlParams adds and removes the panel's rollup
// pages, gives the editor's time and takes change and mouse notifications.
// AddRollupPage creates the page's dialog from the template (a resource of hInst, or a
// template in memory) as a child of the editor, runs its WM_INITDIALOG inside the call
// with param as lParam, shows it and answers the dialog's window (null on failure).
// The editor removes every page when it drops a panel; a panel never has to.
// Threads: user-interface thread only.
#pragma once
#include <windows.h>

#include "types.h"

constexpr int ROLLUP_CAT_STANDARD = 4000;

// Messages the panels' buttons post to the editor window: wParam the slot, lParam the object.
constexpr UINT WM_SUB_MTL_BUTTON = 0x4401;
constexpr UINT WM_TEXMAP_BUTTON = 0x4402;

class HOST_API IMtlParams {
public:
    virtual ~IMtlParams() = default;
    // Tells the editor the object shown has changed, after a panel's edit; this editor
    // draws no sample and only records the call.
    virtual void MtlChanged() = 0;
    // A page from the dialog resource dlgTemplate of hInst, below the pages already there;
    // the editor owns it. title and flags are kept, category orders nothing here.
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
    // The editor's current time; panels show their values at it.
    virtual TimeValue GetTime() = 0;
};

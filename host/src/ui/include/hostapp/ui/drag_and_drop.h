// The host's drag-and-drop engine: carries a drag from a source window to a target
// window through their managers (dadmgr.h). A CustButton runs it when the user drags
// off it and lets go over another window; tests and drivers may call it directly.
// The copy-or-instance choice stands for the host's question to the user. A source that
// announces a type but hands over null (an empty slot) drops nothing anywhere.
// Threads: user-interface thread only.
#pragma once
#include <sdk/export.h>
#include <windows.h>

#include <sdk/dadmgr.h>

enum class DropChoice { Instance, Copy, Cancel };

enum class DragResult {
    NotStarted,  // the source has nothing to drag (GetDragType 0 or no manager)
    Empty,       // the drag started but the source handed over no object: nothing dropped
    Refused,     // no target manager, or OkToDrop said no
    Cancelled,   // the user cancelled at the copy-or-instance question
    Local,       // handed to the manager's LocalDragAndDrop
    Dropped,
};

// The manager a window names (a CustButton's SetDADMgr), or null.
HOST_APP_API DADMgr* HostDADMgrOf(HWND hwnd);
// The answer the next drops get when they ask to copy or instance (Instance at start).
HOST_APP_API void HostSetDropChoice(DropChoice choice);
HOST_APP_API DropChoice HostDropChoice();
// from, to: the windows; pointInTo: the release point in to's client pixels.
// A copy is made with CloneRefHierarchy and deleted again if the drop kept no reference to it.
HOST_APP_API DragResult HostDragAndDrop(HWND from, HWND to, POINT pointInTo);
// What the last drag ended in, however it was started (NotStarted after a reset).
HOST_APP_API DragResult HostLastDragResult();
HOST_APP_API void HostResetLastDragResult();

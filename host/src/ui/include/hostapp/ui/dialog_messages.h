// The keyboard in the host's windows as the platform's dialog manager handles it, for a
// program's message loop to call before it dispatches: Tab and Shift+Tab go through the
// tab stops of a rollup page in template order and on to the next page (the previous
// one), wrapping around the stack, selecting the text of the field they reach; Enter and
// Escape stay with a page's control (a page has no OK or Cancel); in other dialogs and
// for other keys, IsDialogMessage. The mouse wheel turns the spinner under the pointer
// (or the one linked to the edit box under it), elsewhere over a stack of pages it scrolls
// the stack. True when the message was handled (dispatched or
// used). Threads: user-interface thread only.
#pragma once
#include <windows.h>

#include <sdk/types.h>

HOST_APP_API bool HostDialogMessage(MSG* msg);

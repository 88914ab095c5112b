// Swatchbin's two windows: the command-panel rollup (dialog 101, slots 0 to 9, Close and
// Floater) and the floater (dialog 102, slots 10 to 14, Close), and the image list of
// their reload buttons. Both procedures act on the one Swatchbin object.
// Threads: the user-interface thread.
#pragma once
#include <windows.h>

INT_PTR CALLBACK PanelDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FloaterDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Makes the reload buttons' image list from bitmaps 103 and 104, once per library; the
// list lives until the library unloads.
void MakeReloadImages();

// One entry of a column of push buttons, as the map browser and the utilities list show
// their choices: row `row` of a list window, 24 pixels high, 28 apart, in the system's GUI
// font on Windows. Threads: user-interface thread only.
#pragma once
#include <windows.h>

#include <sdk/types.h>

namespace hostui {

inline HWND CreateListButton(HWND list, const MCHAR* text, int row, int width, int id) {
    HWND b = CreateWindowExW(
        0, _M("Button"), text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 8 + row * 28,
        width, 24, list, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
#ifdef _WIN32
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
#endif
    return b;
}

}  // namespace hostui

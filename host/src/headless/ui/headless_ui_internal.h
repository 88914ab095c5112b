// Internals of the headless window system shared by its parts: the window records,
// the handle table and the built-in control classes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace headless {

// Dialog base units of the dialog's font, in pixels per 4 horizontal and 8 vertical units.
struct BaseUnits {
    int x = 8;
    int y = 16;
};

struct Window {
    std::uintptr_t handle = 0;
    std::u16string className;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;       // for children; null for top-level windows
    HWND owner = nullptr;        // for top-level windows created with a parent
    DWORD thread = 0;            // the creating thread
    std::vector<HWND> children;  // in creation order, which is also tab order
    LONG_PTR id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string text;
    RECT rect{};  // relative to the parent's client area, or the screen for top-level windows
    LONG_PTR userData = 0;
    std::vector<unsigned char> extra;
    bool invalid = false;
    bool destroyed = false;
    int dispatchDepth = 0;
    HGDIOBJ font = nullptr;

    // Dialogs.
    bool isDialog = false;
    DLGPROC dialogProc = nullptr;
    LONG_PTR dialogResult = 0;
    LONG_PTR dialogUser = 0;
    BaseUnits baseUnits;

    SCROLLINFO scroll{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};

    // Built-in controls.
    int check = BST_UNCHECKED;
    bool pushed = false;
    std::vector<std::u16string> items;
    int selection = -1;
};

// The keyboard, the pointer, the timers and the clipboard, as the window system keeps them.
struct InputState {
    BYTE keys[256] = {};
    POINT cursor{0, 0};
    std::vector<std::pair<HWND, UINT_PTR>> timers;
    bool clipboardOpen = false;
    HGLOBAL clipboardText = nullptr;
};
InputState& Input();

// The live window behind a handle, or null for an unknown or destroyed one.
Window* Find(HWND hwnd);
HWND HandleOf(const Window& w);
// The non-client area's width on each side (left, top, right, bottom), as USER32 sizes
// borders, frames and the caption for these styles.
RECT FrameInsets(DWORD style, DWORD exStyle);

// Registers the built-in classes ("Button", "Static", "Edit", "ComboBox", "#32770") once.
void RegisterSystemClasses();

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

std::u16string ToText(LPCWSTR s);
bool SameClassName(const std::u16string& a, const std::u16string& b);

}  // namespace headless

// Reading the open panels' windows: texts, classes, children and places, as both the panel
// listing and the panel painters need them. Threads: user-interface thread only.
#pragma once
#include <windows.h>

#include <sdk/wstr.h>

#include <string>
#include <vector>

namespace panel_view {

using Text = std::basic_string<MCHAR>;

std::string Utf8(const Text& t);
Text Wide(const std::string& utf8);
Text WindowTextOf(HWND hwnd);
Text ClassOf(HWND hwnd);
// The window's class is name, whatever the case.
bool IsClass(HWND hwnd, const char* name);
std::vector<HWND> Children(HWND page);
// The control's rectangle in the page's client pixels.
RECT PixelRectIn(HWND page, HWND control);
DWORD StyleOf(HWND hwnd);
// The text of a list's selected entry; empty without one.
Text ListSelection(HWND combo);

}  // namespace panel_view

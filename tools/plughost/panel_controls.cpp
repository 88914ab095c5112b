/*
 * Turns window handles into plain values (text, class names, child lists, style bits, rectangles)
 * by asking the window system afresh on each call, and converts text to and from UTF-8.
 */
#include "panel_controls.h"

namespace panel_view {

std::string Utf8(const Text& t) { return WStr(std::basic_string_view<MCHAR>(t)).ToUTF8(); }

Text WindowTextOf(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    // One extra element holds the terminator that GetWindowTextW writes; the resize then drops it.
    Text t(static_cast<std::size_t>(n) + 1, 0);
    GetWindowTextW(hwnd, t.data(), n + 1);
    t.resize(static_cast<std::size_t>(n));
    return t;
}

Text ClassOf(HWND hwnd) {
    MCHAR buf[64] = {0};
    GetClassNameW(hwnd, buf, 64);
    return Text(buf);
}

bool IsClass(HWND hwnd, const char* name) {
    const Text cls = ClassOf(hwnd);
    std::size_t i = 0;
    for (; name[i] && i < cls.size(); ++i) {
        auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned>(cls[i])) != lower(static_cast<unsigned char>(name[i])))
            return false;
    }
    // Both must end together: "Edit" against a class "EditBox" stops with i at 4 of 7 and does not
    // match.
    return !name[i] && i == cls.size();
}

std::vector<HWND> Children(HWND page) {
    std::vector<HWND> all;
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
    return all;
}

RECT PixelRectIn(HWND page, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // The RECT is passed as its two corner points, from screen coordinates (the null window) to
    // the page's client area.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

Text Wide(const std::string& utf8) {
    const WStr w = WStr::FromUTF8(utf8.c_str());
    return Text(w.data());
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

Text ListSelection(HWND combo) {
    const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (sel < 0) return Text();
    MCHAR buf[256] = {0};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
    return Text(buf);
}

}  // namespace panel_view

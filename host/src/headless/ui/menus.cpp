// Popup menus. A menu tracked takes the keyboard as the platform's does: it reads the key
// messages already queued for the thread (Up and Down move the highlight, which starts on
// no item; Enter or space picks the highlighted item; Escape dismisses), and is dismissed
// when no key is left, as a click elsewhere would: time stands still here, so nothing more
// could come.
#include <string>
#include <vector>

#include "headless_ui_internal.h"

struct HMENU__ {
    struct Item {
        UINT flags;
        UINT_PTR id;
        std::basic_string<WCHAR> text;
    };
    std::vector<Item> items;
};

namespace {

bool Pickable(const HMENU__::Item& item) { return (item.flags & (MF_SEPARATOR | MF_GRAYED)) == 0; }

// The next pickable item from `from` in direction step (+1, -1), wrapping; -1 for none.
int NextItem(const HMENU__& menu, int from, int step) {
    const int n = static_cast<int>(menu.items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = ((from + step * k) % n + n) % n;
        if (Pickable(menu.items[static_cast<std::size_t>(i)])) return i;
    }
    return -1;
}

}  // namespace

extern "C" {

HMENU WINAPI CreatePopupMenu() { return new HMENU__(); }

BOOL WINAPI DestroyMenu(HMENU menu) {
    delete menu;
    return menu ? TRUE : FALSE;
}

BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
    if (!menu) return FALSE;
    std::basic_string<WCHAR> label;
    if (!(flags & MF_SEPARATOR) && text) label = text;
    menu->items.push_back({flags, id, label});
    return TRUE;
}

int WINAPI GetMenuItemCount(HMENU menu) { return menu ? static_cast<int>(menu->items.size()) : -1; }

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, const RECT*) {
    if (!menu || menu->items.empty()) return FALSE;
    int highlighted = -1;
    UINT_PTR picked = 0;
    bool ended = false;
    MSG msg;
    while (!ended && PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_CHAR, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN && (msg.wParam == VK_DOWN || msg.wParam == VK_UP)) {
            const int from = highlighted < 0 && msg.wParam == VK_UP ? 0 : highlighted;
            highlighted = NextItem(*menu, from, msg.wParam == VK_DOWN ? 1 : -1);
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            ended = true;
        } else if ((msg.message == WM_CHAR && (msg.wParam == '\r' || msg.wParam == ' ')) ||
                   (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN)) {
            ended = highlighted >= 0;
            if (ended) picked = menu->items[static_cast<std::size_t>(highlighted)].id;
        }
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(picked);
    if (picked && owner) PostMessageW(owner, WM_COMMAND, picked, 0);
    return picked ? TRUE : FALSE;
}

}  // extern "C"

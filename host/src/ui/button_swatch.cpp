// The custom button (click, drag and drop, tooltip request) and the colour swatch, which
// opens its colour picker (color_picker.cpp).
#include <cstdlib>
#include <iterator>

#include "hostapp/ui/drag_and_drop.h"
#include "control_state.h"

namespace hostui {
namespace {

#ifdef _WIN32
// The innermost visible child under the point, passing over children that let the point
// through (a group box answers HTTRANSPARENT), as WindowFromPoint does within a window.
HWND DeepestChildAt(HWND w, POINT screen) {
    for (;;) {
        HWND under = nullptr;
        // GetWindow walks siblings from the top of the z-order down, so the first match is the one
        // in front.
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r;
            if (!IsWindowVisible(c) || !GetWindowRect(c, &r) || !PtInRect(&r, screen)) continue;
            if (SendMessageW(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT)
                continue;
            under = c;
            break;
        }
        if (!under) return w;
        w = under;
    }
}
#endif

}  // namespace

// Prefers the system's answer. On Windows, when that window belongs to another process, the
// calling thread's own top-level windows are searched instead, even if something covers them; the
// result is null when none contains the point.
HWND ThisProcessWindowAt(POINT screen) {
    HWND hit = WindowFromPoint(screen);
#ifdef _WIN32
    DWORD process = 0;
    if (hit) GetWindowThreadProcessId(hit, &process);
    if (hit && process == GetCurrentProcessId()) return hit;
    struct Search {
        POINT screen;
        HWND found;
    } search{screen, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND top, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            RECT r;
            if (!IsWindowVisible(top) || !GetWindowRect(top, &r) || !PtInRect(&r, s->screen))
                return TRUE;
            s->found = DeepestChildAt(top, s->screen);
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
#else
    return hit;
#endif
}

namespace {

POINT PointOf(LPARAM lParam) {
    // Captured moves can lie left of or above the button, so each half must be read as signed:
    // 0xFFFB is -5, not 65531.
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

// Right and bottom are exclusive, so x = 100 is outside a button 100 wide. A width or height of 0
// counts as unbounded, which lets BM_CLICK's (0, 0) work on a button with no area.
bool Inside(HWND hwnd, POINT p) {
    RECT r;
    GetClientRect(hwnd, &r);
    return p.x >= 0 && p.y >= 0 && (p.x < r.right || r.right == 0) &&
           (p.y < r.bottom || r.bottom == 0);
}

// A move of 4 pixels along either axis is still a click; a drag needs at least 5.
constexpr int kDragThreshold = 4;
// Can't be 0, which TrackPopupMenu returns when the menu is dismissed.
constexpr UINT_PTR kClearCommand = 1;

// A filled slot's menu: Clear, when the button's manager offers it.
void OfferClear(HWND hwnd, const ButtonState& s, POINT p) {
    DADMgr* dad = s.dad;
    if (!dad || !dad->OffersClear() || dad->GetDragType(hwnd, p) == 0) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING, kClearCommand, _M("Clear"));
    POINT screen = p;
    ClientToScreen(hwnd, &screen);
    const auto picked =
        static_cast<UINT_PTR>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                             screen.x, screen.y, 0, hwnd, nullptr));
    DestroyMenu(menu);
    // The panel may have gone while the menu was up.
    if (picked == kClearCommand && IsWindow(hwnd) && StateOf<ButtonState>(hwnd) == &s &&
        s.dad == dad)
        dad->ClearSlot(hwnd);
}

// The text the parent gives for the button's tooltip, asked as the platform's tooltips ask.
Text RequestTooltip(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent) return {};
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = hwnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(parent, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    // lpszText may hold a string resource's number instead of a pointer, so this is tested before
    // it is read as text. Null would pass as a number too, hence the first check.
    if (info.lpszText && IS_INTRESOURCE(info.lpszText)) {
        MCHAR buf[256];
        const int n =
            LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)),
                        buf, static_cast<int>(std::size(buf)));
        return n > 0 ? Text(buf, static_cast<std::size_t>(n)) : Text();
    }
    if (info.lpszText) return Text(info.lpszText);
    return Text(info.szText);
}

}  // namespace

// A press records its point and takes the capture, moves may turn it into a drag, and the release
// ends in a drop or a click. The state pointer can be null, so each case that uses it checks
// first.
LRESULT CALLBACK CustButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = StateOf<ButtonState>(hwnd);
    switch (msg) {
        case CCM_GET_DADMGR: return s ? reinterpret_cast<LRESULT>(s->dad) : 0;
        case CCM_GET_TOOLTIP: {
            if (!s) return 0;
            auto* out = reinterpret_cast<MCHAR*>(lParam);
            const auto room = static_cast<std::size_t>(wParam);
            if (!out || room == 0) return 0;
            // The room in wParam counts the terminator: with room for 5, "Output" is cut to "Outp"
            // and 4 is returned.
            const std::size_t n = s->tooltip.size() < room - 1 ? s->tooltip.size() : room - 1;
            s->tooltip.copy(out, n);
            out[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case BM_CLICK:
            // Both messages carry the point (0, 0), so the release counts as inside and gives a
            // click. A disabled button ignores the press, and the release then does nothing.
            SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
            return 0;
        case WM_LBUTTONDOWN:
            if (!s || !IsWindowEnabled(hwnd)) return 0;
            s->pressed = true;
            s->dragging = false;
            s->down = PointOf(lParam);
            // Without the capture, a release outside the button would go to another window and
            // leave pressed set.
            SetCapture(hwnd);
            return 0;
        case WM_MOUSEMOVE: {
            if (!s) return 0;
            const POINT p = PointOf(lParam);
            if (!s->pressed) {
                // The pointer resting on the button: the platform's tooltip asks for its text.
                s->tooltip = RequestTooltip(hwnd);
                return 0;
            }
            if (!s->dragging && s->dad &&
                (std::abs(p.x - s->down.x) > kDragThreshold ||
                 std::abs(p.y - s->down.y) > kDragThreshold)) {
                // Asked about the point of the press, since the pointer may have left the item by
                // now. If the answer is 0, the press remains a click.
                s->dragging = s->dad->GetDragType(hwnd, s->down) != 0;
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            if (!s || !s->pressed) return 0;
            // The state is cleared before the capture is released and the drop runs, since both
            // can send messages back to this window.
            const bool dragged = s->dragging;
            s->pressed = false;
            s->dragging = false;
            if (GetCapture() == hwnd) ReleaseCapture();
            POINT p = PointOf(lParam);
            if (dragged) {
                POINT screen = p;
                ClientToScreen(hwnd, &screen);
                HWND target = ThisProcessWindowAt(screen);
                if (target) {
                    POINT local = screen;
                    ScreenToClient(target, &local);
                    HostDragAndDrop(hwnd, target, local);
                }
                return 0;
            }
            if (Inside(hwnd, p)) NotifyParent(hwnd, WM_COMMAND, BN_CLICKED);
            return 0;
        }
        case WM_RBUTTONUP:
            if (s && !s->pressed && IsWindowEnabled(hwnd)) OfferClear(hwnd, *s, PointOf(lParam));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Draws nothing, but the pair marks the window as painted; without it WM_PAINT would
            // keep coming.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default: return CreateOrDestroy<ButtonState>(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK ColorSwatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SwatchState* s = StateOf<SwatchState>(hwnd);
    switch (msg) {
        case CCM_GET_PICKER: return s ? reinterpret_cast<LRESULT>(s->picker) : 0;
        case WM_LBUTTONUP:
            if (s && IsWindowEnabled(hwnd)) OpenColorPicker(hwnd);
            return 0;
        case WM_DESTROY:
            // The picker is a window of its own, so it is taken down here along with its swatch.
            if (s && s->picker) DestroyWindow(s->picker);
            return 0;
        default: return CreateOrDestroy<SwatchState>(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hostui

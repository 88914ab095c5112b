// What the host's custom controls look like on a real screen (Windows): each class's
// window procedure is wrapped by one that paints it, for WM_PAINT and for WM_PRINTCLIENT,
// which is how a window is captured. The headless platform draws nothing; the native panel
// pictures are drawn from the controls' state instead.
#include "control_state.h"

#ifdef _WIN32
#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace hostui {
namespace {

HFONT DialogFont(HWND control) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(GetParent(control), WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void DrawText(HDC dc, HWND control, const Text& text, RECT r, UINT format) {
    const HGDIOBJ old = SelectObject(dc, DialogFont(control));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(control) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
}

// The text with its selection, shifted left so that the caret stays in the box.
void PaintEdit(HWND hwnd, HDC dc, RECT r) {
    FillRect(dc, &r, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    const Text t = WindowText(hwnd);
    const EditState* s = StateOf<EditState>(hwnd);
    const bool focused = GetFocus() == hwnd && s;
    const int n = static_cast<int>(t.size());
    const int caret = focused ? std::min(s->caret, n) : 0;
    const int room = r.right - 2 - kEditTextLeft;
    const int shift = std::max(0, TextWidth(hwnd, t, caret) - room + 1);
    const int left = r.left + kEditTextLeft - shift;
    const HRGN clip = CreateRectRgn(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    SelectClipRgn(dc, clip);
    RECT text{left, r.top, r.right + shift, r.bottom};
    DrawText(dc, hwnd, t, text, DT_LEFT);
    if (focused) {
        const int from = std::min(std::min(s->caret, s->anchor), n);
        const int to = std::min(std::max(s->caret, s->anchor), n);
        if (from < to) {
            RECT sel{left + TextWidth(hwnd, t, from), r.top + 3, left + TextWidth(hwnd, t, to),
                     r.bottom - 3};
            FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            const HGDIOBJ old = SelectObject(dc, DialogFont(hwnd));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            RECT part{sel.left, r.top, r.right, r.bottom};
            DrawTextW(dc, t.c_str() + from, to - from, &part,
                      DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            SelectObject(dc, old);
        }
        const LONG x = left + TextWidth(hwnd, t, caret);
        RECT bar{x, r.top + 3, x + 1, r.bottom - 3};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

void PaintSpinner(HWND hwnd, HDC dc, RECT r) {
    const UINT disabled = IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE;
    RECT up{r.left, r.top, r.right, r.top + (r.bottom - r.top) / 2};
    RECT down{r.left, up.bottom, r.right, r.bottom};
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | disabled);
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | disabled);
}

void PaintButton(HWND hwnd, HDC dc, RECT r) {
    const ButtonState* s = StateOf<ButtonState>(hwnd);
    const bool in = s && s->pressed && !s->dragging;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, in ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const int state = enabled ? (in ? CBI_IN_ENABLED : CBI_OUT_ENABLED)
                              : (in ? CBI_IN_DISABLED : CBI_OUT_DISABLED);
    if (s && s->images && s->imageIndex[state] >= 0) {
        const int x = r.left + (r.right - r.left - s->imageW) / 2;
        const int y = r.top + (r.bottom - r.top - s->imageH) / 2;
        ImageList_Draw(s->images, s->imageIndex[state], dc, x, y, ILD_TRANSPARENT);
        return;
    }
    RECT text{r.left + 2, r.top, r.right - 2, r.bottom};
    DrawText(dc, hwnd, WindowText(hwnd), text, DT_CENTER | DT_END_ELLIPSIS);
}

void PaintSwatch(HWND hwnd, HDC dc, RECT r) {
    const SwatchState* s = StateOf<SwatchState>(hwnd);
    const HBRUSH brush = CreateSolidBrush(s ? s->color : 0);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
}

// The picker's client area, each pixel the colour a press there picks.
void PaintPicker(HDC dc, RECT r) {
    const int w = r.right, h = r.bottom;
    if (w <= 0 || h <= 0) return;
    std::vector<DWORD> bits(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = PickerColorAt(x, y);
            bits[static_cast<std::size_t>(y) * w + x] =
                (static_cast<DWORD>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                      static_cast<UINT>(h), bits.data(), &info, DIB_RGB_COLORS);
}

void Paint(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    if (HasClass(hwnd, kCustEditClass))
        PaintEdit(hwnd, dc, r);
    else if (HasClass(hwnd, kSpinnerClass))
        PaintSpinner(hwnd, dc, r);
    else if (HasClass(hwnd, kCustButtonClass))
        PaintButton(hwnd, dc, r);
    else if (HasClass(hwnd, kColorSwatchClass))
        PaintSwatch(hwnd, dc, r);
    else if (HasClass(hwnd, kColorPickerClass))
        PaintPicker(dc, r);
}

}  // namespace

int TextWidth(HWND control, const Text& text, int n) {
    n = std::clamp(n, 0, static_cast<int>(text.size()));
    if (n == 0) return 0;
    HDC dc = GetDC(control);
    if (!dc) return 0;
    const HGDIOBJ old = SelectObject(dc, DialogFont(control));
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), n, &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

LRESULT PaintOrForward(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (dc) Paint(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT: Paint(hwnd, reinterpret_cast<HDC>(wParam)); return 0;
        case WM_ERASEBKGND: return 1;  // Paint covers the whole client area
        case WM_SETTEXT:
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE: {
            const LRESULT result = proc(hwnd, msg, wParam, lParam);
            // A pointer resting on a control changes nothing it shows.
            if (msg != WM_MOUSEMOVE || (GetKeyState(VK_LBUTTON) & 0x8000))
                if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
            return result;
        }
        default: return proc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hostui
#endif

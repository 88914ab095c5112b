// What the host's custom controls look like on a real screen (Windows): each class's
// window procedure is wrapped by one that paints it, for WM_PAINT and for WM_PRINTCLIENT,
// which is how a window is captured. The headless platform draws nothing; the native panel
// pictures are drawn from the controls' state instead.
#include "control_state.h"

#ifdef _WIN32
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hostui {
namespace {

// The font belongs to the parent or to the system, so callers select it but must not delete it. A
// parent that answers null, or a missing parent, gives the stock GUI font. For the picker, a
// popup, GetParent gives its owner, so its labels use the owner's font.
HFONT DialogFont(HWND control) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(GetParent(control), WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX draws an ampersand as itself.
// The font is put back, but the text colour and the background mode stay changed on dc.
void DrawText(HDC dc, HWND control, const Text& text, RECT r, UINT format) {
    const HGDIOBJ old = SelectObject(dc, DialogFont(control));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(control) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
}

// The edit box's font: the dialog's, narrowed when the box's whole text would not fit
// in it otherwise (a substitute for the font the dialog asks for may be wider). Owned by
// the caller when made.
class EditFont {
public:
    // Selects the dialog's font, measures the whole text, and leaves that font in place when the
    // text fits. Otherwise it tries narrower copies until one fits. The font stays selected in dc
    // for the object's life, so whatever is drawn or measured meanwhile uses it.
    EditFont(HWND control, HDC dc, const Text& text)
        : dc_(dc), old_(SelectObject(dc, DialogFont(control))) {
        RECT r{0, 0, 0, 0};
        GetClientRect(control, &r);
        const int room = EditTextRoom(r.right);
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        if (text.empty() || size.cx <= room || room <= 0) return;
        LOGFONTW lf{};
        TEXTMETRICW tm{};
        if (!GetObjectW(DialogFont(control), sizeof lf, &lf) || !GetTextMetricsW(dc, &tm)) return;
        // The first width is scaled down by how far the text overruns. With an average width of 7,
        // a room of 38 and a text of 60 pixels it is 7 * 38 / 60 = 4, then 3, 2 and 1 while the
        // text is still too wide. It stops before 0, since an lfWidth of 0 asks for the font's
        // default width.
        for (LONG width = tm.tmAveCharWidth * room / size.cx; width >= 1 && size.cx > room;
             --width) {
            lf.lfWidth = width;
            const HFONT narrow = CreateFontIndirectW(&lf);
            if (!narrow) return;
            // The new font is selected before the previous one is deleted, because a GDI font must
            // not be deleted while it is selected in a device context.
            SelectObject(dc, narrow);
            if (made_) DeleteObject(made_);
            made_ = narrow;
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        }
    }
    // Runs while dc_ is still valid: the first font goes back in before the made one is deleted.
    ~EditFont() {
        SelectObject(dc_, old_);
        if (made_) DeleteObject(made_);
    }
    // A copy would delete the same font a second time.
    EditFont(const EditFont&) = delete;
    EditFont& operator=(const EditFont&) = delete;

private:
    HDC dc_;
    // What was selected before the constructor ran, not the dialog's font.
    HGDIOBJ old_;
    HFONT made_ = nullptr;
};

// The text with its selection in the box's font, which fits it all in.
void PaintEdit(HWND hwnd, HDC dc, RECT r) {
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    FillRect(dc, &r, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    const Text t = WindowText(hwnd);
    const EditState* s = StateOf<EditState>(hwnd);
    // The state is part of the test, so the block under focused may use s without checking it
    // again.
    const bool focused = GetFocus() == hwnd && s;
    const int n = static_cast<int>(t.size());
    // Inset by the two pixels of the sunken edge, so that neither text nor selection paints over
    // it.
    const HRGN clip = CreateRectRgn(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    SelectClipRgn(dc, clip);
    {
        const EditFont font(hwnd, dc, t);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        const UINT format = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        RECT text{r.left + kEditTextLeft, r.top, r.right, r.bottom};
        DrawTextW(dc, t.c_str(), n, &text, format);
        if (focused) {
            // The x of the boundary before character i. It measures the whole prefix in the font
            // EditFont selected, so selection and caret line up with the drawn text.
            auto x = [&](int i) {
                SIZE size{0, 0};
                if (i > 0) GetTextExtentPoint32W(dc, t.c_str(), std::min(i, n), &size);
                return r.left + kEditTextLeft + size.cx;
            };
            // Caret and anchor may stand in either order, and are held to the text's length before
            // they index it. For "128" with the caret at 3 and the anchor at 1, from is 1 and to
            // is 3, so "28" is highlighted.
            const int from = std::min(std::min(s->caret, s->anchor), n);
            const int to = std::min(std::max(s->caret, s->anchor), n);
            if (from < to) {
                RECT sel{x(from), r.top + 3, x(to), r.bottom - 3};
                FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                // As high as the rectangle of the first drawing, so that vertical centring puts
                // the selected characters exactly over the plain ones.
                RECT part{sel.left, r.top, r.right, r.bottom};
                DrawTextW(dc, t.c_str() + from, to - from, &part, format);
            }
            const LONG at = x(std::min(s->caret, n));
            RECT bar{at, r.top + 3, at + 1, r.bottom - 3};
            FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

void PaintSpinner(HWND hwnd, HDC dc, RECT r) {
    const UINT disabled = IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE;
    // An odd height gives its spare pixel to the lower arrow: 21 splits into 10 and 11.
    RECT up{r.left, r.top, r.right, r.top + (r.bottom - r.top) / 2};
    RECT down{r.left, up.bottom, r.right, r.bottom};
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | disabled);
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | disabled);
}

void PaintButton(HWND hwnd, HDC dc, RECT r) {
    const ButtonState* s = StateOf<ButtonState>(hwnd);
    // A press that has become a drag shows the button raised again.
    const bool in = s && s->pressed && !s->dragging;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, in ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const int state = enabled ? (in ? CBI_IN_ENABLED : CBI_OUT_ENABLED)
                              : (in ? CBI_IN_DISABLED : CBI_OUT_DISABLED);
    // An index of -1 means there is no image for this state, and the window's text is drawn
    // instead.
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

// bits must hold width times height entries for the rectangle, row by row. Rows of 32-bit pixels
// need no padding.
void Pixels(HDC dc, const RECT& at, const std::vector<DWORD>& bits) {
    const LONG w = at.right - at.left;
    const LONG h = at.bottom - at.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, at.left, at.top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                      static_cast<UINT>(h), bits.data(), &info, DIB_RGB_COLORS);
}

// A COLORREF keeps red in its low byte, a 32-bit DIB pixel keeps blue there, so the two swap.
// RGB(255, 128, 0) is 0x000080FF as a COLORREF and becomes 0x00FF8000.
DWORD Bits(COLORREF c) {
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

void Patch(HDC dc, const RECT& r, COLORREF c) {
    const HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The field of the hue shown and the hue bar, each pixel the colour a press there picks,
// with marks where the colour is; the new colour beside the old.
void PaintPicker(HWND hwnd, HDC dc) {
    const PickerState* p = StateOf<PickerState>(hwnd);
    if (!p) return;
    RECT client{0, 0, 0, 0};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    // Mirrors HsvAt: saturation grows to the right and value falls downwards. The top right pixel
    // is the pure hue and the bottom row is black. The buffer is 256 by 256, so kPickerField has
    // to be that size too.
    std::vector<DWORD> field(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            field[static_cast<std::size_t>(y) * 256 + x] = Bits(RgbOf(Hsv{
                p->hsv.h, static_cast<float>(x) / 255.0f, 1.0f - static_cast<float>(y) / 255.0f}));
    Pixels(dc, kPickerField, field);
    const LONG barWidth = kPickerHueBar.right - kPickerHueBar.left;
    // Row 0 is hue 0 and row 85 is 85 / 255 * 360 = 120, green. Row 255 is 360, which RgbOf wraps
    // to 0, so the bar is red at both ends.
    std::vector<DWORD> bar(static_cast<std::size_t>(barWidth) * 256);
    for (int y = 0; y < 256; ++y)
        for (LONG x = 0; x < barWidth; ++x)
            bar[static_cast<std::size_t>(y) * barWidth + x] =
                Bits(RgbOf(Hsv{static_cast<float>(y) / 255.0f * 360.0f, 1.0f, 1.0f}));
    Pixels(dc, kPickerHueBar, bar);
    // A ring at the colour in the field, a line at the hue on the bar.
    const int cx = kPickerField.left + static_cast<int>(std::lround(p->hsv.s * 255.0f));
    const int cy = kPickerField.top + static_cast<int>(std::lround((1.0f - p->hsv.v) * 255.0f));
    // The null brush keeps the ring hollow, so the colour under it stays visible.
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const HGDIOBJ oldPen =
        SelectObject(dc, GetStockObject(p->hsv.v > 0.5f ? BLACK_PEN : WHITE_PEN));
    // Ellipse leaves out its right and bottom edges, so -4 and +5 make a ring nine pixels across,
    // centred on the point.
    Ellipse(dc, cx - 4, cy - 4, cx + 5, cy + 5);
    const int hy = kPickerHueBar.top + static_cast<int>(std::lround(p->hsv.h / 360.0f * 255.0f));
    // The returned pen is dropped on purpose: oldPen already holds the one to put back.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, kPickerHueBar.left - 3, hy, nullptr);
    LineTo(dc, kPickerHueBar.right + 3, hy);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    Patch(dc, kPickerNewColor, p->color);
    Patch(dc, kPickerOldColor, p->original);
    // One frame round both patches, from the new one's top left to the old one's bottom right,
    // drawn after them so that the fills do not cover it.
    RECT both{kPickerNewColor.left, kPickerNewColor.top, kPickerOldColor.right,
              kPickerOldColor.bottom};
    DrawEdge(dc, &both, EDGE_SUNKEN, BF_RECT);
    RECT label{kPickerNewColor.left, kPickerNewColor.bottom + 2, kPickerNewColor.right,
               kPickerNewColor.bottom + 18};
    DrawText(dc, hwnd, Text(_M("new")), label, DT_CENTER);
    label.left = kPickerOldColor.left;
    label.right = kPickerOldColor.right;
    DrawText(dc, hwnd, Text(_M("old")), label, DT_CENTER);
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
        PaintPicker(hwnd, dc);
}

}  // namespace

// Returns 0 when n is 0 or less, or when there is no device context; an n past the end counts as
// the whole text.
int TextWidth(HWND control, const Text& text, int n) {
    n = std::clamp(n, 0, static_cast<int>(text.size()));
    if (n == 0) return 0;
    HDC dc = GetDC(control);
    if (!dc) return 0;
    SIZE size{0, 0};
    {
        // The font is chosen for the whole text and only then are n characters measured, so the
        // result matches what PaintEdit draws. The inner scope ends the EditFont before the device
        // context is released.
        const EditFont font(control, dc, text);
        GetTextExtentPoint32W(dc, text.c_str(), n, &size);
    }
    ReleaseDC(control, dc);
    return size.cx;
}

// Painting messages are answered here and do not reach proc. The input and state messages listed
// go to proc first, then cause a repaint.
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
            // proc runs first because painting reads the state it changes. It may also destroy the
            // window, as Escape does in the picker, hence the IsWindow check before invalidating.
            const LRESULT result = proc(hwnd, msg, wParam, lParam);
            // A pointer resting on a control changes nothing it shows.
            if (msg != WM_MOUSEMOVE || (GetKeyState(VK_LBUTTON) & 0x8000))
                if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
            return result;
        }
        // A change that arrives by another message is not repainted from here; the code that makes
        // it has to invalidate the window, as Apply does for swatch and picker.
        default: return proc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hostui
#endif

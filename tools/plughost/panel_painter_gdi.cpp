// The Windows panel painter: the picture is what the window system draws. Each rollup's
// frame (its title bar), page and control is asked to print itself (WM_PRINT) at its place,
// since printing a page does not take its child controls along everywhere (Wine's headless
// driver among them); a floater's frame and caption are the system's own drawing routines.
// A font file given is checked as natively, then lent to the window system for this process
// alone and set on every page and control while they print.
#include "panel_command.h"

#ifdef _WIN32
#include <utility>

#include "font_file.h"
#include "panel_layout.h"
#include "render_command.h"

namespace panel_view {
namespace {

// The given font, added privately, as the font of the pages' windows; each gets its own
// font back when this goes.
class LentFont {
public:
    ~LentFont() {
        for (const auto& [w, old] : windows_)
            SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(old), FALSE);
        if (font_) DeleteObject(font_);
        if (added_) RemoveFontResourceExW(path_.c_str(), FR_PRIVATE, nullptr);
    }

    bool Load(const std::string& file, std::string* error) {
        std::vector<unsigned char> bytes;
        if (!ReadFontFile(Utf8Path(file), bytes, error)) return false;
        const std::u16string family = FontFamilyName(bytes);
        path_ = Utf8Path(file).wstring();
        added_ = !family.empty() && AddFontResourceExW(path_.c_str(), FR_PRIVATE, nullptr) > 0;
        if (!added_) {
            if (error)
                *error = "cannot use the font " + file + ": the window system does not take it";
            return false;
        }
        const std::wstring face(family.begin(), family.end());
        // The native painter's line: 11 pixels from ascent to descent.
        font_ = CreateFontW(11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                            face.substr(0, LF_FACESIZE - 1).c_str());
        if (!font_ && error) *error = "cannot use the font " + file + ": no font made of it";
        return font_ != nullptr;
    }

    void SetOn(HWND w) {
        const auto old = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
        windows_.emplace_back(w, old);
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }

private:
    std::wstring path_;
    bool added_ = false;
    HFONT font_ = nullptr;
    std::vector<std::pair<HWND, HFONT>> windows_;
};

constexpr UINT kPrintAll = PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CHILDREN;

// A floater's frame, caption and caption boxes around its client area at (x, y).
void DrawWindowFrame(HDC dc, const Page& p, int x, int y, RECT client) {
    RECT outer{x - kWindowBorder, y - kCaptionHeight - kWindowBorder,
               x + client.right + kWindowBorder, y + client.bottom + kWindowBorder};
    DrawEdge(dc, &outer, EDGE_RAISED, BF_RECT);
    RECT caption{x, outer.top + kWindowBorder, x + client.right, y - 1};
    DrawCaption(p.dialog, dc, &caption, DC_ACTIVE | DC_TEXT | DC_GRADIENT);
    const DWORD style = StyleOf(p.dialog);
    RECT box{caption.right - 18, caption.top + 2, caption.right - 2, caption.bottom - 2};
    if (style & WS_SYSMENU) {
        DrawFrameControl(dc, &box, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        OffsetRect(&box, -18, 0);
    }
    if (style & WS_MINIMIZEBOX) DrawFrameControl(dc, &box, DFC_CAPTION, DFCS_CAPTIONMIN);
}

// Asks window w to print itself into a bitmap of its own size, then copies that to (x, y).
// Controls clip their drawing to their client rectangle taken as device coordinates, so
// each prints at a device origin of its own.
void PrintAt(HDC dc, HWND w, int x, int y, UINT what) {
    RECT r{};
    GetWindowRect(w, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return;
    HDC own = CreateCompatibleDC(dc);
    HBITMAP bitmap = own ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (bitmap) {
        const HGDIOBJ old = SelectObject(own, bitmap);
        // What shows through where a control draws nothing: the picture behind it.
        BitBlt(own, 0, 0, width, height, dc, x, y, SRCCOPY);
        SendMessageW(w, WM_PRINT, reinterpret_cast<WPARAM>(own), what);
        BitBlt(dc, x, y, width, height, own, 0, 0, SRCCOPY);
        SelectObject(own, old);
        DeleteObject(bitmap);
    }
    if (own) DeleteDC(own);
}

}  // namespace

bool Draw(const std::vector<Page>& pages, const std::string& fontFile, Picture& picture,
          std::string* error) {
    const PictureLayout layout = LayOut(pages);
    if (layout.width <= 0 || layout.height <= 0) {
        if (error) *error = "the panel has no rollups to draw";
        return false;
    }
    LentFont lent;
    if (!fontFile.empty()) {
        if (!lent.Load(fontFile, error)) return false;
        for (const Page& p : pages) {
            lent.SetOn(p.dialog);
            for (HWND c : Children(p.dialog)) lent.SetOn(c);
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = layout.width;
    info.bmiHeader.biHeight = -layout.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap || !bits) {
        if (dc) DeleteDC(dc);
        if (error)
            *error = "cannot make a bitmap of " + std::to_string(layout.width) + "x" +
                     std::to_string(layout.height) + " pixels";
        return false;
    }
    const HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, layout.width, layout.height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& p = pages[i];
        const PagePlace& at = layout.places[i];
        // A rollup's frame draws its own title bar above the page.
        if (IsWindowPage(p))
            DrawWindowFrame(dc, p, at.left, at.top, at.client);
        else
            PrintAt(dc, GetParent(p.dialog), 0, at.top - kTitleHeight, PRF_CLIENT | PRF_ERASEBKGND);
        // The page's own background and drawing first, then each visible control on it.
        PrintAt(dc, p.dialog, at.left, at.top, PRF_CLIENT | PRF_ERASEBKGND);
        for (HWND c : Children(p.dialog)) {
            if (!(StyleOf(c) & WS_VISIBLE)) continue;
            const RECT r = PixelRectIn(p.dialog, c);
            PrintAt(dc, c, at.left + r.left, at.top + r.top, kPrintAll);
        }
    }
    GdiFlush();
    picture.width = layout.width;
    picture.height = layout.height;
    picture.rgb.resize(static_cast<std::size_t>(layout.width) * layout.height * 3);
    const auto* bgra = static_cast<const std::uint8_t*>(bits);
    for (std::size_t k = 0; k < static_cast<std::size_t>(layout.width) * layout.height; ++k) {
        picture.rgb[k * 3] = bgra[k * 4 + 2];
        picture.rgb[k * 3 + 1] = bgra[k * 4 + 1];
        picture.rgb[k * 3 + 2] = bgra[k * 4];
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return true;
}

}  // namespace panel_view
#endif

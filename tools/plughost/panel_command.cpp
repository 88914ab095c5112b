#include "panel_command.h"

#include <CLI/CLI.hpp>
#include <hostapp/material_editor.h>
#include <hostapp/class_directory.h>
#include <hostapp/render/png_file.h>
#include <hostapp/ui_driver.h>
#include <hostapp/utilities_panel.h>
#include <sdk/custcont.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "class_lookup.h"
#include "demo_scene.h"
#include "font_file.h"
#include "param_names.h"
#include "render_command.h"

// The cross build has no TrueType rasteriser (nor PNG files); it lists panels but draws none.
#if __has_include(<stb/stb_truetype.h>)
#define PANEL_TRUETYPE 1
#else
#define PANEL_TRUETYPE 0
#endif

#if PANEL_TRUETYPE
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#endif

namespace panel_view {
namespace {

using Text = std::basic_string<MCHAR>;

std::string Utf8(const Text& t) { return WStr(std::basic_string_view<MCHAR>(t)).ToUTF8(); }

Text WindowTextOf(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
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
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Pixels to dialog units of the page, rounded to the nearest unit.
RECT DialogUnits(HWND page, RECT px) {
    RECT base{0, 0, 4, 8};
    MapDialogRect(page, &base);
    const auto du = [](LONG v, LONG unit, int per) {
        if (unit <= 0) return v;
        const long long n = static_cast<long long>(v) * per;
        return static_cast<LONG>(n >= 0 ? (n + unit / 2) / unit : -((-n + unit / 2) / unit));
    };
    // Place and size separately, as the template gives them: each rounds on its own.
    const LONG left = du(px.left, base.right, 4), top = du(px.top, base.bottom, 8);
    return RECT{left, top, left + du(px.right - px.left, base.right, 4),
                top + du(px.bottom - px.top, base.bottom, 8)};
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

Text ListSelection(HWND combo) {
    const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (sel < 0) return Text();
    MCHAR buf[256] = {0};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
    return Text(buf);
}

std::string StateOf(HWND c) {
    char buf[64] = {0};
    std::string s;
    if (IsClass(c, "Button")) {
        const DWORD type = StyleOf(c) & BS_TYPEMASK;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_GROUPBOX) {
            std::snprintf(buf, sizeof buf, "check=%d",
                          static_cast<int>(SendMessageW(c, BM_GETCHECK, 0, 0)));
            s = buf;
        }
    } else if (IsClass(c, "ComboBox")) {
        std::snprintf(buf, sizeof buf, "selection=%d",
                      static_cast<int>(SendMessageW(c, CB_GETCURSEL, 0, 0)));
        s = std::string(buf) + " \"" + Utf8(ListSelection(c)) + "\"";
    } else if (IsClass(c, "SpinnerControl")) {
        if (ISpinnerControl* sp = GetISpinner(c)) {
            std::snprintf(buf, sizeof buf, "value=%.4g", static_cast<double>(sp->GetFVal()));
            s = buf;
            ReleaseISpinner(sp);
        }
    } else if (IsClass(c, "ColorSwatch")) {
        if (IColorSwatch* sw = GetIColorSwatch(c)) {
            std::snprintf(buf, sizeof buf, "color=%06lX",
                          static_cast<unsigned long>(sw->GetColor()));
            s = buf;
            ReleaseIColorSwatch(sw);
        }
    }
    if (!IsWindowEnabled(c)) s += s.empty() ? "disabled" : " disabled";
    return s;
}

#if PANEL_TRUETYPE
// A picture being drawn: RGB pixels and a baked font.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), rgb_(static_cast<std::size_t>(w) * h * 3, 0) {}

    bool LoadFont(const std::string& file, std::string* error) {
        if (!ReadFontFile(Utf8Path(file), fontData_, error)) return false;
        const int offset = stbtt_GetFontOffsetForIndex(fontData_.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&font_, fontData_.data(), offset)) {
            if (error) *error = "cannot use the font " + file + ": not a TrueType font it can read";
            return false;
        }
        scale_ = stbtt_ScaleForPixelHeight(&font_, kFontPixels);
        int descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&font_, &ascent_, &descent, &gap);
        return true;
    }

    void Fill(RECT r, COLORREF c) {
        for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, h_); ++y)
            for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, w_); ++x)
                Put(x, y, c, 255);
    }
    void Frame(RECT r, COLORREF topLeft, COLORREF bottomRight) {
        Fill(RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
        Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
        Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    }
    int TextWidth(const Text& t) const {
        float x = 0.0f;
        for (MCHAR ch : t) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font_, ch, &advance, &bearing);
            x += static_cast<float>(advance) * scale_;
        }
        return static_cast<int>(x + 0.5f);
    }
    // One line at (x, y), y the top of the line; clipped to clip.
    void Line(const Text& t, int x, int y, COLORREF c, RECT clip) {
        float pen = static_cast<float>(x);
        const int baseline = y + static_cast<int>(static_cast<float>(ascent_) * scale_ + 0.5f);
        for (MCHAR ch : t) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font_, ch, &advance, &bearing);
            // A glyph far larger than the line is a broken font's: skipped, never allocated.
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(&font_, ch, scale_, scale_, &x0, &y0, &x1, &y1);
            if (x1 - x0 > kMaxGlyphPixels || y1 - y0 > kMaxGlyphPixels) {
                pen += static_cast<float>(advance) * scale_;
                continue;
            }
            int gw = 0, gh = 0, ox = 0, oy = 0;
            unsigned char* glyph =
                stbtt_GetCodepointBitmap(&font_, scale_, scale_, ch, &gw, &gh, &ox, &oy);
            if (!glyph) gw = gh = 0;
            const int left = static_cast<int>(pen + 0.5f) + ox;
            for (int j = 0; j < gh; ++j)
                for (int i = 0; i < gw; ++i) {
                    const int px = left + i, py = baseline + oy + j;
                    if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom)
                        continue;
                    Put(px, py, c, glyph[j * gw + i]);
                }
            stbtt_FreeBitmap(glyph, nullptr);
            pen += static_cast<float>(advance) * scale_;
        }
    }
    // Text in r, word-wrapped when it does not fit; align 0 left, 1 centre, 2 right.
    void Paragraph(const Text& t, RECT r, int align, COLORREF c, bool centreVertically = false) {
        std::vector<Text> lines;
        Text line, word;
        const int width = r.right - r.left;
        auto flushWord = [&] {
            const Text candidate = line.empty() ? word : line + MCHAR(' ') + word;
            if (!line.empty() && TextWidth(candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            word.clear();
        };
        for (MCHAR ch : t) {
            if (ch == ' ') {
                flushWord();
            } else if (ch == '\n') {
                flushWord();
                lines.push_back(line);
                line.clear();
            } else {
                word += ch;
            }
        }
        flushWord();
        if (!line.empty()) lines.push_back(line);
        const int lineHeight = kFontPixels + 2;
        int y = r.top;
        if (centreVertically)
            y = r.top + (r.bottom - r.top - lineHeight * static_cast<int>(lines.size())) / 2;
        for (const Text& l : lines) {
            const int lw = TextWidth(l);
            const int x =
                align == 1 ? r.left + (width - lw) / 2 : (align == 2 ? r.right - lw : r.left);
            Line(l, x, y, c, r);
            y += lineHeight;
        }
    }

    int Width() const { return w_; }
    int Height() const { return h_; }
    std::vector<std::uint8_t>& Pixels() { return rgb_; }

    static constexpr int kFontPixels = 11;
    static constexpr int kMaxGlyphPixels = 16 * kFontPixels;

private:
    void Put(LONG x, LONG y, COLORREF c, int alpha) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0) return;
        std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * w_ + x) * 3];
        const int channels[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<std::uint8_t>((channels[k] * alpha + p[k] * (255 - alpha)) / 255);
    }

    int w_, h_;
    std::vector<std::uint8_t> rgb_;
    std::vector<unsigned char> fontData_;
    stbtt_fontinfo font_{};
    float scale_ = 1.0f;
    int ascent_ = 0;
};

constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kGreyInk = RGB(128, 128, 128);
constexpr COLORREF kTitle = RGB(160, 160, 160);
constexpr int kTitleHeight = 16;

RECT Offset(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void DrawControl(Canvas& cv, HWND page, HWND c, int dx, int dy) {
    if (!(StyleOf(c) & WS_VISIBLE)) return;
    const RECT r = Offset(PixelRectIn(page, c), dx, dy);
    const Text text = WindowTextOf(c);
    const COLORREF ink = IsWindowEnabled(c) ? kInk : kGreyInk;
    const int h = r.bottom - r.top;
    if (IsClass(c, "Static")) {
        const DWORD align = StyleOf(c) & 3;
        cv.Paragraph(text, r, align == SS_CENTER ? 1 : (align == SS_RIGHT ? 2 : 0), ink);
    } else if (IsClass(c, "Button")) {
        const DWORD type = StyleOf(c) & BS_TYPEMASK;
        const auto check = static_cast<int>(SendMessageW(c, BM_GETCHECK, 0, 0));
        if (type == BS_GROUPBOX) {
            const int mid = r.top + Canvas::kFontPixels / 2;
            cv.Frame(RECT{r.left, mid, r.right, r.bottom}, kShadow, kLight);
            const RECT label{r.left + 6, r.top, r.left + 10 + cv.TextWidth(text), r.top + 14};
            cv.Fill(label, kFace);
            cv.Paragraph(text, RECT{label.left + 2, label.top, label.right, label.bottom}, 0, ink);
        } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            cv.Fill(r, kFace);
            cv.Frame(r, kLight, kShadow);
            cv.Paragraph(text, r, 1, ink, true);
        } else {
            const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
            const int box = 11;
            const RECT b{r.left, r.top + (h - box) / 2, r.left + box, r.top + (h - box) / 2 + box};
            cv.Fill(b, check == BST_INDETERMINATE ? kFace : kLight);
            cv.Frame(b, kShadow, kLight);
            if (check == BST_CHECKED)
                cv.Fill(RECT{b.left + 3, b.top + 3, b.right - 3, b.bottom - 3}, ink);
            else if (check == BST_INDETERMINATE)
                cv.Fill(RECT{b.left + 3, b.top + 3, b.right - 3, b.bottom - 3}, kShadow);
            (void)radio;
            cv.Paragraph(text, RECT{b.right + 4, r.top, r.right, r.bottom}, 0, ink, true);
        }
    } else if (IsClass(c, "ComboBox") || IsClass(c, "CustEdit")) {
        const bool list = IsClass(c, "ComboBox");
        cv.Fill(r, kLight);
        cv.Frame(r, kShadow, kLight);
        const Text shown = list ? ListSelection(c) : text;
        cv.Paragraph(shown, RECT{r.left + 3, r.top, r.right - (list ? h : 2), r.bottom}, 0, ink,
                     true);
        if (list) {
            const RECT arrow{r.right - h, r.top + 1, r.right - 1, r.bottom - 1};
            cv.Fill(arrow, kFace);
            cv.Frame(arrow, kLight, kShadow);
            const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
            for (int k = 0; k < 4; ++k)
                cv.Fill(RECT{cx - 3 + k, cy - 1 + k, cx + 4 - k, cy + k}, ink);
        }
    } else if (IsClass(c, "SpinnerControl")) {
        cv.Fill(r, kFace);
        const RECT up{r.left, r.top, r.right, r.top + h / 2};
        const RECT down{r.left, r.top + h / 2, r.right, r.bottom};
        cv.Frame(up, kLight, kShadow);
        cv.Frame(down, kLight, kShadow);
        const int cx = (r.left + r.right) / 2;
        for (int k = 0; k < 2; ++k) {
            cv.Fill(RECT{cx - k, up.top + 2 + k, cx + 1 + k, up.top + 3 + k}, ink);
            cv.Fill(RECT{cx - k, down.bottom - 3 - k, cx + 1 + k, down.bottom - 2 - k}, ink);
        }
    } else if (IsClass(c, "CustButton")) {
        cv.Fill(r, kFace);
        cv.Frame(r, kLight, kShadow);
        cv.Paragraph(text, RECT{r.left + 2, r.top, r.right - 2, r.bottom}, 1, ink, true);
    } else if (IsClass(c, "ColorSwatch")) {
        COLORREF colour = 0;
        if (IColorSwatch* s = GetIColorSwatch(c)) {
            colour = s->GetColor();
            ReleaseIColorSwatch(s);
        }
        cv.Fill(r, colour);
        cv.Frame(r, kShadow, kLight);
    }
}

#endif

}  // namespace

std::vector<Page> EditorPages(const MaterialEditor& editor) {
    std::vector<Page> pages;
    for (int i = 0; i < editor.RollupCount(); ++i)
        pages.push_back(Page{Utf8(Text(editor.RollupTitle(i).data())), editor.RollupDialog(i)});
    return pages;
}

std::vector<Page> UtilityPages(const UtilitiesPanel& panel) {
    std::vector<Page> pages;
    for (int i = 0; i < panel.RollupCount(); ++i)
        pages.push_back(Page{Utf8(Text(panel.RollupTitle(i).data())), panel.RollupDialog(i)});
    return pages;
}

std::vector<Page> FloaterPages(HWND mainWindow) {
    struct Search {
        HWND owner;
        std::vector<Page> pages;
    } search{mainWindow, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (IsWindowVisible(w) && GetWindow(w, GW_OWNER) == s->owner)
                s->pages.push_back(Page{Utf8(WindowTextOf(w)), w});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.pages;
}

std::string Describe(const std::vector<Page>& pages) {
    std::string out;
    char buf[128];
    for (const Page& p : pages) {
        RECT client{};
        GetClientRect(p.dialog, &client);
        const RECT size = DialogUnits(p.dialog, client);
        std::snprintf(buf, sizeof buf, "page \"%s\" %ldx%ld\n", p.title.c_str(),
                      static_cast<long>(size.right), static_cast<long>(size.bottom));
        out += buf;
        for (HWND c : Children(p.dialog)) {
            const RECT du = DialogUnits(p.dialog, PixelRectIn(p.dialog, c));
            std::snprintf(buf, sizeof buf, "  %d %s %ld,%ld,%ld,%ld ", GetDlgCtrlID(c) & 0xFFFF,
                          Utf8(ClassOf(c)).c_str(), static_cast<long>(du.left),
                          static_cast<long>(du.top), static_cast<long>(du.right - du.left),
                          static_cast<long>(du.bottom - du.top));
            out += buf;
            // A list's own text is its selection on some platforms; the state names it.
            std::string text = IsClass(c, "ComboBox") ? std::string() : Utf8(WindowTextOf(c));
            for (std::size_t at = text.find('\n'); at != std::string::npos;
                 at = text.find('\n', at))
                text.replace(at, 1, "\\n");
            out += "\"" + text + "\"";
            const std::string state = StateOf(c);
            if (!state.empty()) out += " " + state;
            out += "\n";
        }
    }
    return out;
}

#if PANEL_TRUETYPE
bool Draw(const std::vector<Page>& pages, const std::string& fontFile, Picture& picture,
          std::string* error) {
    int width = 0, height = 0;
    for (const Page& p : pages) {
        RECT r{};
        GetClientRect(p.dialog, &r);
        width = std::max<int>(width, r.right);
        height += kTitleHeight + r.bottom + 2;
    }
    if (width <= 0 || height <= 0) {
        if (error) *error = "the panel has no rollups to draw";
        return false;
    }
    Canvas cv(width, height);
    if (!cv.LoadFont(fontFile, error)) return false;
    cv.Fill(RECT{0, 0, width, height}, kFace);
    int y = 0;
    for (const Page& p : pages) {
        RECT r{};
        GetClientRect(p.dialog, &r);
        const RECT title{0, y, width, y + kTitleHeight};
        cv.Fill(title, kTitle);
        cv.Frame(title, kLight, kShadow);
        Text t;
        for (unsigned char ch : p.title) t += static_cast<MCHAR>(ch);
        cv.Paragraph(t, title, 1, kInk, true);
        y += kTitleHeight;
        for (HWND c : Children(p.dialog)) DrawControl(cv, p.dialog, c, 0, y);
        y += r.bottom + 2;
    }
    picture.width = cv.Width();
    picture.height = cv.Height();
    picture.rgb = std::move(cv.Pixels());
    return true;
}

#else
bool Draw(const std::vector<Page>&, const std::string&, Picture&, std::string* error) {
    if (error) *error = "this build draws no panels";
    return false;
}
#endif

const char* DefaultFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

}  // namespace panel_view

namespace {

struct PanelOptions {
    std::string className;
    std::string output = "panel.png";
    std::string font = panel_view::DefaultFontFile();
    std::vector<std::string> sets;
    bool describe = false;
};

int Fail(const std::string& why) {
    std::cerr << "plughost panel: " << why << "\n";
    return 1;
}

// Lists (when asked) and draws the pages to the output file.
int Show(const PanelOptions& o, const std::vector<panel_view::Page>& pages) {
    if (o.describe) std::cout << panel_view::Describe(pages);
    panel_view::Picture picture;
    std::string error;
    if (!panel_view::Draw(pages, o.font, picture, &error) ||
        !render::WritePngFile(Utf8Path(o.output), picture.width, picture.height, picture.rgb,
                              &error))
        return Fail(error);
    return 0;
}

HWND ChildWithText(HWND page, const MCHAR* text) {
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        MCHAR buf[64] = {0};
        GetWindowTextW(c, buf, 64);
        if (MSTR(buf) == MSTR(text)) return c;
    }
    return nullptr;
}

// A utility: its command-panel rollup, and the floater its "Floater" button opens.
int RunUtilityPanel(const PanelOptions& o, ClassDesc* cd) {
    if (!o.sets.empty()) return Fail("a utility has no parameters to set");
    auto* utility = static_cast<UtilityObj*>(cd->Create(FALSE));
    if (!utility) return Fail("class \"" + o.className + "\" could not create an object");
    UtilitiesPanel panel;
    ui_driver::OpenUtility(panel, utility);
    std::vector<panel_view::Page> pages = panel_view::UtilityPages(panel);
    for (const panel_view::Page& p : std::vector<panel_view::Page>(pages))
        if (HWND floater = ChildWithText(p.dialog, _M("Floater"))) ui_driver::Click(floater);
    for (const panel_view::Page& p : panel_view::FloaterPages(panel.GetMainHWnd()))
        if (p.dialog != panel.CommandPanelWindow()) pages.push_back(p);
    const int status =
        pages.empty() ? Fail("class \"" + o.className + "\" opened no panel") : Show(o, pages);
    ui_driver::CloseUtility(panel);
    return status;
}

int RunPanel(const PanelOptions& o) {
    std::string error;
    if (!CheckOutputFile(Utf8Path(o.output), &error)) return Fail(error);
    if (PANEL_TRUETYPE && !CheckFontFile(Utf8Path(o.font), &error)) return Fail(error);
    RenderHost host;
    if (!host.Start(&error)) return Fail(error);
    ClassDesc* cd = FindClassNamed(o.className);
    if (cd && cd->SuperClassID() == UTILITY_CLASS_ID) return RunUtilityPanel(o, cd);
    ReferenceTarget* obj = CreateByName(host, o.className, 0, &error);
    if (!obj) return Fail(error);
    const SClass_ID sc = obj->SuperClassID();
    if (sc != TEXMAP_CLASS_ID && sc != MATERIAL_CLASS_ID) {
        obj->DeleteMe();
        return Fail("class \"" + o.className + "\" has no material-editor panel");
    }
    ParameterSetter setter(obj);
    for (const std::string& s : o.sets) {
        const std::size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0) {
            obj->DeleteMe();
            return Fail("setting \"" + s + "\" must be NAME=VALUE");
        }
        std::string warning;
        if (!setter.Add(s.substr(0, eq), s.substr(eq + 1), &error, &warning)) {
            obj->DeleteMe();
            return Fail(error);
        }
        if (!warning.empty()) std::cerr << "plughost panel: warning: " << warning << "\n";
    }
    // A bitmap's file is an input like any other: a missing one is refused, not drawn.
    if (!setter.Apply(0, false, &error) || !CheckBitmaps(obj, 0, &error)) {
        obj->DeleteMe();
        return Fail(error);
    }
    int status = 0;
    {
        MaterialEditor editor;
        if (!ui_driver::OpenPanel(editor, static_cast<MtlBase*>(obj))) {
            status = Fail("class \"" + o.className + "\" opened no panel");
        } else {
            status = Show(o, panel_view::EditorPages(editor));
        }
        ui_driver::ClosePanel(editor);
    }
    obj->DeleteMe();
    return status;
}

}  // namespace

void AddPanelCommand(CLI::App& app) {
    auto options = std::make_shared<PanelOptions>();
    CLI::App* cmd =
        app.add_subcommand("panel", "Draw the editor panel of a plug-in class to a PNG");
    cmd->add_option("class", options->className,
                    "Class name, such as Grainfield or \"Utility Material\"")
        ->required();
    cmd->add_option("-o,--output", options->output, "PNG file to write")->capture_default_str();
    cmd->add_option("--set", options->sets, "Parameter NAME=VALUE (colours as r,g,b)");
    cmd->add_option("--font", options->font, "TrueType font for the texts")->capture_default_str();
    cmd->add_flag("--describe", options->describe,
                  "Also list every control (ID, class, dialog units, text, state)");
    cmd->callback([options] {
        if (int status = RunPanel(*options)) throw CLI::RuntimeError(status);
    });
}

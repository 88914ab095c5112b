// The native panel painter: each control drawn from its state (text, check, value, colour,
// image) with a TrueType font, as the template places it. Built where stb_truetype is.
#include "panel_command.h"

#if PANEL_TRUETYPE
#include <hostapp/headless/image_list_pixels.h>
#include <sdk/custcont.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "font_file.h"
#include "panel_layout.h"
#include "render_command.h"
#include "truetype_face.h"

namespace panel_view {
namespace {

// A picture being drawn: RGB pixels and a baked font.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), rgb_(static_cast<std::size_t>(w) * h * 3, 0) {}

    // Has to succeed before any text is measured or drawn, since TextWidth and Line take their
    // metrics and glyphs from face_.
    bool LoadFont(const std::string& file, std::string* error) {
        std::vector<unsigned char> bytes;
        if (!ReadFontFile(Utf8Path(file), bytes, error)) return false;
        std::string why;
        if (!face_.Load(std::move(bytes), static_cast<float>(kFontPixels), &why)) {
            if (error) *error = "cannot use the font " + file + ": " + why;
            return false;
        }
        return true;
    }

    // Right and bottom are exclusive. The rectangle is cut to the picture first, so one partly
    // outside is drawn in part, and an empty or inverted one not at all.
    void Fill(RECT r, COLORREF c) {
        for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, h_); ++y)
            for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, w_); ++x)
                Put(x, y, c, 255);
    }
    // The bottom and right edges are filled last, so the top right and bottom left corner pixels
    // take bottomRight. Swapping the two colours turns a raised edge into a sunken one.
    void Frame(RECT r, COLORREF topLeft, COLORREF bottomRight) {
        Fill(RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
        Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
        Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    }
    // The sum is rounded once, at the end; rounding each advance would let the error grow with the
    // length of the text.
    int TextWidth(const Text& t) const {
        float x = 0.0f;
        for (MCHAR ch : t) x += face_.Advance(static_cast<char32_t>(ch));
        return static_cast<int>(x + 0.5f);
    }
    // One line at (x, y), y the top of the line; clipped to clip.
    void Line(const Text& t, int x, int y, COLORREF c, RECT clip) {
        // The pen stays fractional and is rounded only to place a glyph, so spacing errors do not
        // add up. With advances of 5.4 from x = 0, the first three glyphs are placed from 0, 5 and
        // 11 (10.8 rounded).
        float pen = static_cast<float>(x);
        const int baseline = y + static_cast<int>(face_.Ascent() + 0.5f);
        for (MCHAR ch : t) {
            const GlyphBitmap glyph = face_.Draw(static_cast<char32_t>(ch));
            const int left = static_cast<int>(pen + 0.5f) + glyph.left;
            for (int j = 0; j < glyph.height; ++j)
                for (int i = 0; i < glyph.width; ++i) {
                    const int px = left + i, py = baseline + glyph.top + j;
                    if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom)
                        continue;
                    // Coverage serves as alpha, so soft glyph edges blend with what is already
                    // there; a background has to be filled before its text.
                    Put(px, py, c, glyph.coverage[static_cast<std::size_t>(j) * glyph.width + i]);
                }
            pen += face_.Advance(static_cast<char32_t>(ch));
        }
    }
    // Text in r, word-wrapped when it does not fit; align 0 left, 1 centre, 2 right.
    void Paragraph(const Text& t, RECT r, int align, COLORREF c, bool centreVertically = false) {
        std::vector<Text> lines;
        Text line, word;
        const int width = r.right - r.left;
        // Joins the finished word to the current line, or starts a new line with it if the result
        // would be too wide. A word wider than r is not split: it gets a line to itself and Line
        // clips it. An empty word, from a second space in a row, still adds its space, except at
        // the start of a line.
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
                // A newline closes its line even if that line is empty, so two in a row leave a
                // blank line. One at the very end adds nothing, because only a non-empty rest is
                // pushed after the loop.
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
        // Lines are 13 pixels apart, so a single line in a box 23 high starts 5 below its top.
        // Text taller than the box starts above it, and Line clips what sticks out.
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

    // The Windows painter asks CreateFontW for the same height of 11; the two have to change
    // together or the pictures' text sizes part.
    static constexpr int kFontPixels = 11;

private:
    // Blends c over the pixel by alpha out of 255: black at 128 over a grey of 245 leaves 245 *
    // 127 / 255 = 122. The bounds are tested here because Line clips only to its own rectangle,
    // which may reach past the picture.
    void Put(LONG x, LONG y, COLORREF c, int alpha) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0) return;
        std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * w_ + x) * 3];
        const int channels[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<std::uint8_t>((channels[k] * alpha + p[k] * (255 - alpha)) / 255);
    }

    int w_, h_;
    std::vector<std::uint8_t> rgb_;
    TrueTypeFace face_;
};

// Wine's default system colours (button face, highlight, shadow, text, grey text), so the
// native picture and the one Windows draws under Wine differ only where the drawing does.
constexpr COLORREF kFace = RGB(245, 245, 245);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(166, 166, 166);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kGreyInk = RGB(166, 166, 166);
// A rollup's title bar, as the host's rollup frames draw it: highlight text on shadow.
constexpr COLORREF kTitle = kShadow;
constexpr COLORREF kTitleText = kLight;

RECT Offset(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The classic tick, 7 by 7 pixels, one column at a time: its top row and its height.
void DrawTick(Canvas& cv, int x, int y, COLORREF ink) {
    // Every column is 3 pixels high. Column 2 is the lowest, covering rows 4 to 6, and column 6
    // the highest, covering rows 0 to 2, which makes up the 7 rows.
    constexpr int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) cv.Fill(RECT{x + i, y + kTop[i], x + i + 1, y + kTop[i] + 3}, ink);
}

// A round radio button 12 pixels across: a sunken ring and, when set, its dot.
void DrawRadio(Canvas& cv, int x, int y, bool set, COLORREF ink) {
    // The middle of pixels 0 to 11 falls between two pixels, hence the half. The limits below are
    // squared radii: 6 for the outside, 4.5 for the ring's inner edge and 2 for the dot. Pixel (0,
    // 5) has d2 = 30.5 and dx + dy = -6, so it is a dark ring pixel.
    constexpr float kCentre = 5.5f;
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) {
            const float dx = static_cast<float>(i) - kCentre, dy = static_cast<float>(j) - kCentre;
            const float d2 = dx * dx + dy * dy;
            COLORREF c;
            if (d2 > 36.0f)
                continue;
            else if (d2 > 20.25f)  // the ring, dark above the diagonal and light below it
                c = dx + dy < 0.0f ? kShadow : kLight;
            else
                c = set && d2 <= 4.0f ? ink : kLight;
            cv.Fill(RECT{x + i, y + j, x + i + 1, y + j + 1}, c);
        }
}

// The image the button's image list holds for its state, centred; false without one.
bool DrawButtonImage(Canvas& cv, HWND button, RECT r) {
    ICustButton* b = GetICustButton(button);
    if (!b) return false;
    // Only the enabled and disabled "out" images are chosen, so a pressed or checked button shows
    // the same image as a released one.
    const CustButtonImageState state = IsWindowEnabled(button) ? CBI_OUT_ENABLED : CBI_OUT_DISABLED;
    HIMAGELIST list = b->GetImageList();
    const int index = b->GetImageIndex(state);
    ReleaseICustButton(b);
    ImageListPixels image;
    // Nothing has been painted when this fails, so DrawControl can draw the caption instead.
    if (!list || index < 0 || !ReadImageListPixels(list, index, image)) return false;
    const int x = r.left + (r.right - r.left - image.width) / 2;
    const int y = r.top + (r.bottom - r.top - image.height) / 2;
    for (int j = 0; j < image.height; ++j)
        for (int i = 0; i < image.width; ++i) {
            // The low 24 bits are the colour and a flag above them marks opaque pixels; the others
            // are skipped, which leaves the button face showing.
            const COLORREF p = image.pixels[static_cast<std::size_t>(j) * image.width + i];
            if (p & IMAGE_PIXEL_OPAQUE)
                cv.Fill(RECT{x + i, y + j, x + i + 1, y + j + 1}, p & 0xFFFFFFu);
        }
    return true;
}

// Chooses the drawing by window class and, for buttons, by style; a visible control of a class not
// handled here leaves no mark. dx and dy are the page's client origin in the picture. The
// visibility test reads the control's own style bit, so hidden parent windows do not matter.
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
            // The frame's top edge runs through the middle of the caption, so the label area is
            // blanked after the frame and before the text. A caption 30 pixels wide blanks 34, 2
            // on either side. The inside is not filled, so controls drawn before the group box
            // survive.
            const int mid = r.top + Canvas::kFontPixels / 2;
            cv.Frame(RECT{r.left, mid, r.right, r.bottom}, kShadow, kLight);
            const RECT label{r.left + 6, r.top, r.left + 10 + cv.TextWidth(text), r.top + 14};
            cv.Fill(label, kFace);
            cv.Paragraph(text, RECT{label.left + 2, label.top, label.right, label.bottom}, 0, ink);
        } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            cv.Fill(r, kFace);
            cv.Frame(r, kLight, kShadow);
            cv.Paragraph(text, r, 1, ink, true);
        } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            const int d = 12;
            const int top = r.top + (h - d) / 2;
            DrawRadio(cv, r.left, top, check == BST_CHECKED, ink);
            cv.Paragraph(text, RECT{r.left + d + 4, r.top, r.right, r.bottom}, 0, ink, true);
        } else {
            // Any button style not matched above is drawn as a check box. The 7-pixel tick sits 3
            // pixels in from each side of the 13-pixel box.
            const int box = 13;
            const RECT b{r.left, r.top + (h - box) / 2, r.left + box, r.top + (h - box) / 2 + box};
            // The third state as the classic look draws it: a grey tick on the face colour.
            cv.Fill(b, check == BST_INDETERMINATE ? kFace : kLight);
            cv.Frame(b, kShadow, kLight);
            if (check == BST_CHECKED || check == BST_INDETERMINATE)
                DrawTick(cv, b.left + 3, b.top + 3, check == BST_CHECKED ? ink : kShadow);
            cv.Paragraph(text, RECT{b.right + 4, r.top, r.right, r.bottom}, 0, ink, true);
        }
    } else if (IsClass(c, "ComboBox") || IsClass(c, "CustEdit")) {
        const bool list = IsClass(c, "ComboBox");
        cv.Fill(r, kLight);
        cv.Frame(r, kShadow, kLight);
        // A list shows its selected entry, blank without one, and gives up a strip as wide as the
        // control is high for the arrow button.
        const Text shown = list ? ListSelection(c) : text;
        cv.Paragraph(shown, RECT{r.left + 3, r.top, r.right - (list ? h : 2), r.bottom}, 0, ink,
                     true);
        if (list) {
            const RECT arrow{r.right - h, r.top + 1, r.right - 1, r.bottom - 1};
            cv.Fill(arrow, kFace);
            cv.Frame(arrow, kLight, kShadow);
            // The arrow is four centred rows, 7, 5, 3 and 1 pixels wide, so it points down.
            const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
            for (int k = 0; k < 4; ++k)
                cv.Fill(RECT{cx - 3 + k, cy - 1 + k, cx + 4 - k, cy + k}, ink);
        }
    } else if (IsClass(c, "SpinnerControl")) {
        cv.Fill(r, kFace);
        // With an odd height the lower button gets the spare pixel: 15 splits into 7 and 8.
        const RECT up{r.left, r.top, r.right, r.top + h / 2};
        const RECT down{r.left, r.top + h / 2, r.right, r.bottom};
        cv.Frame(up, kLight, kShadow);
        cv.Frame(down, kLight, kShadow);
        const int cx = (r.left + r.right) / 2;
        for (int k = 0; k < 2; ++k) {
            // Each arrow is a 1-pixel tip and a 3-pixel base. The upper one is placed from the top
            // of its button and the lower one from the bottom, which mirrors them.
            cv.Fill(RECT{cx - k, up.top + 2 + k, cx + 1 + k, up.top + 3 + k}, ink);
            cv.Fill(RECT{cx - k, down.bottom - 3 - k, cx + 1 + k, down.bottom - 2 - k}, ink);
        }
    } else if (IsClass(c, "CustButton")) {
        cv.Fill(r, kFace);
        cv.Frame(r, kLight, kShadow);
        if (!DrawButtonImage(cv, c, r))
            cv.Paragraph(text, RECT{r.left + 2, r.top, r.right - 2, r.bottom}, 1, ink, true);
    } else if (IsClass(c, "ColorSwatch")) {
        // Stays black if the window gives no swatch interface.
        COLORREF colour = 0;
        if (IColorSwatch* s = GetIColorSwatch(c)) {
            colour = s->GetColor();
            ReleaseIColorSwatch(s);
        }
        cv.Fill(r, colour);
        cv.Frame(r, kShadow, kLight);
    }
}

// Wine's active caption and its text.
constexpr COLORREF kCaption = RGB(50, 150, 250);
constexpr COLORREF kCaptionText = RGB(0, 0, 0);

// A caption box (close or minimise) at x, with its glyph.
void DrawCaptionBox(Canvas& cv, int x, int y, bool close) {
    const RECT box{x, y, x + 16, y + 14};
    cv.Fill(box, kFace);
    cv.Frame(box, kLight, kShadow);
    if (close) {
        // Two strokes, each 2 pixels wide, step towards each other over 7 rows; at k = 3 both
        // cover x + 7 and x + 8, the middle of the cross.
        for (int k = 0; k < 7; ++k) {
            cv.Fill(RECT{x + 4 + k, y + 3 + k, x + 6 + k, y + 4 + k}, kInk);
            cv.Fill(RECT{x + 10 - k, y + 3 + k, x + 12 - k, y + 4 + k}, kInk);
        }
    } else {
        cv.Fill(RECT{x + 4, y + 9, x + 10, y + 11}, kInk);
    }
}

// The window frame and caption around a page whose client area starts at (x, y).
void DrawWindowFrame(Canvas& cv, const Page& p, int x, int y) {
    // Works outwards from the client area, so it fits only while LayOut reserves the same border
    // and caption heights above and around it. The client area itself is not filled here; its
    // background comes from Draw.
    const RECT client = ClientOf(p);
    const RECT outer{x - kWindowBorder, y - kCaptionHeight - kWindowBorder,
                     x + client.right + kWindowBorder, y + client.bottom + kWindowBorder};
    cv.Frame(outer, kLight, kShadow);
    const RECT caption{x, outer.top + kWindowBorder, x + client.right, y - 1};
    cv.Fill(caption, kCaption);
    cv.Paragraph(Wide(p.title), RECT{caption.left + 4, caption.top, caption.right, caption.bottom},
                 0, kCaptionText, true);
    const DWORD style = StyleOf(p.dialog);
    // The right edge moves left as boxes are placed. With caption.right at 200 the close box
    // starts at 182 and the minimise box at 164; without a system menu the minimise box takes 182.
    // They are drawn after the title and so cover it where they meet.
    int right = caption.right - 2;
    if (style & WS_SYSMENU) {
        right -= 16;
        DrawCaptionBox(cv, right, caption.top + 1, true);
        right -= 2;
    }
    if (style & WS_MINIMIZEBOX) {
        right -= 16;
        DrawCaptionBox(cv, right, caption.top + 1, false);
    }
}

}  // namespace

bool Draw(const std::vector<Page>& pages, const std::string& fontFile, Picture& picture,
          std::string* error) {
    const PictureLayout layout = LayOut(pages);
    // This also catches an empty page list, for which LayOut returns 0 by 0.
    if (layout.width <= 0 || layout.height <= 0) {
        if (error) *error = "the panel has no rollups to draw";
        return false;
    }
    Canvas cv(layout.width, layout.height);
    if (!cv.LoadFont(fontFile, error)) return false;
    // The canvas starts out black, so this fill is the background of the pages and of the gaps
    // between them.
    cv.Fill(RECT{0, 0, layout.width, layout.height}, kFace);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& p = pages[i];
        const PagePlace& at = layout.places[i];
        if (IsWindowPage(p)) {
            DrawWindowFrame(cv, p, at.left, at.top);
        } else {
            // Each rollup at its own width: the title spans what its contents span.
            const RECT title{0, at.top - kTitleHeight, at.client.right, at.top};
            cv.Fill(title, kTitle);
            cv.Frame(title, kLight, kShadow);
            cv.Paragraph(Wide(p.title), title, 1, kTitleText, true);
        }
        // Children come in sibling order, so where two overlap the later one is painted on top.
        for (HWND c : Children(p.dialog)) DrawControl(cv, p.dialog, c, at.left, at.top);
    }
    picture.width = cv.Width();
    picture.height = cv.Height();
    // The pixels are moved out, so cv must not be drawn on after this. The caller's picture is
    // written only here, once nothing can fail any more, and keeps its old content when Draw
    // returns false.
    picture.rgb = std::move(cv.Pixels());
    return true;
}

}  // namespace panel_view
#endif

// The open panels as a user sees them. Natively: drawn and compared with golden pictures
// (a small tolerance; a failure writes the actual picture and a difference picture into the
// working folder). On Windows: captured as the window system draws them, every control on
// the same pixels as natively, the picture's edges where the native picture has them and
// the share of differing pixels bounded (and reported). On every platform:
// the structure of each open panel (control IDs, rectangles in dialog units, texts, states)
// compared with the one stored from the native build, so that the headless subset and the
// real USER32 are shown to build the same panels.
// DROX_UPDATE_GOLDEN=1 rewrites the stored files from this build.
#include <hostapp/io/png_file.h>
#include <hostapp/ui/ui_driver.h>
#include <hostapp/ui/utilities_panel.h>
#include <sdk/utilapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "panel_command.h"
#include "panel_layout.h"
#include "panel_fixture.h"

using namespace paneltest;

namespace {

const std::filesystem::path kGolden = DROX_PANEL_GOLDEN_DIR;

#ifndef _WIN32
// Golden files are written by the native build only.
bool Updating() {
    const char* v = std::getenv("DROX_UPDATE_GOLDEN");
    return v && *v == '1';
}
#endif

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// "  ID CLASS x,y,w,h REST": a control line split into what must match exactly and the
// rectangle, which platforms may round a unit apart (a closed list's height is the system's).
struct ControlLine {
    std::string head;
    int rect[4] = {0, 0, 0, 0};
    std::string rest;
    bool parsed = false;
};

ControlLine Parse(const std::string& line) {
    ControlLine c;
    std::istringstream in(line);
    std::string id, cls, rect;
    if (line.rfind("  ", 0) != 0 || !(in >> id >> cls >> rect)) return c;
    if (std::sscanf(rect.c_str(), "%d,%d,%d,%d", &c.rect[0], &c.rect[1], &c.rect[2], &c.rect[3]) !=
        4)
        return c;
    c.head = id + " " + cls;
    std::getline(in, c.rest);
    c.parsed = true;
    return c;
}

void ExpectSameStructure(const std::string& actual, const std::string& expected) {
    const std::vector<std::string> a = Lines(actual), e = Lines(expected);
    ASSERT_EQ(a.size(), e.size()) << actual;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const ControlLine ca = Parse(a[i]), ce = Parse(e[i]);
        if (!ce.parsed) {
            EXPECT_EQ(a[i], e[i]);
            continue;
        }
        ASSERT_TRUE(ca.parsed) << a[i];
        EXPECT_EQ(ca.head, ce.head) << "line " << i;
        EXPECT_EQ(ca.rest, ce.rest) << ce.head;
        const bool list = ce.head.find("ComboBox") != std::string::npos;
        for (int k = 0; k < 4; ++k) {
            if (list && k == 3) continue;
            EXPECT_LE(std::abs(ca.rect[k] - ce.rect[k]), 1) << ce.head << " rect[" << k << "]";
        }
    }
}

// Mean absolute channel difference, the share of pixels off by more than 64, and the
// share of pixels that differ at all.
struct Difference {
    double mean = 0.0;
    double farShare = 0.0;
    double differingShare = 0.0;
};

Difference Compare(const panel_view::Picture& p, const std::vector<std::uint8_t>& rgba,
                   std::vector<std::uint8_t>& diff) {
    Difference d;
    const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
    diff.assign(n * 3, 0);
    std::size_t farPixels = 0, differing = 0;
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int k = 0; k < 3; ++k) {
            const int delta = std::abs(int{p.rgb[i * 3 + k]} - int{rgba[i * 4 + k]});
            total += delta;
            worst = std::max(worst, delta);
        }
        if (worst > 64) ++farPixels;
        if (worst > 0) ++differing;
        for (int k = 0; k < 3; ++k)
            diff[i * 3 + k] = static_cast<std::uint8_t>(std::min(255, worst * 4));
    }
    d.mean = total / static_cast<double>(n * 3);
    d.farShare = static_cast<double>(farPixels) / static_cast<double>(n);
    d.differingShare = static_cast<double>(differing) / static_cast<double>(n);
    return d;
}

// Where the luminance steps by more than 40 of 255 from a pixel to the next one to its
// right (across: vertical edges) or below it (down: horizontal edges).
struct EdgeMap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> across, down;
};

EdgeMap Edges(const std::uint8_t* pixels, int channels, int width, int height) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    EdgeMap e{width, height, std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(n)};
    auto luminance = [&](int x, int y) {
        const std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * width + x) * channels;
        return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const int here = luminance(x, y);
            if (x + 1 < width) e.across[i] = std::abs(luminance(x + 1, y) - here) > 40 ? 1 : 0;
            if (y + 1 < height) e.down[i] = std::abs(luminance(x, y + 1) - here) > 40 ? 1 : 0;
        }
    }
    return e;
}

// The share of the reference's edges that `other` has dx, dy pixels further on.
double EdgesMet(const std::vector<std::uint8_t>& reference, const std::vector<std::uint8_t>& other,
                int width, int height, int dx, int dy) {
    std::size_t total = 0, met = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!reference[static_cast<std::size_t>(y) * width + x]) continue;
            ++total;
            const int ox = x + dx, oy = y + dy;
            if (ox >= 0 && ox < width && oy >= 0 && oy < height &&
                other[static_cast<std::size_t>(oy) * width + ox])
                ++met;
        }
    }
    return total ? static_cast<double>(met) / static_cast<double>(total) : 0.0;
}

// Whether a picture of the golden one's size lines up with it: it has at the same pixels at
// least kMinEdgesMet of the golden picture's vertical edges and of its horizontal ones, and
// more of them there than moved up to kSearch pixels along either axis. Fonts differ
// between platforms, control frames do not: a blank picture meets no edges, a shifted one
// meets them away from their place.
constexpr double kMinEdgesMet = 0.40;
constexpr int kSearch = 12;

struct Alignment {
    double across = 0.0, down = 0.0;  // shares of the golden edges met in place
    bool bestInPlace = true;
    bool LinesUp() const { return bestInPlace && across >= kMinEdgesMet && down >= kMinEdgesMet; }
};

Alignment Align(const EdgeMap& golden, const EdgeMap& picture) {
    const int w = golden.width, h = golden.height;
    Alignment a;
    a.across = EdgesMet(golden.across, picture.across, w, h, 0, 0);
    a.down = EdgesMet(golden.down, picture.down, w, h, 0, 0);
    for (int s = -kSearch; s <= kSearch; ++s) {
        if (s == 0) continue;
        if (EdgesMet(golden.across, picture.across, w, h, s, 0) >= a.across ||
            EdgesMet(golden.down, picture.down, w, h, 0, s) >= a.down)
            a.bestInPlace = false;
    }
    return a;
}

void CheckStructure(const std::vector<panel_view::Page>& pages, const std::string& golden) {
    const std::string dump = panel_view::Describe(pages);
    const std::filesystem::path file = kGolden / (golden + ".txt");
#if !defined(_WIN32)
    if (Updating()) {
        std::ofstream(file, std::ios::binary) << dump;
        return;
    }
#endif
    const std::string stored = ReadFile(file);
    ASSERT_FALSE(stored.empty()) << "no stored structure " << file.string();
    ExpectSameStructure(dump, stored);
}

// Every control's rectangle in picture pixels, one line each, as the painters place them.
std::string PixelRects(const std::vector<panel_view::Page>& pages) {
    const panel_view::PictureLayout layout = panel_view::LayOut(pages);
    std::ostringstream out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        for (HWND c : panel_view::Children(pages[i].dialog)) {
            const RECT r = panel_view::PixelRectIn(pages[i].dialog, c);
            const int x = layout.places[i].left, y = layout.places[i].top;
            out << (GetDlgCtrlID(c) & 0xFFFF) << " " << r.left + x << "," << r.top + y << ","
                << r.right - r.left << "," << r.bottom - r.top << "\n";
        }
    }
    return out.str();
}

#ifdef _WIN32
constexpr double kMaxDifferingShare = 0.25;
#endif

// The golden picture is the native painter's. The Windows build captures what the window
// system draws: every control must sit on the same pixels, the picture must line up with
// the golden one, and the share of pixels that differ (fonts and rasterisers differ) is
// bounded and reported; the picture is kept in the working folder, as the README shows it
// beside the native one.
void CheckPicture(const std::vector<panel_view::Page>& pages, const std::string& golden) {
    const std::filesystem::path rects = kGolden / (golden + "_rects.txt");
#ifndef _WIN32
    if (!std::filesystem::exists(panel_view::DefaultFontFile()))
        GTEST_SKIP() << "font " << panel_view::DefaultFontFile() << " is not installed";
    if (Updating()) std::ofstream(rects, std::ios::binary) << PixelRects(pages);
#endif
    EXPECT_EQ(PixelRects(pages), ReadFile(rects)) << "the controls' places in the picture";
    panel_view::Picture picture;
    std::string error;
    ASSERT_TRUE(panel_view::Draw(pages, panel_view::DefaultFontFile(), picture, &error)) << error;
    const std::filesystem::path file = kGolden / (golden + ".png");
#ifndef _WIN32
    if (Updating()) {
        ASSERT_TRUE(io::WritePngFile(file, picture.width, picture.height, picture.rgb, &error))
            << error;
        return;
    }
#endif
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_EQ(io::ReadPngFile(file, w, h, rgba, &error), io::PngReadStatus::Ok) << error;
    if (w != picture.width || h != picture.height) {
        io::WritePngFile(golden + ".actual.png", picture.width, picture.height, picture.rgb,
                         nullptr);
        FAIL() << "drawn " << picture.width << "x" << picture.height << ", stored " << w << "x" << h
               << "; the actual picture is in the working folder";
    }
    std::vector<std::uint8_t> diff;
    const Difference d = Compare(picture, rgba, diff);
    const EdgeMap goldenEdges = Edges(rgba.data(), 4, w, h);
    const Alignment aligned = Align(goldenEdges, Edges(picture.rgb.data(), 3, w, h));
    EXPECT_TRUE(aligned.LinesUp())
        << "the picture meets " << aligned.across * 100.0 << " % of the golden vertical edges and "
        << aligned.down * 100.0 << " % of its horizontal ones in place"
        << (aligned.bestInPlace ? "" : ", fewer than moved a few pixels");
    // The judgement itself refuses a blank picture and the picture moved by two pixels.
    std::vector<std::uint8_t> blank(picture.rgb.size()), moved(picture.rgb.size());
    for (std::size_t i = 0; i < blank.size(); ++i) blank[i] = picture.rgb[i % 3];
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t from =
                (static_cast<std::size_t>(std::max(y - 2, 0)) * w + std::max(x - 2, 0)) * 3;
            std::copy_n(&picture.rgb[from], 3, &moved[(static_cast<std::size_t>(y) * w + x) * 3]);
        }
    }
    EXPECT_FALSE(Align(goldenEdges, Edges(blank.data(), 3, w, h)).LinesUp());
    EXPECT_FALSE(Align(goldenEdges, Edges(moved.data(), 3, w, h)).LinesUp());
#ifdef _WIN32
    io::WritePngFile(golden + ".windows.png", picture.width, picture.height, picture.rgb, nullptr);
    ::testing::Test::RecordProperty("differing_pixel_share", std::to_string(d.differingShare));
    std::cout << golden << ": " << d.differingShare * 100.0
              << " % of the pixels differ from the native picture (mean channel difference "
              << d.mean << "); " << aligned.across * 100.0 << " % of its vertical and "
              << aligned.down * 100.0 << " % of its horizontal edges met in place\n";
    // Fonts and rasterisers differ: under Wine 13 to 18 % of the pixels do.
    EXPECT_LE(d.differingShare, kMaxDifferingShare);
#else
    const bool same = d.mean < 0.5 && d.farShare < 0.002;
    if (!same) {
        io::WritePngFile(golden + ".actual.png", picture.width, picture.height, picture.rgb,
                         nullptr);
        io::WritePngFile(golden + ".diff.png", picture.width, picture.height, diff, nullptr);
    }
    EXPECT_TRUE(same) << "mean difference " << d.mean << ", far pixels " << d.farShare
                      << "; the actual and difference pictures are in the working folder";
#endif
}

struct PanelCase {
    const char* library;
    const char* golden;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.library; }

class PanelPictures : public PluginPanel, public ::testing::WithParamInterface<PanelCase> {
protected:
    void SetUp() override {
        Load(GetParam().library);
        ASSERT_NE(ui_driver::OpenPanel(*editor_, Create<MtlBase>()), nullptr);
    }
};

TEST_P(PanelPictures, TheOpenPanelHasTheStoredStructure) {
    CheckStructure(panel_view::EditorPages(*editor_), GetParam().golden);
}

TEST_P(PanelPictures, TheDrawnPanelMatchesTheGoldenPicture) {
    CheckPicture(panel_view::EditorPages(*editor_), GetParam().golden);
}

HWND ButtonLabelled(HWND page, const MCHAR* label) {
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (ItemText(page, GetDlgCtrlID(c)) == Text(label)) return c;
    return nullptr;
}

// The Swatch Bin: its command-panel rollup and the floater its Floater button opens.
class SwatchBinPictures : public PluginPanel {
protected:
    void SetUp() override {
        Load("Swatchbin");
        ui_driver::OpenUtility(utilities_, static_cast<UtilityObj*>(desc_->Create(FALSE)));
        pages_ = panel_view::UtilityPages(utilities_);
        ASSERT_EQ(pages_.size(), 1u);
        ui_driver::Click(ButtonLabelled(pages_[0].dialog, _M("Floater")));
        for (const panel_view::Page& p : panel_view::FloaterPages(utilities_.GetMainHWnd()))
            if (p.dialog != utilities_.CommandPanelWindow()) pages_.push_back(p);
        ASSERT_EQ(pages_.size(), 2u) << "the rollup and the floater";
    }
    void TearDown() override {
        ui_driver::CloseUtility(utilities_);
        PluginPanel::TearDown();
    }
    UtilitiesPanel utilities_;
    std::vector<panel_view::Page> pages_;
};

TEST_F(SwatchBinPictures, TheRollupAndTheFloaterHaveTheStoredStructure) {
    CheckStructure(pages_, "swatchbin_panel");
}

TEST_F(SwatchBinPictures, TheDrawnRollupAndFloaterMatchTheGoldenPicture) {
    CheckPicture(pages_, "swatchbin_panel");
}

INSTANTIATE_TEST_SUITE_P(Plugins, PanelPictures,
                         ::testing::Values(PanelCase{"Grainfield", "grainfield_panel"},
                                           PanelCase{"Overcoat", "overcoat_panel"}),
                         [](const ::testing::TestParamInfo<PanelCase>& p) {
                             return std::string(p.param.library);
                         });

}  // namespace

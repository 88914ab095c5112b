// plughost panel CLASS -o file.png: opens the class's editor panel (a texmap or material in
// the material editor; a utility's rollup in the command panel, and the floater its
// "Floater" button opens) and draws its rollups as the editor
// shows them: each control at its template place and size with its text, value, check
// state, list selection, swatch colour and button caption. --set applies as for preview.
//
// Also, for tests: the open rollups as text, one line per control (ID, class, rectangle in
// dialog units, text, state), the same on every platform that builds the same panels.
// Threads: user-interface thread only.
#pragma once
#include <windows.h>

// The native painter needs a TrueType rasteriser (stb's); the Windows build captures what
// the window system draws.
#if __has_include(<stb/stb_truetype.h>) && !defined(_WIN32)
#define PANEL_TRUETYPE 1
#else
#define PANEL_TRUETYPE 0
#endif

#include <cstdint>
#include <string>
#include <vector>

class MaterialEditor;
class UtilitiesPanel;
namespace CLI {
class App;
}

void AddPanelCommand(CLI::App& app);

namespace panel_view {

struct Page {
    std::string title;
    HWND dialog;
};

std::vector<Page> EditorPages(const MaterialEditor& editor);
std::vector<Page> UtilityPages(const UtilitiesPanel& panel);
// The visible windows of this thread that the main window owns (a utility's floaters).
std::vector<Page> FloaterPages(HWND mainWindow);

// One line per page ("page TITLE WxH", size in dialog units), then one per control in
// creation order: "ID CLASS x,y,w,h "TEXT" STATE", rectangles in dialog units.
std::string Describe(const std::vector<Page>& pages);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row 0 at the top
};

// Draws the pages as panel_layout.h places them: natively each control from its state with
// the TrueType font in fontFile; on Windows what the window system draws for each control,
// in fontFile's font when one is given. False with a one-line reason.
bool Draw(const std::vector<Page>& pages, const std::string& fontFile, Picture& picture,
          std::string* error);

// The font the pictures use by default (none on Windows: the dialog font).
const char* DefaultFontFile();

}  // namespace panel_view

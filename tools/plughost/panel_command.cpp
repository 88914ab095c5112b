/*
 * Opens the panels of one plug-in class and writes them as a picture to a PNG, with a text listing
 * on request. The callback calls RunPanel, which sends a utility to RunUtilityPanel and opens a
 * texture map or material in a MaterialEditor once its settings are applied. Both ways gather Page
 * records, a title and a window handle each, and pass them to Show, which runs Describe and Draw
 * on them. The handles belong to live windows, so Show must finish before the editor or utility is
 * closed.
 */
#include "panel_command.h"

#include <CLI/CLI.hpp>
#include <hostapp/ui/material_editor.h>
#include <hostapp/core/ref_ptr.h>
#include <hostapp/core/class_directory.h>
#include <hostapp/io/png_file.h>
#include <hostapp/ui/ui_driver.h>
#include <hostapp/ui/utilities_panel.h>
#include <sdk/custcont.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "class_lookup.h"
#include "command_failure.h"
#include "demo_scene.h"
#include "font_file.h"
#include "option_forms.h"
#include "param_names.h"
#include "panel_controls.h"
#include "render_command.h"

namespace panel_view {
namespace {

// Pixels to dialog units of the page, rounded to the nearest unit.
RECT DialogUnits(HWND page, RECT px) {
    // MapDialogRect turns 4 by 8 dialog units into the pixel size of the page's base unit. With a
    // base 6 pixels wide, 20 pixels become (20 * 4 + 3) / 6 = 13 units.
    RECT base{0, 0, 4, 8};
    MapDialogRect(page, &base);
    const auto du = [](LONG v, LONG unit, int per) {
        if (unit <= 0) return v;
        const long long n = static_cast<long long>(v) * per;
        // Integer division cuts toward zero, so a negative value is rounded as its positive twin:
        // -20 pixels at the same base give -13.
        return static_cast<LONG>(n >= 0 ? (n + unit / 2) / unit : -((-n + unit / 2) / unit));
    };
    // Place and size separately, as the template gives them: each rounds on its own.
    const LONG left = du(px.left, base.right, 4), top = du(px.top, base.bottom, 8);
    return RECT{left, top, left + du(px.right - px.left, base.right, 4),
                top + du(px.bottom - px.top, base.bottom, 8)};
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
        // Each control interface taken here is released again once its value is read.
        if (ISpinnerControl* sp = GetISpinner(c)) {
            // Four significant digits: 0.123456 prints as 0.1235, so small changes may not show.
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
    // Visits the top-level windows of this thread only. The callback captures nothing, as a plain
    // function pointer requires, so search travels through the LPARAM; the enumeration ends before
    // search goes out of scope.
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
            // The mask shows an ID as 16 bits: a static text's -1 prints as 65535.
            std::snprintf(buf, sizeof buf, "  %d %s %ld,%ld,%ld,%ld ", GetDlgCtrlID(c) & 0xFFFF,
                          Utf8(ClassOf(c)).c_str(), static_cast<long>(du.left),
                          static_cast<long>(du.top), static_cast<long>(du.right - du.left),
                          static_cast<long>(du.bottom - du.top));
            out += buf;
            // A list's own text is its selection on some platforms; the state names it.
            std::string text = IsClass(c, "ComboBox") ? std::string() : Utf8(WindowTextOf(c));
            // A line break inside a text is written as backslash and n to keep one control a line.
            // Neither character is a line break, so searching again from at goes on past them.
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

#if !PANEL_TRUETYPE && !defined(_WIN32)
// The Draw of a build that is neither for Windows nor has PANEL_TRUETYPE: it fails with this
// message, which Show reports after any listing has already been printed.
bool Draw(const std::vector<Page>&, const std::string&, Picture&, std::string* error) {
    if (error) *error = "this build draws no panels";
    return false;
}
#endif

// Wine's own stand-in for the dialog font: its widths are those the templates are laid out
// for under Wine, so what fits there fits here. Windows draws with its dialog font.
const char* DefaultFontFile() {
#ifdef _WIN32
    return "";
#else
    return "/usr/share/wine/fonts/tahoma.ttf";
#endif
}

}  // namespace panel_view

namespace {

struct PanelOptions {
    std::string className;
    std::string output = "panel.png";
    std::string font = panel_view::DefaultFontFile();
    std::vector<std::string> sets;
    bool describe = false;
};

constexpr CommandFailure Fail{"panel"};

// Lists (when asked) and draws the pages to the output file, then says so in one line.
int Show(const PanelOptions& o, const std::vector<panel_view::Page>& pages) {
    // Listed first, so --describe gives its output even when drawing fails.
    if (o.describe) std::cout << panel_view::Describe(pages);
    panel_view::Picture picture;
    std::string error;
    if (!panel_view::Draw(pages, o.font, picture, &error) ||
        !io::WritePngFile(Utf8Path(o.output), picture.width, picture.height, picture.rgb, &error))
        return Fail(error);
    std::cout << o.output << ": " << picture.width << "x" << picture.height << ", " << pages.size()
              << (pages.size() == 1 ? " page" : " pages") << "\n";
    return 0;
}

// Looks at direct children only, in z-order, and returns the first whose whole text equals text.
// The buffer holds 63 characters and the terminator, so longer captions are compared cut short.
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
    // The cast holds because RunPanel sends only classes of UTILITY_CLASS_ID here.
    auto* utility = static_cast<UtilityObj*>(cd->Create(FALSE));
    if (!utility) return Fail("class \"" + o.className + "\" could not create an object");
    UtilitiesPanel panel;
    ui_driver::OpenUtility(panel, utility);
    std::vector<panel_view::Page> pages = panel_view::UtilityPages(panel);
    // The buttons must be clicked before FloaterPages looks, since it finds only windows that are
    // already open.
    for (const panel_view::Page& p : std::vector<panel_view::Page>(pages))
        if (HWND floater = ChildWithText(p.dialog, _M("Floater"))) ui_driver::Click(floater);
    // The command panel's window is skipped in case the search finds it too: its rollups are
    // already in pages.
    for (const panel_view::Page& p : panel_view::FloaterPages(panel.GetMainHWnd()))
        if (p.dialog != panel.CommandPanelWindow()) pages.push_back(p);
    const int status =
        pages.empty() ? Fail("class \"" + o.className + "\" opened no panel") : Show(o, pages);
    // Closes the windows the pages point to, so it comes after Show.
    ui_driver::CloseUtility(panel);
    return status;
}

int RunPanel(const PanelOptions& o) {
    std::string error;
    // Both files are checked before the host starts, so a bad path is refused early.
    if (!CheckOutputFile(Utf8Path(o.output), &error)) return Fail(error);
    if (!o.font.empty() && !CheckFontFile(Utf8Path(o.font), &error)) return Fail(error);
    RenderHost host;
    if (!host.Start(&error)) return Fail(error);
    // An unknown name is not refused here: cd is then null and CreateByName below supplies the
    // reason.
    ClassDesc* cd = FindClassNamed(o.className);
    if (cd && cd->SuperClassID() == UTILITY_CLASS_ID) return RunUtilityPanel(o, cd);
    RefPtr<ReferenceTarget> obj(CreateByName(host, o.className, 0, &error));
    if (!obj) return Fail(error);
    const SClass_ID sc = obj->SuperClassID();
    // Both kinds derive from MtlBase, which the cast for OpenPanel relies on.
    if (sc != TEXMAP_CLASS_ID && sc != MATERIAL_CLASS_ID)
        return Fail("class \"" + o.className + "\" has no material-editor panel");
    ParameterSetter setter(obj.get());
    for (const std::string& s : o.sets) {
        const std::size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0)
            return Fail("setting \"" + s + "\" must be NAME=VALUE");
        std::string warning;
        // Each setting is added first and Apply runs once after the last; a warning is printed and
        // does not stop the command, an error does.
        if (!setter.Add(s.substr(0, eq), s.substr(eq + 1), &error, &warning)) return Fail(error);
        if (!warning.empty()) PrintLine("plughost panel: warning: " + warning);
    }
    // A bitmap's file is an input like any other: a missing one is refused, not drawn.
    if (!setter.Apply(0, false, &error) || !CheckBitmaps(obj.get(), 0, &error)) return Fail(error);
    int status = 0;
    {
        // The block ends the editor before the status is returned and before obj lets go of the
        // object shown.
        MaterialEditor editor;
        if (!ui_driver::OpenPanel(editor, static_cast<MtlBase*>(obj.get()))) {
            status = Fail("class \"" + o.className + "\" opened no panel");
        } else {
            status = Show(o, panel_view::EditorPages(editor));
        }
        ui_driver::ClosePanel(editor);
    }
    return status;
}

}  // namespace

void AddPanelCommand(CLI::App& app) {
    // Shared with the callback, whose copy keeps the options alive after this function returns;
    // the options registered below write into the same object during parsing.
    auto options = std::make_shared<PanelOptions>();
    CLI::App* cmd =
        app.add_subcommand("panel", "Draw the editor panel of a plug-in class to a PNG");
    cmd->add_option("class", options->className,
                    "Class name, such as Grainfield or \"Utility Material\"")
        ->required();
    cmd->add_option("-o,--output", options->output, "PNG file to write")->capture_default_str();
    cmd->add_option("--set", options->sets, "Parameter NAME=VALUE (colours as r,g,b)")
        ->check(SettingForm());
    cmd->add_option("--font", options->font, "TrueType font for the texts")->capture_default_str();
    cmd->add_flag("--describe", options->describe,
                  "Also list every control (ID, class, dialog units, text, state)");
    cmd->callback([options] {
        // A nonzero status leaves the parser as a RuntimeError; zero returns normally, which CLI11
        // takes as success.
        if (int status = RunPanel(*options)) throw CLI::RuntimeError(status);
    });
}

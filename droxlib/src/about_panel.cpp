#include <droxlib/about_panel.h>

#include <sdk/imtledit.h>

#include <cstdio>
#include <new>

#include "about_resource.h"
#include "droxlib_module.h"

namespace {

WStr Ascii(const char* text) { return WStr::FromUTF8(text); }

// Two decimals, as the maker numbers its releases (2.04, 2.07).
WStr VersionText(float version) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(version));
    return Ascii(text);
}

WStr HostVersionText(ULONG word) {
    char text[48];
    std::snprintf(text, sizeof text, "host %lu, API %lu", static_cast<unsigned long>(word >> 16),
                  static_cast<unsigned long>((word >> 8) & 0xFF));
    return Ascii(text);
}

struct AboutLines {
    WStr name;
    WStr build;
    WStr copyright;
};

AboutLines LinesOf(DroxClassDesc& cd) {
    const MCHAR* className = cd.ClassName();
    AboutLines lines;
    lines.name =
        WStr(className ? className : _M("")) + Ascii(" ") + VersionText(cd.PluginVersion());
    lines.build =
        Ascii("Built ") + cd.BuildDate() + Ascii(" for ") + HostVersionText(cd.HostVersion());
    lines.copyright = cd.CopyrightText();
    return lines;
}

// What the rollup's window keeps: the editor (for its mouse messages) and the descriptor.
struct AboutPage {
    IMtlParams* imp;
    DroxClassDesc* cd;
    // Set while the page is being added; tells AddAboutPanel that the window took the page.
    bool* adopted;
};

INT_PTR CALLBACK AboutDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* page = reinterpret_cast<AboutPage*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        if (page == nullptr) return TRUE;
        if (page->adopted) *page->adopted = true;
        page->adopted = nullptr;
        const AboutLines lines = LinesOf(*page->cd);
        SetDlgItemTextW(hwnd, IDC_ABOUT_NAME, lines.name.data());
        SetDlgItemTextW(hwnd, IDC_ABOUT_BUILD, lines.build.data());
        SetDlgItemTextW(hwnd, IDC_ABOUT_COPYRIGHT, lines.copyright.data());
        return TRUE;
    }
    auto* page = reinterpret_cast<AboutPage*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (page == nullptr) return FALSE;
    switch (msg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            // Lets the user drag the editor's rollups from this page too.
            page->imp->RollupMouseMessage(hwnd, msg, wParam, lParam);
            return FALSE;
        case WM_DESTROY:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            delete page;
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

WStr AboutPanelText(DroxClassDesc* cd) {
    if (cd == nullptr) return WStr();
    const AboutLines lines = LinesOf(*cd);
    return lines.name + Ascii("\n") + lines.build + Ascii("\n") + lines.copyright;
}

void AddAboutPanel(IMtlParams* imp, DroxClassDesc* cd) {
    if (imp == nullptr || cd == nullptr) return;
    bool adopted = false;
    // Nothing may throw out of this library: without memory the panel goes without its page.
    auto* page = new (std::nothrow) AboutPage{imp, cd, &adopted};
    if (page == nullptr) return;
    imp->AddRollupPage(droxlib::ModuleHandle(), MAKEINTRESOURCEW(IDD_DROX_ABOUT), AboutDlgProc,
                       _M("About"), reinterpret_cast<LPARAM>(page), 0, ROLLUP_CAT_STANDARD);
    // A page whose dialog never initialised has no window to free it.
    if (!adopted) delete page;
}

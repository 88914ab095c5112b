#include <droxlib/about_panel.h>

#include <cstdio>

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

}  // namespace

WStr AboutPanelText(DroxClassDesc* cd) {
    if (cd == nullptr) return WStr();
    WStr text(cd->ClassName());
    text += Ascii(" ") + VersionText(cd->PluginVersion()) + Ascii("\n");
    text += Ascii("Built ") + cd->BuildDate() + Ascii(" for ") + HostVersionText(cd->HostVersion()) + Ascii("\n");
    text += cd->CopyrightText();
    return text;
}

void AddAboutPanel([[maybe_unused]] IMtlParams* imp, [[maybe_unused]] DroxClassDesc* cd) {}

/*
 * Loads a plug-in library for a test, takes its class descriptor and takes everything down in
 * order of dependence. Load comes first: Create goes through the descriptor and Page through the
 * editor that it sets. The control readers fetch an interface, copy one value out and release it.
 */
#include "panel_fixture.h"

#include <sdk/custcont.h>
#include <sdk/hold.h>

namespace paneltest {

void PluginPanel::Load(const char* library) {
    theHold.ResetAll();
    const std::string file = std::string(library) + kPluginLibrarySuffix;
    PluginLoadResult loaded = LoadPluginLibrary(DefaultPluginFolder() / file);
    ASSERT_TRUE(loaded) << loaded.message;
    library_ = std::move(loaded.library);
    // A failed ASSERT returns from Load alone; the calling test runs on, with desc_ still null
    // after a first call.
    ASSERT_EQ(library_->NumClasses(), 1);
    desc_ = library_->Classes()[0].desc;
    if (!editor_) editor_ = std::make_unique<MaterialEditor>();
}

void PluginPanel::TearDown() {
    // The panel goes before the objects it shows, the objects before their library.
    editor_.reset();
    // Undo records go while the objects and library code they may refer to still exist.
    theHold.ResetAll();
    // Last made first.
    while (!owned_.empty()) owned_.pop_back();
    // DeleteMe on the objects runs library code, so the library goes after the last of them.
    library_.reset();
}

HWND PluginPanel::Page(const MCHAR* title) const {
    for (int i = 0; i < editor_->RollupCount(); ++i)
        if (editor_->RollupTitle(i) == MSTR(title)) return editor_->RollupDialog(i);
    return nullptr;
}

float SpinnerValue(HWND page, int id) {
    ISpinnerControl* s = GetISpinner(GetDlgItem(page, id));
    // A missing control gives an unlikely number, since 0 could be a real reading.
    if (!s) return -12345.0f;
    const float v = s->GetFVal();
    ReleaseISpinner(s);
    return v;
}

int SpinnerInt(HWND page, int id) {
    ISpinnerControl* s = GetISpinner(GetDlgItem(page, id));
    if (!s) return -12345;
    const int v = s->GetIVal();
    ReleaseISpinner(s);
    return v;
}

float SpinnerScale(HWND page, int id) {
    ISpinnerControl* s = GetISpinner(GetDlgItem(page, id));
    if (!s) return 0.0f;
    const float v = s->GetScale();
    ReleaseISpinner(s);
    return v;
}

Text ButtonText(HWND page, int id) {
    ICustButton* b = GetICustButton(GetDlgItem(page, id));
    if (!b) return Text(_M("<no button>"));
    MCHAR buf[256] = {0};
    b->GetText(buf, 256);
    ReleaseICustButton(b);
    return Text(buf);
}

Text ItemText(HWND page, int id) {
    MCHAR buf[512] = {0};
    GetDlgItemTextW(page, id, buf, 512);
    return Text(buf);
}

COLORREF SwatchColor(HWND page, int id) {
    IColorSwatch* s = GetIColorSwatch(GetDlgItem(page, id));
    // A COLORREF keeps its top byte zero, so no RGB colour equals this.
    if (!s) return 0xFFFFFFFFu;
    const COLORREF c = s->GetColor();
    ReleaseIColorSwatch(s);
    return c;
}

UINT CheckState(HWND page, int id) { return IsDlgButtonChecked(page, id); }

IParamBlock* BlockOf(ReferenceTarget* t, int ref) {
    return static_cast<IParamBlock*>(t->GetReference(ref));
}

Text Literal(const char* ascii) {
    Text t;
    for (const char* c = ascii; *c; ++c) t += static_cast<MCHAR>(*c);
    return t;
}

}  // namespace paneltest

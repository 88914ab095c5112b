// Every dialog template of the plug-in libraries, made by the platform's dialog manager
// with the library's module handle, has the controls its resource script states: IDs,
// classes, texts, styles and positions. The expectations come from parsing the script, so
// a template added to a script is covered as soon as it exists.
#include <gtest/gtest.h>

#include <hostapp/plugins/plugin_library.h>
#include <sdk/custcont.h>

#include <memory>
#include <ostream>
#include <string>

#include "diagnostics.h"
#include "script_parser.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// A dialog number and the exact count of controls expected in it. It guards against a parser that
// silently drops controls, which a comparison driven by the parsed script alone might not show.
struct KnownDialog {
    std::uint16_t id;
    std::size_t controls;
};

struct LibraryCase {
    const char* library;
    const char* script;              // below the source root
    std::vector<KnownDialog> known;  // what the script must hold at least
};

// GoogleTest finds this by argument lookup and prints the library's name for the parameter instead
// of its raw bytes.
void PrintTo(const LibraryCase& c, std::ostream* os) { *os << c.library; }
// Becomes the last part of each test's name, so library names must be unique and hold only
// letters, digits and underscores.
std::string LibraryName(const ::testing::TestParamInfo<LibraryCase>& param) {
    return param.param.library;
}

// One row runs both parameterized tests. A count here must change with the script: adding a
// control to Swatchbin's dialog 102 turns its 11 into 12.
const LibraryCase kLibraries[] = {
    {"Grainfield", "noise/grainfield.rc", {{1042, 29}}},
    {"Overcoat", "utilmtl/overcoat.rc", {{101, 55}}},
    {"Swatchbin", "clipboard/swatchbin.rc", {{101, 24}, {102, 11}}},
};

// Copies code unit by code unit without converting, so surrogate pairs stay pairs.
Text Utf16(const std::u16string& s) { return Text(s.begin(), s.end()); }

// Window class names ignore case, so a script's "BUTTON" must match a window's "Button". Only A to
// Z are folded; other characters have to be equal.
bool SameClass(const Text& a, const Text& b) {
    auto lower = [](MCHAR c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<MCHAR>(c - 'A' + 'a') : c;
    };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool IsDropDown(const rc::DialogControl& c) {
    // The low two bits hold the combo box kind: 1 is simple, 2 drop-down, 3 drop-down list. A
    // simple one shows its list permanently and keeps its template height.
    const DWORD kind = c.style & 0x3;
    return SameClass(Utf16(c.className), _M("ComboBox")) &&
           (kind == CBS_DROPDOWN || kind == CBS_DROPDOWNLIST);
}

// Bits the platform's controls take off themselves when made.
DWORD StyleTheControlDrops(const rc::DialogControl& c) {
    // A combo box hands its scroll bars to its list.
    if (SameClass(Utf16(c.className), _M("ComboBox"))) return WS_VSCROLL | WS_HSCROLL;
    return 0;
}

INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// Walks the dialog's children and the script's controls side by side, so the order must agree as
// well. A failed ASSERT leaves only this function; the caller goes on to destroy the dialog.
void ExpectDialogMatches(HWND dialog, const rc::Dialog& d) {
    const auto dialogStyle = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
    EXPECT_EQ(dialogStyle & (WS_CHILD | WS_POPUP | WS_CAPTION),
              d.style & (WS_CHILD | WS_POPUP | WS_CAPTION));
    if (!d.caption.empty()) {
        EXPECT_EQ(WindowText(dialog), Utf16(d.caption));
    }
    // MapDialogRect turns dialog units into pixels using the dialog's own font. With left and top
    // at 0, right and bottom come out as the client width and height.
    RECT size{0, 0, d.cx, d.cy};
    ASSERT_TRUE(MapDialogRect(dialog, &size));
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    HWND child = GetWindow(dialog, GW_CHILD);
    for (std::size_t i = 0; i < d.controls.size(); ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        const rc::DialogControl& c = d.controls[i];
        SCOPED_TRACE(testing::Message()
                     << "control " << i << " (ID " << static_cast<int>(c.id) << ")");
        ASSERT_NE(child, nullptr) << "fewer controls than the template";
        // A plain template stores 16-bit IDs and an extended one 32-bit IDs. An ID of -1 may
        // therefore come back as 0xFFFF from a plain template, and masking both sides makes them
        // equal.
        const DWORD gotId = static_cast<DWORD>(GetDlgCtrlID(child));
        if (d.extended) {
            EXPECT_EQ(gotId, c.id);
        } else {
            EXPECT_EQ(gotId & 0xFFFFu, c.id & 0xFFFFu);
        }
        const Text cls = ClassName(child);
        EXPECT_TRUE(SameClass(cls, Utf16(c.className))) << "class";
        // A nonzero textResource means the script names a resource and not a text, so there is no
        // string to compare.
        if (c.textResource == 0) {
            EXPECT_EQ(WindowText(child), Utf16(c.text));
        }
        const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        const DWORD dropped = StyleTheControlDrops(c);
        EXPECT_EQ(style & ~dropped, c.style & ~dropped)
            << std::hex << "style " << style << " want " << c.style;
        const auto exStyle = static_cast<DWORD>(GetWindowLongW(child, GWL_EXSTYLE));
        // Only the requested bits are required, because a control may add extended styles of its
        // own.
        EXPECT_EQ(exStyle & c.exStyle, c.exStyle);

        // Each value is converted on its own, as the dialog manager does.
        RECT want{c.x, c.y, c.cx, c.cy};
        ASSERT_TRUE(MapDialogRect(dialog, &want));
        RECT got;
        GetWindowRect(child, &got);
        // Brings the screen rectangle into the dialog's client coordinates, the ones the template
        // uses; the 2 covers both corner points.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right - got.left, want.right);
        // A closed drop-down list is as tall as its font needs, not as the template's drop height.
        if (!IsDropDown(c)) {
            EXPECT_EQ(got.bottom - got.top, want.bottom);
        }
    }
    EXPECT_EQ(child, nullptr) << "more controls than the template";
}

// Each test gets a freshly parsed script, a loaded library and a top window to own the dialogs.
class PluginDialogs : public ::testing::TestWithParam<LibraryCase> {
protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which is
    // why TearDown checks top_.
    void SetUp() override {
        const std::string script = std::string(DROX_SOURCE_ROOT) + "/" + GetParam().script;
        try {
            script_ = rc::CompileScript(script, {});
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        const std::string file = std::string(GetParam().library) + kPluginLibrarySuffix;
        PluginLoadResult loaded = LoadPluginLibrary(DefaultPluginFolder() / file);
        ASSERT_TRUE(loaded) << loaded.message;
        library_ = std::move(loaded.library);
        top_ = MakeTopWindow(0, 0, 600, 900);
    }
    // The windows go before the library, since dialogs made from it may still need its module.
    void TearDown() override {
        if (top_) DestroyWindow(top_);
        library_.reset();
    }
    rc::ResourceScript script_;
    std::unique_ptr<PluginLibrary> library_;
    HWND top_ = nullptr;
};

TEST_P(PluginDialogs, ScriptHoldsTheLibrarysPanels) {
    for (const KnownDialog& k : GetParam().known) {
        SCOPED_TRACE(k.id);
        const rc::Dialog* found = nullptr;
        for (const rc::Dialog& d : script_.dialogs)
            if (d.id.name.empty() && d.id.number == k.id) found = &d;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->controls.size(), k.controls);
    }
}

TEST_P(PluginDialogs, EveryTemplateBuildsTheControlsItsScriptStates) {
    for (const rc::Dialog& d : script_.dialogs) {
        SCOPED_TRACE(testing::Message() << "dialog " << d.id.number);
        // The copy keeps the characters alive while the resource pointer refers to them. Dialogs
        // are named either by string or by number, and an empty name means the number counts.
        const std::u16string name = d.id.name;
        LPCWSTR resource =
            name.empty() ? MAKEINTRESOURCEW(d.id.number) : reinterpret_cast<LPCWSTR>(name.c_str());
        HWND dialog = CreateDialogParamW(library_->ModuleHandle(), resource, top_, QuietProc, 0);
        ASSERT_NE(dialog, nullptr) << "the host registers every class the template names";
        ExpectDialogMatches(dialog, d);
        DestroyWindow(dialog);
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, PluginDialogs, ::testing::ValuesIn(kLibraries), LibraryName);

}  // namespace

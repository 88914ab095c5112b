// DroxLib's about rollup with the descriptors of the built Grainfield and Overcoat.
#include <gtest/gtest.h>

#include <droxlib/about_panel.h>
#include <hostapp/ui/material_editor.h>
#include <hostapp/plugins/plugin_library.h>
#include <hostapp/ui/ui_driver.h>

#include <allocation_counter.h>

#include <memory>
#include <ostream>
#include <string>

#include "about_resource.h"

namespace {

using Text = std::basic_string<MCHAR>;

// The buffer starts zeroed, so a control that is missing or blank gives an empty string; text past
// 511 characters would be cut to leave room for the terminator.
Text ItemText(HWND dialog, int id) {
    MCHAR buf[512] = {0};
    GetDlgItemTextW(dialog, id, buf, 512);
    return Text(buf);
}

Text Wide(const char* s) { return Text(WStr::FromUTF8(s).data()); }

INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

struct PluginCase {
    const char* library;
    const char* nameLine;
    const char* buildLine;
    int ownDialog;  // the plug-in's own panel template
};

const PluginCase kPlugins[] = {
    {"Grainfield", "Grainfield 2.04", "Built Jun  3 2023 for host 26000, API 64", 1042},
    {"Overcoat", "Utility Material 2.07", "Built May 29 2023 for host 26000, API 64", 101},
};

void PrintTo(const PluginCase& c, std::ostream* os) { *os << c.library; }

// The result becomes part of the test name, so library values must be unique and made of letters,
// digits or underscores.
std::string LibraryName(const ::testing::TestParamInfo<PluginCase>& param) {
    return param.param.library;
}

class AboutPanel : public ::testing::TestWithParam<PluginCase> {
protected:
    // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body but still runs
    // TearDown, which copes with members that are still null.
    void SetUp() override {
        const std::string file = std::string(GetParam().library) + kPluginLibrarySuffix;
        PluginLoadResult loaded = LoadPluginLibrary(DefaultPluginFolder() / file);
        ASSERT_TRUE(loaded) << loaded.message;
        library_ = std::move(loaded.library);
        ASSERT_EQ(library_->NumClasses(), 1);
        cd_ = AsDroxClassDesc(library_->Classes()[0].desc);
        ASSERT_NE(cd_, nullptr);
        editor_ = std::make_unique<MaterialEditor>();
    }
    void TearDown() override {
        // The pages go before the library that made them.
        editor_.reset();
        library_.reset();
    }
    std::unique_ptr<PluginLibrary> library_;
    // Borrowed from library_ and never freed here; not to be used once library_ is reset.
    DroxClassDesc* cd_ = nullptr;
    std::unique_ptr<MaterialEditor> editor_;
};

// The plug-in's page is added first, so it must be at index 0 and the about page at index 1. The
// window's text is compared with the table, and AboutPanelText must give the same three lines
// joined by newlines.
TEST_P(AboutPanel, FollowsThePanelsOwnRollupAndShowsTheDescriptor) {
    HWND own =
        editor_->AddRollupPage(library_->ModuleHandle(), MAKEINTRESOURCEW(GetParam().ownDialog),
                               QuietProc, _M("Parameters"));
    ASSERT_NE(own, nullptr);
    AddAboutPanel(editor_.get(), cd_);
    ui_driver::Pump();
    ASSERT_EQ(editor_->RollupCount(), 2);
    EXPECT_EQ(editor_->RollupDialog(0), own);
    EXPECT_EQ(editor_->RollupTitle(1), MSTR(_M("About")));
    EXPECT_EQ(editor_->RollupCategory(1), ROLLUP_CAT_STANDARD);
    EXPECT_EQ(editor_->RollupFlags(1), 0u);

    HWND about = editor_->RollupDialog(1);
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(IsWindowVisible(about));
    EXPECT_EQ(ItemText(about, IDC_ABOUT_NAME), Wide(GetParam().nameLine));
    EXPECT_EQ(ItemText(about, IDC_ABOUT_BUILD), Wide(GetParam().buildLine));
    const Text copyright = ItemText(about, IDC_ABOUT_COPYRIGHT);
    // Checked before the comparison below, which two empty strings would also pass.
    EXPECT_FALSE(copyright.empty());
    EXPECT_EQ(copyright, Text(cd_->CopyrightText().data()));
    EXPECT_EQ(
        Text(AboutPanelText(cd_).data()),
        Wide(GetParam().nameLine) + _M("\n") + Wide(GetParam().buildLine) + _M("\n") + copyright);
}

TEST_P(AboutPanel, ForwardsMouseMessagesAndGoesWithTheEditor) {
    AddAboutPanel(editor_.get(), cd_);
    ASSERT_EQ(editor_->RollupCount(), 1);
    HWND about = editor_->RollupDialog(0);
    // A left drag is three messages, press, move and release, and the count must be exactly 3; the
    // right press after it must leave it there.
    SendMessageW(about, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageW(about, WM_MOUSEMOVE, MK_LBUTTON, 0);
    SendMessageW(about, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(editor_->MouseMessageCount(), 3)
        << "the user drags the rollups from the about page too";
    SendMessageW(about, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    EXPECT_EQ(editor_->MouseMessageCount(), 3);

    editor_->Close();
    EXPECT_FALSE(IsWindow(about));
    EXPECT_EQ(editor_->RollupCount(), 0);
    // Once per panel: a panel shown again gets its about page again.
    AddAboutPanel(editor_.get(), cd_);
    EXPECT_EQ(editor_->RollupCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Plugins, AboutPanel, ::testing::ValuesIn(kPlugins), LibraryName);

// An editor that records the page it is asked for and, when told to, refuses it.
class RecordingParams : public IMtlParams {
public:
    bool refuse = false;
    int pages = 0;
    HINSTANCE instance = nullptr;
    Text title;
    LPARAM param = 0;
    // Starts at a value the test does not expect, so a 0 read later proves that AddRollupPage
    // stored it.
    DWORD flags = 99;
    int category = 0;
    HWND made = nullptr;
    HWND parent = nullptr;  // a child dialog needs one
    void MtlChanged() override {}
    HWND AddRollupPage(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC proc, const MCHAR* t,
                       LPARAM p, DWORD f, int c) override {
        ++pages;
        instance = hInst;
        title = t ? t : _M("");
        param = p;
        flags = f;
        category = c;
        // The request is recorded before the refusal, so a test can still inspect pages and param
        // afterwards.
        if (refuse) return nullptr;
        // DeleteRollupPage does nothing in this class, so a test that lets a page be made has to
        // destroy the window itself.
        made = CreateDialogParamW(hInst, dlgTemplate, parent, proc, p);
        return made;
    }
    HWND AddRollupPage(HINSTANCE, DLGTEMPLATE*, DLGPROC, const MCHAR*, LPARAM, DWORD,
                       int) override {
        ++pages;
        return nullptr;
    }
    void DeleteRollupPage(HWND) override {}
    void RollupMouseMessage(HWND, UINT, WPARAM, LPARAM) override {}
    TimeValue GetTime() override { return 0; }
};

// The empty subclass gives these tests a suite name of their own while they share the fixture's
// set-up.
class AboutPanelCalls : public AboutPanel {};

TEST_P(AboutPanelCalls, AsksForOneStandardPageOfDroxLibsOwn) {
    RecordingParams params;
    params.parent = editor_->Window();
    AddAboutPanel(&params, cd_);
    ASSERT_EQ(params.pages, 1);
    EXPECT_NE(params.instance, nullptr);
    EXPECT_NE(params.instance, library_->ModuleHandle())
        << "the template is DroxLib's, not the plug-in's";
    EXPECT_EQ(params.title, Text(_M("About")));
    EXPECT_EQ(params.flags, 0u);
    EXPECT_EQ(params.category, ROLLUP_CAT_STANDARD);
    ASSERT_NE(params.made, nullptr);
    EXPECT_EQ(ItemText(params.made, IDC_ABOUT_NAME), Wide(GetParam().nameLine));
    // Destroyed while params is alive, since AddAboutPanel was handed its address; the parent
    // window goes later, in TearDown.
    DestroyWindow(params.made);
}

TEST_P(AboutPanelCalls, ARefusedPageLeavesNothingBehind) {
    RecordingParams params;
    params.refuse = true;
    AddAboutPanel(&params, cd_);  // the sanitiser build reports what a refused page leaks
    EXPECT_EQ(params.pages, 1);
    // A non-zero param shows that data went with the request. With no window made to take it over,
    // AddAboutPanel has to release it.
    EXPECT_NE(params.param, 0);
}

TEST_P(AboutPanelCalls, WithoutMemoryThePanelGoesWithoutItsPage) {
#if defined(_WIN32)
    GTEST_SKIP() << "DroxLib's DLL allocates through its own runtime, out of the test's reach";
#else
    RecordingParams params;
    params.parent = editor_->Window();
    // The FailingAllocations object lives just for the inner block, so GoogleTest's own checks
    // afterwards can allocate again. A count of 0 means the call gave up before asking for a page.
    EXPECT_NO_THROW({
        FailingAllocations outOfMemory;
        AddAboutPanel(&params, cd_);
    }) << "nothing may throw out of DroxLib";
    EXPECT_EQ(params.pages, 0);
#endif
}

// Calls with a null editor cannot show up in params, so for those two the test is that they return
// without crashing.
TEST_P(AboutPanelCalls, WithoutEditorOrDescriptorNothingHappens) {
    RecordingParams params;
    AddAboutPanel(&params, nullptr);
    AddAboutPanel(nullptr, cd_);
    AddAboutPanel(nullptr, nullptr);
    EXPECT_EQ(params.pages, 0);
    EXPECT_TRUE(AboutPanelText(nullptr).str().empty());
}

INSTANTIATE_TEST_SUITE_P(Plugins, AboutPanelCalls, ::testing::ValuesIn(kPlugins), LibraryName);

}  // namespace

// The keyboard in the editor's rollup pages: Tab through the tab stops and from page to
// page, Space on a check box, the arrow keys in a group of radio buttons, Enter and
// Escape that stay with the control.
#include <gtest/gtest.h>

#include <hostapp/ui/material_editor.h>
#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>

#include <memory>

#include "fixture_ids.h"
#include "ui_fixture.h"

using namespace uitest;
using ui_driver::kShift;

namespace {

// Opens an editor with two rollup pages made from the same template and moves the keyboard through
// them. SetUp chooses the keyboard desktop before it creates the pages, then pumps and clears the
// log, so that messages from creation are not counted. Each press() goes to whichever window has
// the focus at that moment, so a run of presses follows the focus, and the tests compare
// GetFocus() with item().
class RollupKeys : public ::testing::Test {
protected:
    void SetUp() override {
        UseKeyboardDesktop();
        editor_ = std::make_unique<MaterialEditor>();
        for (HWND& page : pages_) {
            page = editor_->AddRollupPage(Module(), MAKEINTRESOURCEW(IDD_ALL_CONTROLS),
                                          RecordingProc, _M("Page"));
            ASSERT_NE(page, nullptr);
        }
        ui_driver::Pump();
        Log().clear();
    }
    // Both pages hold the same control ids, so a control is found by page index and id together.
    HWND item(int page, int id) const { return GetDlgItem(pages_[page], id); }
    static void press(UINT key, int modifiers = 0) {
        ui_driver::PressKey(GetFocus(), key, modifiers);
    }
    std::unique_ptr<MaterialEditor> editor_;
    HWND pages_[2] = {};
};

TEST_F(RollupKeys, TabGoesThroughThePageInTemplateOrderAndOnToTheNextPage) {
    ui_driver::ClickAt(item(0, IDC_EDIT), 1, 3);
    // The page's tab stops after the edit box, then the next page's first.
    const std::pair<int, int> forward[] = {
        {0, IDC_BUTTON}, {0, IDC_BUTTON2}, {1, IDC_PUSH}, {1, IDC_DEFAULT}, {1, IDC_CHECK}};
    for (const auto& [page, id] : forward) {
        press(VK_TAB);
        EXPECT_EQ(GetFocus(), item(page, id)) << "page " << page << ", control " << id;
    }
    // The forward run ended on the second page's check box, so the way back begins with the stop
    // before it.
    for (const auto& [page, id] :
         {std::pair{1, IDC_DEFAULT}, {1, IDC_PUSH}, {0, IDC_BUTTON2}, {0, IDC_BUTTON}}) {
        press(VK_TAB, kShift);
        EXPECT_EQ(GetFocus(), item(page, id)) << "back: page " << page << ", control " << id;
    }
    press(VK_TAB, kShift);
    ASSERT_EQ(GetFocus(), item(0, IDC_EDIT));
    // from starts at 1, so a query that wrote nothing would fail the check for 0.
    DWORD from = 1, to = 0;
    SendMessageW(item(0, IDC_EDIT), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u) << "the field reached is selected, to type over";
    EXPECT_EQ(to, static_cast<DWORD>(GetWindowTextLengthW(item(0, IDC_EDIT))));

    // Past the last page's last stop: the first page's first; a hidden page is passed over.
    SetFocus(item(1, IDC_BUTTON2));
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), item(0, IDC_PUSH));
    // With the second page hidden, Tab from the first page's last stop comes round to that page's
    // own first stop.
    ShowWindow(pages_[1], SW_HIDE);
    SetFocus(item(0, IDC_BUTTON2));
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), item(0, IDC_PUSH));
    // A disabled control is no stop.
    EnableWindow(item(0, IDC_DEFAULT), FALSE);
    // The focus is on IDC_PUSH, whose next stop would be the disabled IDC_DEFAULT, so Tab goes on
    // to the check box.
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), item(0, IDC_CHECK));
}

TEST_F(RollupKeys, SpaceClicksTheFocusedBoxAndArrowsMoveThroughARadioGroup) {
    SetFocus(item(0, IDC_CHECK));
    press(VK_SPACE);
    EXPECT_EQ(IsDlgButtonChecked(pages_[0], IDC_CHECK), BST_CHECKED);
    press(VK_SPACE);
    EXPECT_EQ(IsDlgButtonChecked(pages_[0], IDC_CHECK), BST_UNCHECKED);
    SetFocus(item(0, IDC_THREE));
    // A three-state box goes from checked to indeterminate to unchecked, one state for each press.
    for (UINT state : {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}) {
        press(VK_SPACE);
        EXPECT_EQ(IsDlgButtonChecked(pages_[0], IDC_THREE), state);
    }
    // Two presses on the first box and three on the three-state box make five commands.
    EXPECT_EQ(Only(WM_COMMAND).size(), 5u) << "each press a click the page hears of";

    // Starts the group with its first button checked, so that each arrow key has a known place to
    // move from.
    CheckRadioButton(pages_[0], IDC_RADIO_A1, IDC_RADIO_A2, IDC_RADIO_A1);
    SetFocus(item(0, IDC_RADIO_A1));
    press(VK_RIGHT);
    EXPECT_EQ(GetFocus(), item(0, IDC_RADIO_A2));
    EXPECT_EQ(IsDlgButtonChecked(pages_[0], IDC_RADIO_A2), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(pages_[0], IDC_RADIO_A1), BST_UNCHECKED);
    // From the last button of the group the arrow returns to the first instead of going on to
    // IDC_RADIO_B1.
    press(VK_RIGHT);
    EXPECT_EQ(GetFocus(), item(0, IDC_RADIO_A1)) << "round within the group";
    EXPECT_EQ(IsDlgButtonChecked(pages_[0], IDC_RADIO_B1), BST_UNCHECKED) << "not into the next";
}

TEST_F(RollupKeys, EnterAndEscapeInAPageAreNoOkOrCancel) {
    for (int id : {IDC_PUSH, IDC_CHECK, IDC_BUTTON}) {
        SetFocus(item(0, id));
        press(VK_RETURN);
        press(VK_ESCAPE);
    }
    // A dialog manager turns Enter and Escape into WM_COMMAND with IDOK or IDCANCEL. Commands from
    // the controls themselves are allowed here; only those two ids are not.
    for (const Received& r : Only(WM_COMMAND))
        EXPECT_TRUE(LOWORD(r.wParam) != IDOK && LOWORD(r.wParam) != IDCANCEL) << LOWORD(r.wParam);
}

TEST_F(RollupKeys, AFoldedPageGivesUpTheKeyboardAndTabPassesOverIt) {
    SetFocus(item(0, IDC_CHECK));
    ui_driver::ClickAt(GetParent(pages_[0]), 40, 5);  // the first page's title
    ASSERT_FALSE(IsWindowVisible(pages_[0]));
    // If the focus stayed in the folded page, keys would go to a control nobody can see.
    EXPECT_FALSE(IsChild(pages_[0], GetFocus()));
    // From the last stop of the second page Tab would come round to the first page. As that one is
    // folded, it lands on the second page's own first stop.
    SetFocus(item(1, IDC_BUTTON2));
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), item(1, IDC_PUSH));
}

}  // namespace

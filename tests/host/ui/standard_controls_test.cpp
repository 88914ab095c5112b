// The standard controls as the panels use them: check boxes, three-state boxes, radio
// groups, drop-down lists, enabling, bitmaps and image lists.
#include <gtest/gtest.h>

#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>

#include "fixture_ids.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

using StandardControls = AllControlsTest;

// The states run 0, 1, 2 and back to 0, and the fourth click shows the wrap. Each round must bring
// exactly one BN_CLICKED, with the new state already readable.
TEST_F(StandardControls, ThreeStateBoxCyclesThroughItsStatesAndNotifiesAfterEachChange) {
    const UINT cycle[] = {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED};
    for (UINT want : cycle) {
        // Drops the messages of the previous round, so the count below belongs to this click
        // alone.
        Log().clear();
        ui_driver::Click(item(IDC_THREE));
        EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_THREE), want);
        EXPECT_EQ(GetCheckBox(dialog_, IDC_THREE), static_cast<BOOL>(want));
        const auto commands = Only(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(LOWORD(commands[0].wParam), IDC_THREE);
        EXPECT_EQ(HIWORD(commands[0].wParam), BN_CLICKED);
    }
    // The helper takes the state as a number, and 2 is the indeterminate one.
    SetCheckBox(dialog_, IDC_THREE, 2);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_THREE), static_cast<UINT>(BST_INDETERMINATE));
}

TEST_F(StandardControls, CheckBoxTogglesAndTakesItsStateFromTheHelpers) {
    ui_driver::Click(item(IDC_CHECK));
    EXPECT_EQ(GetCheckBox(dialog_, IDC_CHECK), TRUE);
    ui_driver::Click(item(IDC_CHECK));
    EXPECT_EQ(GetCheckBox(dialog_, IDC_CHECK), FALSE);
    SetCheckBox(dialog_, IDC_CHECK, TRUE);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_CHECK), static_cast<UINT>(BST_CHECKED));
}

// B2 is checked first, so that later clicks in group A would reveal it if they cleared more than
// their own group.
TEST_F(StandardControls, RadioButtonsUncheckOnlyTheirOwnGroup) {
    ui_driver::Click(item(IDC_RADIO_B2));
    ui_driver::Click(item(IDC_RADIO_A1));
    EXPECT_TRUE(IsDlgButtonChecked(dialog_, IDC_RADIO_A1));
    EXPECT_TRUE(IsDlgButtonChecked(dialog_, IDC_RADIO_B2));
    ui_driver::Click(item(IDC_RADIO_A2));
    EXPECT_FALSE(IsDlgButtonChecked(dialog_, IDC_RADIO_A1));
    EXPECT_TRUE(IsDlgButtonChecked(dialog_, IDC_RADIO_A2));
    EXPECT_TRUE(IsDlgButtonChecked(dialog_, IDC_RADIO_B2)) << "the other group is untouched";
    // Checks the last argument and clears the others in the ID range from the first to the second,
    // without a click.
    CheckRadioButton(dialog_, IDC_RADIO_A1, IDC_RADIO_A2, IDC_RADIO_A1);
    EXPECT_TRUE(IsDlgButtonChecked(dialog_, IDC_RADIO_A1));
    EXPECT_FALSE(IsDlgButtonChecked(dialog_, IDC_RADIO_A2));
}

// CB_ADDSTRING answers the new entry's index, so the two calls give 0 and 1. CB_GETCURSEL answers
// CB_ERR whenever nothing is selected: at first, after clearing and after the list is emptied.
TEST_F(StandardControls, DropDownListAnswersErrorWithoutASelection) {
    HWND list = item(IDC_LIST);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(_M("Units"))), 0);
    EXPECT_EQ(SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(_M("Pixels"))), 1);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR) << "adding selects nothing";
    EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, 5, 0), CB_ERR) << "no such entry";
    // Clearing also answers CB_ERR although it succeeds, so the result alone cannot tell it from a
    // bad index; the next query does.
    EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR) << "-1 clears the selection";
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR);
}

// Unlike CB_SETCURSEL, which sends the parent no notification, a pick by the user must report
// CBN_SELCHANGE once, with the entry at index 1 already selected.
TEST_F(StandardControls, PickingAListEntryReportsASelectionChange) {
    HWND list = item(IDC_LIST);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(_M("Pass Through")));
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(_M("Transparent")));
    // Clears what filling the list may have logged.
    Log().clear();
    ui_driver::PickListEntry(list, 1);
    const auto commands = Only(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), IDC_LIST);
    EXPECT_EQ(HIWORD(commands[0].wParam), CBN_SELCHANGE);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 1);
}

// EnableWindow answers whether the window was disabled before the call, not whether the call
// worked, so disabling an enabled button gives FALSE.
TEST_F(StandardControls, EnablingAnswersThePreviousState) {
    HWND push = item(IDC_PUSH);
    EXPECT_FALSE(EnableWindow(push, FALSE)) << "was enabled";
    EXPECT_FALSE(IsWindowEnabled(push));
    EXPECT_TRUE(EnableWindow(push, TRUE)) << "was disabled";
    EXPECT_TRUE(IsWindowEnabled(push));
}

TEST_F(StandardControls, TextsOfItemsGoThroughTheDialogFunctions) {
    EXPECT_TRUE(SetDlgItemTextW(dialog_, IDC_LABEL, _M("(none)")));
    MCHAR buf[32];
    EXPECT_EQ(GetDlgItemTextW(dialog_, IDC_LABEL, buf, 32), 6u);
    EXPECT_EQ(Text(buf), Text(_M("(none)")));
    // The size counts the terminator: a buffer of 4 holds three characters and the zero, so
    // "(none)" is cut to "(no".
    EXPECT_EQ(GetDlgItemTextW(dialog_, IDC_LABEL, buf, 4), 3u) << "cut to the buffer, terminated";
    EXPECT_EQ(Text(buf), Text(_M("(no")));
}

// ImageList_Add copies the pixels, so both bitmaps remain the caller's and are deleted while the
// list is still in use. The list must keep its one image and its size afterwards.
TEST(Bitmaps, LoadedBitmapGoesIntoAMaskedImageListThatKeepsItsCopy) {
    HBITMAP image = LoadBitmapW(Module(), MAKEINTRESOURCEW(IDB_FIXTURE));
    HBITMAP mask = LoadBitmapW(Module(), MAKEINTRESOURCEW(IDB_FIXTURE));
    ASSERT_NE(image, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObjectW(image, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 14);
    EXPECT_EQ(bm.bmHeight, 14);
    EXPECT_EQ(LoadBitmapW(Module(), MAKEINTRESOURCEW(999)), nullptr);

    // Room for two images is reserved at first; this is capacity, so the count is still 1 after
    // one is added.
    HIMAGELIST list = ImageList_Create(14, 14, ILC_MASK, 2, 0);
    ASSERT_NE(list, nullptr);
    // The answer is the index of the first image added, where -1 would mean failure.
    EXPECT_EQ(ImageList_Add(list, image, mask), 0);
    EXPECT_TRUE(DeleteObject(image));
    EXPECT_TRUE(DeleteObject(mask));
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 14);
    EXPECT_EQ(cy, 14);
    EXPECT_TRUE(ImageList_Destroy(list));
}

// LoadStringW answers the length without the terminator, and "Tip from a string" has 17
// characters.
TEST(Strings, LoadStringReadsTheProgramsTable) {
    MCHAR buf[64];
    EXPECT_EQ(LoadStringW(Module(), IDS_TIP, buf, 64), 17);
    EXPECT_EQ(Text(buf), Text(_M("Tip from a string")));
}

}  // namespace

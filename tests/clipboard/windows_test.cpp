// The rollup and the floater as a user works them: captions and images on opening, the
// tooltip, Close and Floater, the floater's close box, its place on the screen, and a
// floater that outlives the utility.
#include <windows.h>
#include <commctrl.h>

#include <sdk/custcont.h>

#include <cstdlib>

#include "clipboard_fixture.h"
#include "ui_fixture.h"

namespace cliptest {
namespace {

using Windows = Clipboard;

// Each test opens the utility through the fixture, presses its buttons with simulated input, and
// reads the outcome back from the windows themselves: captions, image lists, tooltips, window
// order and drag results. Slots 0 to 9 sit in the rollup and the later ones in the floater, so a
// test has to press Floater before it can use slot 10 or above. Closing the floater destroys its
// window, so handles are looked up again after it is reopened.
const MSTR NONE(_M("(none)"));

// The four button states must share image 0 of a list that holds a single 14 by 14 picture. An
// ASSERT that fails in here ends this helper, not the test that called it.
void ExpectReloadImage(HWND button) {
    ICustButton* b = GetICustButton(button);
    ASSERT_NE(b, nullptr);
    HIMAGELIST list = b->GetImageList();
    ASSERT_NE(list, nullptr);
    for (CustButtonImageState s :
         {CBI_OUT_ENABLED, CBI_IN_ENABLED, CBI_OUT_DISABLED, CBI_IN_DISABLED})
        EXPECT_EQ(b->GetImageIndex(s), 0);
    ReleaseICustButton(b);
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    // Zeroed so that a failed size query shows up as 0 against 14 instead of as a leftover value.
    int w = 0, h = 0;
    ImageList_GetIconSize(list, &w, &h);
    EXPECT_EQ(w, 14);
    EXPECT_EQ(h, 14);
}

TEST_F(Windows, OpeningShowsTenEmptySlotsAndTenReloadButtonsWithTheArrow) {
    OpenUtility();
    ASSERT_EQ(panel->RollupCount(), 1);
    EXPECT_EQ(panel->RollupTitle(0), MSTR(_M("Swatch Bin")));
    for (int slot = 0; slot < SWATCHBIN_FIRST_FLOATER_SLOT; ++slot) {
        // Puts the slot number on failures, including those raised inside ExpectReloadImage.
        SCOPED_TRACE(slot);
        EXPECT_EQ(Caption(slot), NONE);
        EXPECT_TRUE(IsWindowEnabled(SlotButton(slot)));
        ExpectReloadImage(ReloadButton(slot));
    }
}

TEST_F(Windows, OnlyTheFirstReloadButtonNamesItself) {
    OpenUtility();
    EXPECT_EQ(ui_driver::Tooltip(ReloadButton(0)), MSTR(_M("Reload Bitmap")));
    EXPECT_EQ(ui_driver::Tooltip(ReloadButton(1)), MSTR());
    EXPECT_EQ(ui_driver::Tooltip(SlotButton(0)), MSTR());
    // Slot 10 is the first in its own window, so this catches a tooltip given to the first button
    // of a window rather than to slot 0 alone.
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    EXPECT_EQ(ui_driver::Tooltip(ReloadButton(10)), MSTR());
}

TEST_F(Windows, TheRollupForwardsMouseMessagesToTheCommandPanel) {
    OpenUtility();
    // Opening may already have produced messages, so the count is taken as a difference.
    // SendMessageW returns after the window procedure has run, so the three messages are counted
    // by the time the total is read.
    const int before = panel->MouseMessageCount();
    SendMessageW(Rollup(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(Rollup(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 25));
    SendMessageW(Rollup(), WM_LBUTTONUP, 0, MAKELPARAM(5, 25));
    EXPECT_EQ(panel->MouseMessageCount(), before + 3);
}

TEST_F(Windows, CloseInTheRollupClosesTheUtilityAndLeavesTheFloaterOpen) {
    OpenUtility();
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    ASSERT_EQ(Floaters().size(), 1u);
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_CLOSE));
    EXPECT_EQ(panel->OpenedUtility(), nullptr);
    EXPECT_EQ(panel->RollupCount(), 0);
    ASSERT_EQ(Floaters().size(), 1u);

    // Still a clipboard: it takes, offers and labels its slots.
    SlotMap* map = NewMap(_M("Late"));
    // Slot 10 belongs to the floater. The map goes in here and is dragged out again below, so both
    // directions are tried with the utility already closed.
    DropIntoSlot(map, 10);
    EXPECT_EQ(Offered(10), map);
    EXPECT_EQ(Caption(10), MSTR(_M("Late (Slot Map)")));
    EXPECT_EQ(Drag(SlotButton(10), MapButton(1)), DragResult::Dropped);
    EXPECT_EQ(material->GetSubTexmap(1), map);
}

TEST_F(Windows, TheFloaterOpensCentredOnTheMainWindowWithItsFiveSlotsLabelled) {
    OpenUtility();
    SlotMap* map = NewMap(_M("Shown"));
    DropIntoSlot(map, 3);
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    HWND floater = Floater();
    ASSERT_NE(floater, nullptr);
    const POINT f = CentreOf(floater);
    const POINT m = CentreOf(panel->GetMainHWnd());
    // Integer centres of an odd and an even width cannot coincide exactly, so one pixel of
    // rounding is allowed on each axis.
    EXPECT_LE(std::abs(f.x - m.x), 1);
    EXPECT_LE(std::abs(f.y - m.y), 1);
    // For a top-level popup GetParent returns the owner, so this checks that the main window owns
    // the floater.
    EXPECT_EQ(GetParent(floater), panel->GetMainHWnd());
    for (int slot = SWATCHBIN_FIRST_FLOATER_SLOT; slot < SWATCHBIN_NUM_SLOTS; ++slot) {
        EXPECT_EQ(Caption(slot), NONE) << slot;
        ExpectReloadImage(ReloadButton(slot));
    }
    EXPECT_EQ(Caption(3), MSTR(_M("Shown (Slot Map)"))) << "the rollup keeps its captions";
}

TEST_F(Windows, ASecondFloaterPressBringsTheOpenOneToTheFront) {
    OpenUtility();
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    HWND floater = Floater();
    ASSERT_NE(floater, nullptr);
    // Without a window on top the floater would already be in front, and the second press would
    // prove nothing.
    HWND cover = uitest::MakeTopWindow(300, 200, 300, 200);
    ASSERT_NE(VisibleTopWindows().front(), floater);
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    EXPECT_EQ(Floaters(), std::vector<HWND>{floater});
    EXPECT_EQ(VisibleTopWindows().front(), floater);
    DestroyWindow(cover);
}

TEST_F(Windows, TheCaptionsCloseBoxClosesTheFloaterLikeItsCloseButton) {
    OpenUtility();
    SlotMap* map = NewMap(_M("Kept"));
    for (bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "Close button");
        ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
        HWND floater = Floater();
        ASSERT_NE(floater, nullptr);
        // In the second round the slot still holds the map from the first, so this drop replaces
        // it with itself.
        DropIntoSlot(map, 12);
        if (closeBox)
            ui_driver::PressCloseBox(floater);
        else
            ui_driver::Click(GetDlgItem(floater, IDC_FLOATER_CLOSE));
        EXPECT_FALSE(IsWindow(floater));
        EXPECT_TRUE(Floaters().empty());
        EXPECT_EQ(SlotButton(12), nullptr);
    }
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    EXPECT_EQ(Offered(12), map) << "the slots outlive the window";
    EXPECT_EQ(Caption(12), MSTR(_M("Kept (Slot Map)")));
}

TEST_F(Windows, AClosedWindowsButtonsAreNoSlots) {
    OpenUtility();
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    HWND slotTen = SlotButton(10);
    // The manager and the slot's handle must be fetched while the floater is open. Afterwards the
    // handle names a destroyed window, and the manager has to answer it with drag type 0 and a
    // refused drop.
    DADMgr* mgr = HostDADMgrOf(slotTen);
    ASSERT_NE(mgr, nullptr);
    HWND rollupSlot = SlotButton(0);
    ui_driver::Click(GetDlgItem(Floater(), IDC_FLOATER_CLOSE));
    EXPECT_EQ(mgr->GetDragType(slotTen, POINT{0, 0}), 0u);
    EXPECT_FALSE(mgr->OkToDrop(nullptr, rollupSlot, slotTen, POINT{0, 0}, TEXMAP_CLASS_ID));
    EXPECT_EQ(mgr->SlotOwner(), SWATCHBIN_SLOT_OWNER);
}

}  // namespace
}  // namespace cliptest

// The host's drag-and-drop engine between two buttons: refusal and acceptance.
#include <gtest/gtest.h>

#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>
#include <sdk/dadmgr.h>

#include "fixture_ids.h"
#include "slot_objects.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// A manager with one held object per window; refuses what its rules say.
class SlotManager : public DADMgr {
public:
    // The type offered and the type accepted are equal by default, so a drag between two managers
    // goes through until a test changes one of them.
    SClass_ID dragType = 0xC10;
    SClass_ID accepts = 0xC10;
    // Null stands for an empty slot: the drag can start, but there is nothing to hand over.
    ReferenceTarget* held = nullptr;
    ReferenceTarget* dropped = nullptr;
    HWND droppedOn = nullptr;
    int drops = 0;
    SClass_ID GetDragType(HWND, POINT) override { return dragType; }
    BOOL OkToDrop(ReferenceTarget*, HWND from, HWND to, POINT, SClass_ID type, BOOL) override {
        // Refuses a drop on the window the drag came from, even when the type fits.
        return from != to && type == accepts;
    }
    ReferenceTarget* GetInstance(HWND, POINT, SClass_ID) override { return held; }
    // Only records what arrived and where, so a test can tell which of the two managers was asked
    // to drop.
    void Drop(ReferenceTarget* t, HWND to, POINT, SClass_ID, DADMgr*, BOOL) override {
        dropped = t;
        droppedOn = to;
        ++drops;
    }
};

// Puts one manager on each of two buttons, source_ on a_ and target_ on b_, so that the drops
// counted in each show which side received the object.
class DragDrop : public AllControlsTest {
protected:
    void SetUp() override {
        AllControlsTest::SetUp();
        a_ = item(IDC_BUTTON);
        b_ = item(IDC_BUTTON2);
        attach(a_, &source_);
        attach(b_, &target_);
        ui_driver::Pump();
    }
    static void attach(HWND h, DADMgr* m) {
        ICustButton* b = GetICustButton(h);
        // The interface is given back at once, while the manager stays attached to the window. It
        // is a member of the fixture, so it lives through the whole test.
        b->SetDADMgr(m);
        ReleaseICustButton(b);
    }
    HWND a_ = nullptr, b_ = nullptr;
    SlotManager source_, target_;
};

TEST_F(DragDrop, AcceptedDragDropsOnTheWindowUnderThePointer) {
    SlotMap map;
    source_.held = &map;
    EXPECT_EQ(ui_driver::DragAndDrop(a_, b_, DropChoice::Instance), DragResult::Dropped);
    EXPECT_EQ(target_.drops, 1);
    EXPECT_EQ(target_.droppedOn, b_);
    EXPECT_EQ(target_.dropped, &map);
    EXPECT_EQ(source_.drops, 0);
}

// An empty slot announces a map but hands over null: dropping that would empty the target.
TEST_F(DragDrop, ASourceThatHandsOverNothingDropsNothing) {
    // held is still null, while the type offered is accepted, so the result is Empty rather than
    // Refused. Asking for a copy makes no difference.
    for (DropChoice choice : {DropChoice::Instance, DropChoice::Copy}) {
        EXPECT_EQ(ui_driver::DragAndDrop(a_, b_, choice), DragResult::Empty);
    }
    EXPECT_EQ(target_.drops, 0);
}

TEST_F(DragDrop, RefusalsDropNothing) {
    SlotMap map;
    source_.held = &map;
    // The source still offers 0xC10, which no longer equals what the target accepts.
    target_.accepts = 0xC00;
    EXPECT_EQ(ui_driver::DragAndDrop(a_, b_, DropChoice::Instance), DragResult::Refused);
    // A drag type of 0 means there is nothing to drag, so the target is not asked at all.
    source_.dragType = 0;
    EXPECT_EQ(ui_driver::DragAndDrop(a_, b_, DropChoice::Instance), DragResult::NotStarted);
    EXPECT_EQ(target_.drops, 0);
    // The source still offers 0, so this ends as NotStarted before the missing manager on the
    // other window matters.
    EXPECT_EQ(HostDragAndDrop(a_, GetDlgItem(dialog_, IDC_PUSH), POINT{1, 1}),
              DragResult::NotStarted);
    source_.dragType = 0xC10;
    EXPECT_EQ(HostDragAndDrop(a_, GetDlgItem(dialog_, IDC_PUSH), POINT{1, 1}), DragResult::Refused)
        << "a window without a manager takes nothing";
    // The type fits here, so it is the rule against dropping on the same window that refuses.
    EXPECT_EQ(HostDragAndDrop(a_, a_, POINT{1, 1}), DragResult::Refused);
}

TEST_F(DragDrop, ADragIsNotAClick) {
    Log().clear();
    // The mouse goes down on a button and comes up elsewhere, which must not send the button's
    // command.
    ui_driver::DragAndDrop(a_, b_, DropChoice::Instance);
    EXPECT_TRUE(Only(WM_COMMAND).empty());
}

}  // namespace

// The clipboard's slots through drag and drop, as a user fills and empties them: from
// and to an editor's map buttons, between slots, refusals, and what deleting or renaming
// a held map does to the slots and the captions.
#include <sdk/bitmap.h>

#include "clipboard_fixture.h"

namespace cliptest {
namespace {

using Store = Clipboard;

// The cast is unchecked: pass only a material or map, never null.
MSTR FullName(ReferenceTarget* map) { return static_cast<MtlBase*>(map)->GetFullName(false); }

TEST_F(Store, AMapDroppedIntoTwoSlotsIsHeldByBothAndDragsOutOntoAnotherMapButton) {
    OpenUtility();
    SlotMap* map = NewMap(_M("Rust"));
    DropIntoSlot(map, 2);
    DropIntoSlot(map, 5);
    EXPECT_EQ(Offered(2), map);
    EXPECT_EQ(Offered(5), map);
    // One caption is compared with the map's own full name and the other with the literal text, so
    // a wrong full name cannot hide a wrong caption.
    EXPECT_EQ(Caption(2), FullName(map));
    EXPECT_EQ(Caption(5), MSTR(_M("Rust (Slot Map)")));
    EXPECT_EQ(Caption(3), MSTR(_M("(none)")));

    EXPECT_EQ(Drag(SlotButton(5), MapButton(1)), DragResult::Dropped);
    EXPECT_EQ(material->GetSubTexmap(1), map) << "the host hands over the map itself";
    EXPECT_EQ(Offered(5), map) << "dragging out leaves the slot filled";
}

TEST_F(Store, ADragBackOntoItsOwnSlotIsRefused) {
    OpenUtility();
    SlotMap* map = NewMap(_M("Own"));
    DropIntoSlot(map, 3);
    // The slot is both source and target here; the refusal must leave its content in place.
    EXPECT_EQ(Drag(SlotButton(3), SlotButton(3)), DragResult::Refused);
    EXPECT_EQ(Offered(3), map);
}

TEST_F(Store, MaterialsAreRefusedAndTextureMapsOfAnyKindAccepted) {
    OpenUtility();
    Mtl* sub = scene->Add(new SlotMtl());
    // The sub-material button needs something to drag, or the result would be Empty and not
    // Refused.
    material->SetSubMtl(0, sub);
    materialPanel->UpdateLabels();
    EXPECT_EQ(Drag(SubMaterialButton(), SlotButton(1)), DragResult::Refused);
    EXPECT_EQ(Offered(1), nullptr);

    BitmapTex* bitmap = scene->Add(NewDefaultBitmapTex());
    ASSERT_NE(bitmap, nullptr);
    DropIntoSlot(bitmap, 1);
    DropIntoSlot(NewMap(_M("Procedural")), 4);
    EXPECT_EQ(Offered(1), bitmap);
    EXPECT_EQ(Caption(4), MSTR(_M("Procedural (Slot Map)")));
}

TEST_F(Store, AnEmptySlotStartsADragThatDropsNothingAnywhere) {
    OpenUtility();
    SlotMap* kept = NewMap(_M("Kept"));
    DropIntoSlot(kept, 6);
    // DropIntoSlot left the map on button 0, which gives the second drag below a filled target.
    ASSERT_EQ(material->GetSubTexmap(0), kept);
    DADMgr* mgr = HostDADMgrOf(SlotButton(4));
    ASSERT_NE(mgr, nullptr);
    // An empty slot still names the texture map class, so the drag begins; only the instance is
    // null. That is why the result is Empty and neither target is overwritten.
    EXPECT_EQ(mgr->GetDragType(SlotButton(4), POINT{0, 0}), TEXMAP_CLASS_ID);
    EXPECT_EQ(Offered(4), nullptr);

    EXPECT_EQ(Drag(SlotButton(4), SlotButton(6)), DragResult::Empty);
    EXPECT_EQ(Offered(6), kept);
    EXPECT_EQ(Drag(SlotButton(4), MapButton(0)), DragResult::Empty);
    EXPECT_EQ(material->GetSubTexmap(0), kept);
    EXPECT_EQ(SlotMap::live, 1);
}

TEST_F(Store, ADragFromSlotThreeToSlotSevenLeavesBothFilled) {
    OpenUtility();
    SlotMap* map = NewMap(_M("Moved"));
    DropIntoSlot(map, 3);
    // A drag between slots shares the map and does not move it: the source stays filled.
    EXPECT_EQ(Drag(SlotButton(3), SlotButton(7)), DragResult::Dropped);
    EXPECT_EQ(Offered(3), map);
    EXPECT_EQ(Offered(7), map);
    EXPECT_EQ(Caption(7), FullName(map));
}

TEST_F(Store, OverwritingTheLastReferenceToAMapFreesIt) {
    OpenUtility();
    SlotMap* only = NewMap(_M("Only"));
    DropIntoSlot(only, 0);
    // Three holders exist after the drop: the material, the scene and slot 0. Clearing the first
    // two leaves the slot alone, so live stays 1. The next map raises it to 2, and replacing the
    // slot's content frees the first, back to 1. The pointer must not be used after that.
    material->SetSubTexmap(0, nullptr);
    scene->Drop(only);
    ASSERT_EQ(SlotMap::live, 1);
    DropIntoSlot(NewMap(_M("Next")), 0);
    EXPECT_EQ(SlotMap::live, 1) << "the first map had no other holder";
    EXPECT_EQ(Caption(0), MSTR(_M("Next (Slot Map)")));
}

// The map's deletion empties its own slots only; a map that only the clipboard holds
// survives, and both windows show what is left.
TEST_F(Store, DeletingAHeldMapEmptiesOnlyItsOwnSlotsInBothWindows) {
    OpenUtility();
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    ASSERT_NE(Floater(), nullptr);
    SlotMap* doomed = NewMap(_M("Doomed"));
    SlotMap* survivor = NewMap(_M("Survivor"));
    // The survivor goes in first, so that the next drop replaces it on the material's button 0. In
    // the other order the material would still hold it, and slot 7 would not be its only holder
    // after the scene lets go.
    DropIntoSlot(survivor, 7);
    DropIntoSlot(doomed, 2);
    DropIntoSlot(doomed, 5);
    DropIntoSlot(doomed, 10);
    scene->Drop(survivor);
    ASSERT_EQ(SlotMap::live, 2);

    // Deletes the map although the scene, the material and three slots still refer to it; each
    // slot has to let go by itself.
    doomed->DeleteMe();
    EXPECT_EQ(SlotMap::live, 1);
    for (int slot : {2, 5, 10}) {
        EXPECT_EQ(Offered(slot), nullptr) << slot;
        EXPECT_EQ(Caption(slot), MSTR(_M("(none)"))) << slot;
    }
    EXPECT_EQ(Offered(7), survivor);
    EXPECT_EQ(Caption(7), MSTR(_M("Survivor (Slot Map)")));
}

// The editor's name field: the new name, then the change message to the dependents.
void Rename(MtlBase* map, const MCHAR* name) {
    map->SetName(name);
    map->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    ui_driver::Pump();
}

// A held map renamed: every open window follows, the floater also when it is alone.
TEST_F(Store, RenamingAHeldMapRelabelsEveryOpenWindow) {
    OpenUtility();
    ui_driver::Click(GetDlgItem(Rollup(), IDC_PANEL_FLOATER));
    SlotMap* map = NewMap(_M("Before"));
    DropIntoSlot(map, 1);
    DropIntoSlot(map, 11);
    Rename(map, _M("Middle"));
    EXPECT_EQ(Caption(1), MSTR(_M("Middle (Slot Map)")));
    EXPECT_EQ(Caption(11), MSTR(_M("Middle (Slot Map)")));
    // Slot 1's button goes with the rollup, so only the floater's caption can be read from here
    // on.
    CloseUtility();
    Rename(map, _M("After"));
    EXPECT_EQ(Caption(11), MSTR(_M("After (Slot Map)")));
}

TEST_F(Store, SetNameAloneTellsTheClipboard) {
    OpenUtility();
    SlotMap* map = NewMap(_M("Before"));
    DropIntoSlot(map, 1);
    // No change message is sent by hand and no messages are pumped, unlike in Rename, so the
    // caption has to be right as soon as SetName returns.
    map->SetName(_M("After"));
    EXPECT_EQ(Caption(1), MSTR(_M("After (Slot Map)")));
}

TEST_F(Store, OtherMessagesChangeNothing) {
    OpenUtility();
    SlotMap* map = NewMap(_M("Quiet"));
    DropIntoSlot(map, 8);
    // None of these may empty or relabel a slot, and the sender must still get REF_SUCCEED back.
    for (RefMessage message : {RefMessage(0x21), REFMSG_GET_PARAM_DIM, RefMessage(0x1000)}) {
        EXPECT_EQ(map->NotifyDependents(FOREVER, PART_ALL, message), REF_SUCCEED);
    }
    EXPECT_EQ(Offered(8), map);
    EXPECT_EQ(Caption(8), MSTR(_M("Quiet (Slot Map)")));
}

TEST_F(Store, TheSlotsOutliveClosingAndReopeningTheUtility) {
    OpenUtility();
    SlotMap* a = NewMap(_M("A"));
    SlotMap* b = NewMap(_M("B"));
    DropIntoSlot(a, 0);
    DropIntoSlot(b, 9);
    CloseUtility();
    // Confirms that the window really went away; the captions below then come from a newly opened
    // rollup, filled from the slots.
    EXPECT_EQ(Rollup(), nullptr);
    OpenUtility();
    EXPECT_EQ(Offered(0), a);
    EXPECT_EQ(Offered(9), b);
    EXPECT_EQ(Caption(0), MSTR(_M("A (Slot Map)")));
    EXPECT_EQ(Caption(9), MSTR(_M("B (Slot Map)")));
    // The slots between the two filled ones must come back empty.
    for (int slot = 1; slot < 9; ++slot) EXPECT_EQ(Caption(slot), MSTR(_M("(none)")));
}

TEST_F(Store, TheUtilityIsOneObjectThatDeletionLeavesAlone) {
    // Create answers the same pointer whichever flag it gets, so a caller gets no object of its
    // own to delete.
    EXPECT_EQ(CreateUtility(*library), utility);
    EXPECT_EQ(static_cast<UtilityObj*>(library->Classes()[0].desc->Create(TRUE)), utility);
    OpenUtility();
    SlotMap* map = NewMap(_M("Stays"));
    DropIntoSlot(map, 4);
    CloseUtility();
    // The same pointer is opened again right after, so DeleteThis must destroy neither the object
    // nor the content of its slots.
    utility->DeleteThis();
    OpenUtility();
    EXPECT_EQ(Offered(4), map);
}

}  // namespace
}  // namespace cliptest

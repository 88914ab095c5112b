// Drag and drop between an editor panel's buttons with real objects: the host's
// TexDADMgr and MtlDADMgr read and replace slots through the object's own operations,
// copy through CloneRefHierarchy, instance the same object, refuse what does not fit and
// free what a drop replaces.
#include <gtest/gtest.h>

#include <hostapp/ui/drag_and_drop.h>
#include <hostapp/ui/material_editor.h>
#include <hostapp/ui/ui_driver.h>
#include <sdk/hold.h>
#include <sdk/stdmat.h>

#include "fixture_ids.h"
#include "slot_objects.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

const POINT kInside{5, 5};

class PanelDrops : public ::testing::Test {
protected:
    void SetUp() override {
        Record() = PanelRecord{};
        mtl_ = new SlotMtl();
        map_ = new SlotMap(_M("A"));
        child_ = new SlotMap(_M("A child"));
        map_->SetSubTexmap(0, child_);
        mtl_->SetSubTexmap(0, map_);
        panel_ = static_cast<SlotPanel*>(ui_driver::OpenPanel(editor_, mtl_));
        ASSERT_NE(panel_, nullptr);
        a_ = panel_->Button(IDC_MAP_A);
        b_ = panel_->Button(IDC_MAP_B);
        sub_ = panel_->Button(IDC_SUB_MTL);
    }
    void TearDown() override {
        ui_driver::ClosePanel(editor_);
        for (ReferenceTarget* t : roots_) t->DeleteMe();
        mtl_->DeleteMe();
        // The undo history keeps what the drops took out and put in until it goes.
        theHold.ResetAll();
        EXPECT_EQ(SlotMap::live, 0) << "every map a drop replaced or refused is freed";
        EXPECT_EQ(SlotMtl::live, 0);
    }
    MaterialEditor editor_;
    SlotMtl* mtl_ = nullptr;
    SlotMap* map_ = nullptr;
    SlotMap* child_ = nullptr;
    SlotPanel* panel_ = nullptr;
    HWND a_ = nullptr, b_ = nullptr, sub_ = nullptr;
    std::vector<ReferenceTarget*> roots_;
};

TEST_F(PanelDrops, InstanceDropPutsTheSameMapInTheOtherSlot) {
    EXPECT_EQ(ui_driver::DragAndDrop(a_, b_, DropChoice::Instance), DragResult::Dropped);
    EXPECT_EQ(mtl_->GetSubTexmap(1), map_);
    EXPECT_EQ(mtl_->GetSubTexmap(0), map_) << "the source keeps its map";
    EXPECT_EQ(SlotMap::live, 2);
    EXPECT_EQ(ButtonText(b_), map_->GetFullName(false)) << "the object's setter relabels the panel";
}

TEST_F(PanelDrops, CopyDropPutsACloneOfTheWholeHierarchyInTheSlot) {
    EXPECT_EQ(ui_driver::DragAndDrop(a_, b_, DropChoice::Copy), DragResult::Dropped);
    Texmap* copy = mtl_->GetSubTexmap(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, map_);
    EXPECT_EQ(copy->ClassID(), kSlotMapClassID);
    EXPECT_EQ(copy->GetName(), MSTR(_M("A")));
    ASSERT_NE(copy->GetSubTexmap(0), nullptr);
    EXPECT_NE(copy->GetSubTexmap(0), child_) << "the clone's sub-map is a clone too";
    EXPECT_EQ(copy->GetSubTexmap(0)->GetName(), MSTR(_M("A child")));
    EXPECT_EQ(map_->GetSubTexmap(0), child_);
    EXPECT_EQ(mtl_->GetSubTexmap(0), map_);
    EXPECT_EQ(SlotMap::live, 4);
}

TEST_F(PanelDrops, ADropThatReplacesAMapFreesTheOldOne) {
    auto* old = new SlotMap(_M("B"));
    mtl_->SetSubTexmap(1, old);
    ASSERT_EQ(SlotMap::live, 3);
    EXPECT_EQ(ui_driver::DragAndDrop(a_, b_, DropChoice::Copy), DragResult::Dropped);
    EXPECT_EQ(SlotMap::live, 5) << "the old map stays while the drop can be undone";
    theHold.ResetAll();
    EXPECT_EQ(SlotMap::live, 4) << "the old map went with the history, a copy of two maps came";
    EXPECT_EQ(ui_driver::DragAndDrop(a_, b_, DropChoice::Instance), DragResult::Dropped);
    EXPECT_EQ(mtl_->GetSubTexmap(1), map_);
    theHold.ResetAll();
    EXPECT_EQ(SlotMap::live, 2) << "the replaced copy and its sub-map are freed";
}

TEST_F(PanelDrops, AMapSharedElsewhereOutlivesItsReplacement) {
    SlotMtl* other = new SlotMtl();
    roots_.push_back(other);
    auto* shared = new SlotMap(_M("shared"));
    other->SetSubTexmap(0, shared);
    mtl_->SetSubTexmap(1, shared);
    EXPECT_EQ(ui_driver::DragAndDrop(a_, b_, DropChoice::Instance), DragResult::Dropped);
    EXPECT_EQ(other->GetSubTexmap(0), shared);
    EXPECT_EQ(shared->GetName(), MSTR(_M("shared")));
}

TEST_F(PanelDrops, CancelAndEmptySlotsChangeNothing) {
    EXPECT_EQ(ui_driver::DragAndDrop(a_, b_, DropChoice::Cancel), DragResult::Cancelled);
    EXPECT_EQ(mtl_->GetSubTexmap(1), nullptr);
    EXPECT_EQ(SlotMap::live, 2) << "a cancelled drop makes no copy";
    // An empty slot has nothing to drag: it must not clear the slot it is let go over.
    EXPECT_EQ(HostDragAndDrop(b_, a_, kInside), DragResult::NotStarted);
    EXPECT_EQ(ui_driver::DragAndDrop(b_, a_, DropChoice::Instance), DragResult::NotStarted);
    EXPECT_EQ(mtl_->GetSubTexmap(0), map_);
}

TEST_F(PanelDrops, MaterialsAndMapsKeepToTheirOwnButtons) {
    StdMat* std = NewDefaultStdMat();
    ASSERT_NE(std, nullptr);
    mtl_->SetSubMtl(0, std);
    EXPECT_EQ(ui_driver::DragAndDrop(sub_, b_, DropChoice::Instance), DragResult::Refused)
        << "a material is not dropped onto a map button";
    EXPECT_EQ(mtl_->GetSubTexmap(1), nullptr);
    EXPECT_EQ(ui_driver::DragAndDrop(a_, sub_, DropChoice::Copy), DragResult::Refused);
    EXPECT_EQ(mtl_->GetSubMtl(0), std);
    EXPECT_EQ(SlotMap::live, 2);
}

TEST_F(PanelDrops, MapsGoIntoAStandardMaterialsDiffuseSlotAndMaterialsIntoSubMaterials) {
    // A second panel on the same editor shows a standard material; its first map button
    // is the diffuse slot, and it has no sub-materials.
    StdMat* std = NewDefaultStdMat();
    ASSERT_NE(std, nullptr);
    roots_.push_back(std);
    auto* stdPanel = new SlotPanel(std, editor_.Window(), &editor_);
    ui_driver::Pump();
    HWND diffuse = stdPanel->Button(IDC_MAP_A);

    EXPECT_EQ(HostDragAndDrop(a_, diffuse, kInside),
              DragResult::Dropped);  // the choice stands at Instance
    EXPECT_EQ(std->GetSubTexmap(ID_DI), map_);
    EXPECT_TRUE(std->MapEnabled(ID_DI));
    HostSetDropChoice(DropChoice::Copy);
    EXPECT_EQ(HostDragAndDrop(a_, diffuse, kInside), DragResult::Dropped);
    HostSetDropChoice(DropChoice::Instance);
    EXPECT_NE(std->GetSubTexmap(ID_DI), map_);
    EXPECT_EQ(SlotMap::live, 4);
    EXPECT_EQ(HostDragAndDrop(a_, stdPanel->Button(IDC_MAP_B), kInside), DragResult::Refused)
        << "the standard material has one map slot";
    EXPECT_EQ(HostDragAndDrop(a_, stdPanel->Button(IDC_SUB_MTL), kInside), DragResult::Refused);

    // The standard material itself, dragged from a sub-material slot, lands in another.
    mtl_->SetSubMtl(0, std);
    auto* target = new SlotMtl();
    roots_.push_back(target);
    stdPanel->SetThing(target);
    HostSetDropChoice(DropChoice::Instance);
    EXPECT_EQ(HostDragAndDrop(sub_, stdPanel->Button(IDC_SUB_MTL), kInside), DragResult::Dropped);
    EXPECT_EQ(target->GetSubMtl(0), std);
    HostSetDropChoice(DropChoice::Copy);
    EXPECT_EQ(HostDragAndDrop(sub_, stdPanel->Button(IDC_SUB_MTL), kInside), DragResult::Dropped);
    HostSetDropChoice(DropChoice::Instance);
    ASSERT_NE(target->GetSubMtl(0), nullptr);
    EXPECT_NE(target->GetSubMtl(0), std);
    EXPECT_EQ(target->GetSubMtl(0)->ClassID(), DMTL_CLASS_ID);
    stdPanel->DeleteThis();
    // std is now held by mtl_ as well as being a root: only mtl_ lets go of it.
    roots_.erase(roots_.begin());
}

// Instance and copy, each replacing a map the drop's undo must bring back.
TEST_F(PanelDrops, EachDropIsOneNamedEntryThatUndoTakesBackAndRedoMakesAgain) {
    for (DropChoice choice : {DropChoice::Instance, DropChoice::Copy}) {
        SCOPED_TRACE(choice == DropChoice::Copy ? "copy" : "instance");
        theHold.ResetAll();
        auto* old = new SlotMap(_M("B"));
        mtl_->SetSubTexmap(1, old);
        ASSERT_EQ(ui_driver::DragAndDrop(a_, b_, choice), DragResult::Dropped);
        Texmap* dropped = mtl_->GetSubTexmap(1);
        ASSERT_EQ(theHold.NumUndoEntries(), 1);
        EXPECT_EQ(theHold.UndoName(), MSTR(_M("Drop Map")));
        ASSERT_TRUE(ui_driver::Undo());
        EXPECT_EQ(mtl_->GetSubTexmap(1), old) << "the very map the drop replaced";
        EXPECT_EQ(ButtonText(b_), old->GetFullName(false));
        EXPECT_EQ(mtl_->GetSubTexmap(0), map_);
        ASSERT_TRUE(ui_driver::Redo());
        EXPECT_EQ(mtl_->GetSubTexmap(1), dropped);
        ASSERT_TRUE(ui_driver::Undo());
    }
    theHold.ResetAll();
    EXPECT_EQ(SlotMap::live, 3) << "the undone copy went with the history";
}

TEST_F(PanelDrops, AMaterialDropIsNamedForWhatItMoves) {
    mtl_->SetSubMtl(0, new SlotMtl());
    auto* other = new SlotMtl();
    roots_.push_back(other);
    auto* otherPanel = new SlotPanel(other, editor_.Window(), &editor_);
    ui_driver::Pump();
    EXPECT_EQ(HostDragAndDrop(sub_, otherPanel->Button(IDC_SUB_MTL), kInside), DragResult::Dropped);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Drop Material")));
    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(other->GetSubMtl(0), nullptr);
    otherPanel->DeleteThis();
}

// The owner moves the dropped map to its other slot outside the history (as a panel's Swap
// does): undo takes it out of the slot it is in now.
TEST_F(PanelDrops, UndoFindsADroppedMapTheOwnerMovedOutsideTheHistory) {
    mtl_->SetSubTexmap(0, nullptr);
    auto* other = new SlotMtl();
    roots_.push_back(other);
    auto* shown = new SlotMap(_M("shown"));
    other->SetSubTexmap(0, shown);
    auto* otherPanel = new SlotPanel(other, editor_.Window(), &editor_);
    ui_driver::Pump();
    ASSERT_EQ(HostDragAndDrop(otherPanel->Button(IDC_MAP_A), a_, kInside), DragResult::Dropped);
    theHold.Suspend();
    mtl_->SetSubTexmap(1, shown);
    mtl_->SetSubTexmap(0, nullptr);
    theHold.Resume();
    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(mtl_->GetSubTexmap(0), nullptr);
    EXPECT_EQ(mtl_->GetSubTexmap(1), nullptr);
    EXPECT_EQ(other->GetSubTexmap(0), shown);
    otherPanel->DeleteThis();
}

TEST_F(PanelDrops, ClearInAFilledButtonsMenuEmptiesTheSlotAsOneEntry) {
    ui_driver::RightClickMenu(a_, -1);  // the menu comes and is dismissed
    EXPECT_EQ(mtl_->GetSubTexmap(0), map_);
    ui_driver::RightClickMenu(b_, 0);  // an empty slot opens no menu
    EXPECT_EQ(theHold.NumUndoEntries(), 0);

    ui_driver::RightClickMenu(a_, 0);
    EXPECT_EQ(mtl_->GetSubTexmap(0), nullptr);
    EXPECT_EQ(ButtonText(a_), MSTR(_M("None")));
    ASSERT_EQ(theHold.NumUndoEntries(), 1);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Clear Map")));
    EXPECT_EQ(SlotMap::live, 2) << "kept for undo";
    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(mtl_->GetSubTexmap(0), map_);
    EXPECT_EQ(map_->GetSubTexmap(0), child_);
    ASSERT_TRUE(ui_driver::Redo());
    EXPECT_EQ(mtl_->GetSubTexmap(0), nullptr);

    mtl_->SetSubMtl(0, new SlotMtl());
    ui_driver::RightClickMenu(sub_, 0);
    EXPECT_EQ(mtl_->GetSubMtl(0), nullptr);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Clear Material")));
}

TEST_F(PanelDrops, NothingGoesIntoItselfOrIntoWhatItHolds) {
    // The editor shows the map; a second panel shows the material that holds it.
    ui_driver::OpenPanel(editor_, map_);
    auto* mtlPanel = new SlotPanel(mtl_, editor_.Window(), &editor_);
    ui_driver::Pump();
    HWND mapSlot = static_cast<SlotPanel*>(editor_.Panel())->Button(IDC_MAP_A);
    EXPECT_EQ(HostDragAndDrop(mtlPanel->Button(IDC_MAP_A), mapSlot, kInside), DragResult::Refused)
        << "a map into its own slot";
    EXPECT_EQ(map_->GetSubTexmap(0), child_);
    // The child shown, its parent dropped into it as an instance would be a loop.
    ui_driver::OpenPanel(editor_, child_);
    mapSlot = static_cast<SlotPanel*>(editor_.Panel())->Button(IDC_MAP_A);
    EXPECT_EQ(HostDragAndDrop(mtlPanel->Button(IDC_MAP_A), mapSlot, kInside), DragResult::Refused);
    EXPECT_EQ(child_->GetSubTexmap(0), nullptr);
    EXPECT_EQ(SlotMap::live, 2);
    mtlPanel->DeleteThis();
}

}  // namespace

// The material editor acting on the panels' button messages: a browser of classes for an
// empty slot, the object of a filled one shown in its place, and the way back.
#include <gtest/gtest.h>

#include <hostapp/core/class_directory.h>
#include <hostapp/core/ref_ptr.h>
#include <hostapp/ui/material_editor.h>
#include <sdk/hold.h>
#include <hostapp/ui/ui_driver.h>

#include "fixture_ids.h"
#include "slot_objects.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

class SlotMapDesc : public ClassDesc {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return new SlotMap(_M("Made")); }
    const MCHAR* ClassName() override { return _M("Slot Map"); }
    const MCHAR* NonLocalizedClassName() override { return _M("Slot Map"); }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return kSlotMapClassID; }
    const MCHAR* Category() override { return _M(""); }
};

class EditorButtons : public ::testing::Test {
protected:
    void SetUp() override {
        Record() = PanelRecord{};
        mtl_ = new SlotMtl();
        owned_ = RefPtr<ReferenceTarget>(mtl_);
        ui_driver::OpenPanel(*editor_, mtl_);
    }
    void TearDown() override {
        editor_.reset();
        owned_ = RefPtr<ReferenceTarget>();
        // The undo history keeps what the picks put in until it goes.
        theHold.ResetAll();
        EXPECT_EQ(SlotMap::live, 0);
    }
    HWND button(int id) const { return static_cast<SlotPanel*>(editor_->Panel())->Button(id); }
    // The browser's entries, top to bottom.
    std::vector<HWND> entries() const {
        std::vector<HWND> out;
        for (HWND c = GetWindow(editor_->Browser(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            out.push_back(c);
        return out;
    }
    HWND entry(const MCHAR* text) const {
        for (HWND e : entries())
            if (WindowText(e) == Text(text)) return e;
        return nullptr;
    }
    SlotMapDesc desc_;
    HostClassRegistrar registrar_{&desc_};
    std::unique_ptr<MaterialEditor> editor_ = std::make_unique<MaterialEditor>();
    SlotMtl* mtl_ = nullptr;
    RefPtr<ReferenceTarget> owned_;
};

TEST_F(EditorButtons, AnEmptySlotOpensABrowserOfItsKindAndTakesTheClassPicked) {
    ui_driver::Click(button(IDC_MAP_B));
    ASSERT_NE(editor_->Browser(), nullptr);
    EXPECT_EQ(WindowText(editor_->Browser()), Text(_M("Map Browser")));
    ASSERT_FALSE(entries().empty());
    EXPECT_EQ(WindowText(entries().back()), Text(_M("None")));
    for (HWND e : entries())
        EXPECT_NE(WindowText(e), Text(_M("Standard"))) << "no material among the maps";
    ASSERT_NE(entry(_M("Slot Map")), nullptr);
    ui_driver::Click(entry(_M("Slot Map")));
    EXPECT_EQ(editor_->Browser(), nullptr) << "closed by the pick";
    Texmap* made = mtl_->GetSubTexmap(1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassID(), kSlotMapClassID);
    EXPECT_EQ(editor_->Thing(), mtl_) << "the editor stays on the material";

    ui_driver::Click(button(IDC_MAP_A));
    ui_driver::Click(entry(_M("None")));
    EXPECT_EQ(mtl_->GetSubTexmap(0), nullptr);
    ui_driver::Click(button(IDC_SUB_MTL));
    EXPECT_EQ(WindowText(editor_->Browser()), Text(_M("Material Browser")));
    EXPECT_EQ(entry(_M("Slot Map")), nullptr) << "no map among the materials";
    ui_driver::PressCloseBox(editor_->Browser());
    EXPECT_EQ(editor_->Browser(), nullptr);
    EXPECT_EQ(mtl_->GetSubMtl(0), nullptr);
}

TEST_F(EditorButtons, APickIsOneNamedEntryAndNoneOnAnEmptySlotMakesNone) {
    ui_driver::Click(button(IDC_MAP_B));
    ui_driver::Click(entry(_M("Slot Map")));
    Texmap* made = mtl_->GetSubTexmap(1);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(theHold.NumUndoEntries(), 1);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Assign Map")));
    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(mtl_->GetSubTexmap(1), nullptr);
    EXPECT_EQ(SlotMap::live, 1) << "kept for redo";
    ASSERT_TRUE(ui_driver::Redo());
    EXPECT_EQ(mtl_->GetSubTexmap(1), made);

    ui_driver::Click(button(IDC_MAP_A));
    ui_driver::Click(entry(_M("None")));
    EXPECT_EQ(theHold.NumUndoEntries(), 1) << "an empty slot left empty changed nothing";
}

TEST_F(EditorButtons, AFilledSlotShowsItsObjectWithAWayBackToTheParent) {
    auto* map = new SlotMap(_M("Child"));
    mtl_->SetSubTexmap(0, map);
    ui_driver::Click(button(IDC_MAP_A));
    EXPECT_EQ(editor_->Browser(), nullptr);
    ASSERT_EQ(editor_->Thing(), map);
    ASSERT_EQ(editor_->Parents().size(), 1u);
    EXPECT_EQ(editor_->Parents()[0], mtl_);
    ASSERT_GE(editor_->RollupCount(), 2);
    EXPECT_EQ(editor_->RollupTitle(0), MSTR(_M("Parent"))) << "above the map's own pages";
    HWND back = GetWindow(editor_->RollupDialog(0), GW_CHILD);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(WindowText(back), Text(_M("Go to Parent")));
    ui_driver::Click(back);
    EXPECT_EQ(editor_->Thing(), mtl_);
    EXPECT_TRUE(editor_->Parents().empty());
    EXPECT_EQ(editor_->RollupTitle(0), MSTR(_M("Slots"))) << "no way back from the top";

    // Showing an object from outside starts again at the top.
    ui_driver::Click(button(IDC_MAP_A));
    ui_driver::OpenPanel(*editor_, mtl_);
    EXPECT_TRUE(editor_->Parents().empty());
}

TEST_F(EditorButtons, AMessageForAnObjectNotShownDoesNothing) {
    SlotMtl other;
    PostMessageW(editor_->Window(), WM_TEXMAP_BUTTON, 0, reinterpret_cast<LPARAM>(&other));
    PostMessageW(editor_->Window(), WM_TEXMAP_BUTTON, 7, reinterpret_cast<LPARAM>(mtl_));
    ui_driver::Pump();
    EXPECT_EQ(editor_->Browser(), nullptr);
    EXPECT_EQ(editor_->Thing(), mtl_);
    EXPECT_EQ(editor_->ButtonMessages().size(), 2u) << "recorded all the same";
}

}  // namespace

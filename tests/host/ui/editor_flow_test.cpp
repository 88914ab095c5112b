// The material editor with real objects: Show builds a panel or hands the open one a new
// object of its class, SetTime reaches the panel, Close drops it before its pages.
#include <gtest/gtest.h>

#include <hostapp/core/ref_ptr.h>
#include <hostapp/ui/material_editor.h>
#include <hostapp/ui/ui_driver.h>

#include "fixture_ids.h"
#include "slot_objects.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

class EditorFlow : public ::testing::Test {
protected:
    void SetUp() override { Record() = PanelRecord{}; }
    void TearDown() override {
        editor_.reset();
        owned_.clear();
        EXPECT_EQ(SlotMap::live, 0);
        EXPECT_EQ(SlotMtl::live, 0);
    }
    template <typename T>
    T* make() {
        T* t = new T();
        owned_.emplace_back(t);
        return t;
    }
    std::unique_ptr<MaterialEditor> editor_ = std::make_unique<MaterialEditor>();
    std::vector<RefPtr<ReferenceTarget>> owned_;
};

TEST_F(EditorFlow, ShowBuildsThePanelAtTheEditorsTimeWithItsPage) {
    editor_->SetTime(320);  // nothing shown yet: only the editor's time changes
    SlotMtl* m = make<SlotMtl>();
    ParamDlg* panel = ui_driver::OpenPanel(*editor_, m);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Record().created, 1);
    EXPECT_EQ(Record().timeAtCreation, 320);
    EXPECT_EQ(editor_->Panel(), panel);
    EXPECT_EQ(editor_->Thing(), m);
    EXPECT_EQ(panel->GetThing(), m);
    EXPECT_EQ(m->panel, panel);
    ASSERT_EQ(editor_->RollupCount(), 1);
    EXPECT_EQ(editor_->RollupTitle(0), MSTR(_M("Slots")));
    HWND page = editor_->RollupDialog(0);
    EXPECT_EQ(page, static_cast<SlotPanel*>(panel)->Page());
    EXPECT_TRUE(IsWindowVisible(page));
    // The page need not be a direct child of the editor's window, so the test climbs to the
    // outermost parent and compares that.
    HWND root = page;
    while (GetParent(root)) root = GetParent(root);
    EXPECT_EQ(root, editor_->Window());
    // The panel learned 320 when it was created, not through a SetTime call of its own, so no time
    // is recorded here.
    EXPECT_TRUE(Record().times.empty());
}

TEST_F(EditorFlow, ShowingAnotherObjectOfTheClassMovesTheOpenPanel) {
    SlotMtl* first = make<SlotMtl>();
    SlotMtl* second = make<SlotMtl>();
    auto* map = new SlotMap();  // the material owns it
    second->SetSubTexmap(1, map);
    ParamDlg* panel = ui_driver::OpenPanel(*editor_, first);
    HWND page = editor_->RollupDialog(0);

    // Both objects are of one class, so the same panel pointer comes back: created stays at 1 and
    // setThing rises to 1.
    EXPECT_EQ(ui_driver::OpenPanel(*editor_, second), panel);
    EXPECT_EQ(Record().created, 1);
    EXPECT_EQ(Record().setThing, 1);
    EXPECT_EQ(Record().lastThing, second);
    EXPECT_EQ(Record().deleted, 0);
    EXPECT_EQ(editor_->Thing(), second);
    EXPECT_EQ(first->panel, nullptr);
    EXPECT_EQ(second->panel, panel);
    EXPECT_EQ(editor_->RollupCount(), 1);
    EXPECT_EQ(editor_->RollupDialog(0), page) << "the same page shows the new object";
    // Only second has a map in slot 1, the slot behind this button, so the label proves that the
    // panel reloaded from the new object.
    EXPECT_EQ(ButtonText(GetDlgItem(page, IDC_MAP_B)), map->GetFullName(false));
}

TEST_F(EditorFlow, ShowingAnotherClassDropsThePanelBeforeItsPages) {
    SlotMtl* m = make<SlotMtl>();
    SlotMap* map = make<SlotMap>();
    ui_driver::OpenPanel(*editor_, m);
    HWND oldPage = editor_->RollupDialog(0);
    // A panel for one class cannot take an object of another, so this deletes the first panel and
    // creates a second: created 2, deleted 1, setThing 0.
    ParamDlg* mapPanel = ui_driver::OpenPanel(*editor_, map);
    ASSERT_NE(mapPanel, nullptr);
    EXPECT_EQ(Record().deleted, 1);
    EXPECT_TRUE(Record().pageAliveAtDelete)
        << "a panel clears its page's user data while the page exists";
    EXPECT_EQ(Record().created, 2);
    EXPECT_EQ(Record().setThing, 0);
    EXPECT_FALSE(IsWindow(oldPage));
    EXPECT_EQ(m->panel, nullptr);
    EXPECT_EQ(map->panel, mapPanel);
    EXPECT_EQ(mapPanel->ClassID(), kSlotMapClassID);
    EXPECT_EQ(editor_->RollupCount(), 1);
}

TEST_F(EditorFlow, TimeChangesReachTheShownPanelOnly) {
    SlotMtl* m = make<SlotMtl>();
    ui_driver::OpenPanel(*editor_, m);
    editor_->SetTime(480);
    editor_->SetTime(480);
    editor_->SetTime(-160);
    // The editor forwards the repeated 480 as well; it does not filter equal times.
    const std::vector<TimeValue> expected{480, 480, -160};
    EXPECT_EQ(Record().times, expected) << "the panel decides what an unchanged time means";
    EXPECT_EQ(editor_->GetTime(), -160);
    ui_driver::ClosePanel(*editor_);
    // With no panel left the new time stops at the editor, so the three recorded entries stay
    // three.
    editor_->SetTime(0);
    EXPECT_EQ(Record().times.size(), 3u);
}

TEST_F(EditorFlow, CloseShowNullAndTheEditorsEndEachDropThePanelOnce) {
    SlotMtl* m = make<SlotMtl>();
    ui_driver::OpenPanel(*editor_, m);
    HWND page = editor_->RollupDialog(0);
    ui_driver::ClosePanel(*editor_);
    EXPECT_EQ(Record().deleted, 1);
    EXPECT_TRUE(Record().pageAliveAtDelete);
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(editor_->Panel(), nullptr);
    EXPECT_EQ(editor_->Thing(), nullptr);
    EXPECT_EQ(editor_->RollupCount(), 0);
    EXPECT_EQ(m->panel, nullptr);
    // Closing when nothing is shown must not delete again, so the count stays at 1.
    ui_driver::ClosePanel(*editor_);
    EXPECT_EQ(Record().deleted, 1);

    ui_driver::OpenPanel(*editor_, m);
    // Showing null works as a close: it returns null and takes deleted from 1 to 2.
    EXPECT_EQ(ui_driver::OpenPanel(*editor_, nullptr), nullptr);
    EXPECT_EQ(Record().deleted, 2);
    EXPECT_EQ(editor_->RollupCount(), 0);

    ui_driver::OpenPanel(*editor_, m);
    // Ends the editor with a panel still open, which must drop the panel as a close does. The
    // material outlives it, so its panel pointer can be checked afterwards.
    editor_.reset();
    EXPECT_EQ(Record().deleted, 3);
    EXPECT_EQ(m->panel, nullptr);
}

TEST_F(EditorFlow, PanelButtonsMouseAndPaintReachTheEditorAndThePanel) {
    SlotMtl* m = make<SlotMtl>();
    auto* panel = static_cast<SlotPanel*>(ui_driver::OpenPanel(*editor_, m));
    ui_driver::Click(panel->Button(IDC_MAP_B));
    ui_driver::Click(panel->Button(IDC_SUB_MTL));
    // An assertion that stops the test, because the lines below index both entries.
    ASSERT_EQ(editor_->ButtonMessages().size(), 2u);
    EXPECT_EQ(editor_->ButtonMessages()[0].message, WM_TEXMAP_BUTTON);
    // wParam carries the slot index, 1 for the second map button, and lParam the object being
    // edited.
    EXPECT_EQ(editor_->ButtonMessages()[0].wParam, 1u);
    EXPECT_EQ(editor_->ButtonMessages()[0].lParam, reinterpret_cast<LPARAM>(m));
    EXPECT_EQ(editor_->ButtonMessages()[1].message, WM_SUB_MTL_BUTTON);
    SendMessageW(panel->Page(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(editor_->MouseMessageCount(), 1);

    // A panel told of a change from elsewhere reloads at the next paint.
    panel->Invalidate();
    EXPECT_EQ(Record().paints, 0);
    ui_driver::Pump();
    // Invalidate only marks the page; the paint comes with the pump. The second pump finds nothing
    // invalid, so the count stays at 1.
    EXPECT_EQ(Record().paints, 1);
    ui_driver::Pump();
    EXPECT_EQ(Record().paints, 1);
}

// A material whose panel cannot be built, after it has already added a page.
class NoPanelMtl : public SlotMtl {
public:
    // Returning null after adding a page leaves the editor as the only one that can remove it,
    // since no panel exists to do so.
    ParamDlg* CreateParamDlg(HWND, IMtlParams* imp) override {
        imp->AddRollupPage(Module(), MAKEINTRESOURCEW(IDD_SLOT_PANEL), RecordingProc, _M("half"));
        return nullptr;
    }
};

TEST_F(EditorFlow, APanelThatCannotBeBuiltLeavesNoPages) {
    NoPanelMtl* m = make<NoPanelMtl>();
    EXPECT_EQ(ui_driver::OpenPanel(*editor_, m), nullptr);
    EXPECT_EQ(editor_->RollupCount(), 0);
    EXPECT_EQ(editor_->Panel(), nullptr);
    EXPECT_EQ(editor_->Thing(), nullptr);
}

}  // namespace

// The Grainfield panel's four rollups: the host's coordinates stage, the texmap's own, the
// host's output stage and the maker's about rollup; the stages' rollups follow the texmap
// the panel shows.
#include <hostapp/texture/texture_stages.h>
#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>
#include <sdk/hold.h>
#include <sdk/imtl.h>

#include "panel_fixture.h"
#include "noise_ids.h"
#include <hostapp/paramblock/param_block_writes.h>

using namespace paneltest;

namespace {

// The host's stage rollups.
constexpr int IDC_XYZ_SOURCE = 2001, IDC_XYZ_TILING_X_EDIT = 2020, IDC_XYZ_TILING_X_SPIN = 2021;
constexpr int IDC_TEXOUT_INVERT = 2101, IDC_TEXOUT_AMOUNT_SPIN = 2111;

// Loads the plug-in before creating the texmap from it. StageBlock reaches a stage through its
// reference number on the texmap, so the tests can check values without going through the panel.
class StageRollups : public PluginPanel {
protected:
    void SetUp() override {
        Load("Grainfield");
        noise_ = Create<Texmap>();
    }
    IParamBlock* StageBlock(Texmap* t, int ref) { return BlockOf(t->GetReference(ref), 0); }
    Texmap* noise_ = nullptr;
};

TEST_F(StageRollups, FourRollupsInTheHostsOrder) {
    ui_driver::OpenPanel(*editor_, noise_);
    ASSERT_EQ(editor_->RollupCount(), 4);
    const MCHAR* titles[] = {_M("Coordinates"), _M("Noise Parameters"), _M("Output"), _M("About")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(editor_->RollupTitle(i), MSTR(titles[i])) << i;
        EXPECT_EQ(editor_->RollupCategory(i), ROLLUP_CAT_STANDARD) << i;
    }
    RECT above{}, below{};
    // Starts at 1 to compare each rollup with the one before it: its top edge must not lie above
    // the other's bottom edge, which proves both the order on screen and that they do not overlap.
    for (int i = 1; i < 4; ++i) {
        GetWindowRect(editor_->RollupDialog(i - 1), &above);
        GetWindowRect(editor_->RollupDialog(i), &below);
        EXPECT_GE(below.top, above.bottom) << i;
    }
    ui_driver::ClosePanel(*editor_);
    EXPECT_EQ(editor_->RollupCount(), 0);
}

TEST_F(StageRollups, EditsInTheStageRollupsReachTheStagesAndAreUndoable) {
    ui_driver::OpenPanel(*editor_, noise_);
    HWND coords = Page(_M("Coordinates"));
    HWND output = Page(_M("Output"));
    ASSERT_NE(coords, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(SpinnerValue(coords, IDC_XYZ_TILING_X_SPIN), 1.0f);
    // Only the x field is typed into, so y and z must keep their 1 although the three share one
    // Point3 parameter.
    ui_driver::TypeAndEnter(GetDlgItem(coords, IDC_XYZ_TILING_X_EDIT), _M("2.5"));
    EXPECT_EQ(StageBlock(noise_, NOISE_REF_XYZGEN)->GetPoint3(XYZGEN_PB_TILING),
              Point3(2.5f, 1.0f, 1.0f));
    ui_driver::DragSpinner(GetDlgItem(output, IDC_TEXOUT_AMOUNT_SPIN), 2.0f);
    EXPECT_FLOAT_EQ(StageBlock(noise_, NOISE_REF_TEXOUT)->GetFloat(TEXOUT_PB_OUTPUT_AMOUNT), 2.0f);
    // One typed value and one drag make two entries, so a whole spinner drag must count as a
    // single undo step.
    EXPECT_EQ(theHold.NumUndoEntries(), 2);

    ui_driver::Click(GetDlgItem(output, IDC_TEXOUT_INVERT));
    EXPECT_TRUE(static_cast<TextureOutput*>(noise_->GetReference(NOISE_REF_TEXOUT))->GetInvert());
    ui_driver::PickListEntry(GetDlgItem(coords, IDC_XYZ_SOURCE), XYZ_WORLD);
    EXPECT_EQ(static_cast<XYZGen*>(noise_->GetReference(NOISE_REF_XYZGEN))->GetCoordSystem(),
              XYZ_WORLD);

    // The checkbox and the list each add one entry, although their settings are checked through
    // the stage objects and not through a parameter block.
    EXPECT_EQ(theHold.NumUndoEntries(), 4);

    // Newest first, each entry named by the control's label.
    auto* xyz = static_cast<XYZGen*>(noise_->GetReference(NOISE_REF_XYZGEN));
    auto* out = static_cast<TextureOutput*>(noise_->GetReference(NOISE_REF_TEXOUT));
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Source")));
    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(xyz->GetCoordSystem(), XYZ_OBJECT);
    // Compares the list's selected index directly with the coordinate system constant, so the
    // entries must stand in the order of those values.
    EXPECT_EQ(SendDlgItemMessageW(coords, IDC_XYZ_SOURCE, CB_GETCURSEL, 0, 0), XYZ_OBJECT)
        << "the open rollup shows the undo";
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Invert")));
    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_FALSE(out->GetInvert());
    EXPECT_EQ(IsDlgButtonChecked(output, IDC_TEXOUT_INVERT), BST_UNCHECKED);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Output Amount")));
    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(SpinnerValue(output, IDC_TEXOUT_AMOUNT_SPIN), 1.0f);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Tiling")));
    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(SpinnerValue(coords, IDC_XYZ_TILING_X_SPIN), 1.0f);
    // The four edits are all taken back by now, so a fifth undo must report that nothing is left.
    EXPECT_FALSE(ui_driver::Undo());

    // Redo replays the edits in their first order, tiling, amount, then invert, so the checkbox is
    // set again only after the third call. The fourth brings back the world source.
    ASSERT_TRUE(ui_driver::Redo());
    ASSERT_TRUE(ui_driver::Redo());
    ASSERT_TRUE(ui_driver::Redo());
    EXPECT_TRUE(out->GetInvert());
    EXPECT_EQ(IsDlgButtonChecked(output, IDC_TEXOUT_INVERT), BST_CHECKED);
    ASSERT_TRUE(ui_driver::Redo());
    EXPECT_EQ(xyz->GetCoordSystem(), XYZ_WORLD);
}

TEST_F(StageRollups, EachStageRollupFollowsItsTexmapThroughSetThing) {
    Texmap* other = Create<Texmap>();
    // The second texmap gets values unlike the defaults before it is shown, so the spinners reveal
    // which texmap they are reading.
    StageBlock(other, NOISE_REF_XYZGEN)->SetValue(XYZGEN_PB_TILING, 0, Point3(3.0f, 3.0f, 3.0f));
    StageBlock(other, NOISE_REF_TEXOUT)->SetValue(TEXOUT_PB_OUTPUT_AMOUNT, 0, 0.5f);
    ui_driver::OpenPanel(*editor_, noise_);
    HWND coords = Page(_M("Coordinates"));
    HWND output = Page(_M("Output"));

    ParamDlg* panel = editor_->Panel();
    ASSERT_EQ(ui_driver::OpenPanel(*editor_, other), panel) << "the same panel, handed the texmap";
    // The window must be the same one as before the switch, because the handles fetched earlier
    // are used again below.
    ASSERT_EQ(Page(_M("Coordinates")), coords);
    EXPECT_EQ(SpinnerValue(coords, IDC_XYZ_TILING_X_SPIN), 3.0f);
    EXPECT_EQ(SpinnerValue(output, IDC_TEXOUT_AMOUNT_SPIN), 0.5f);

    // Edits now go to the second texmap's stages; the first one's stay as they were.
    ui_driver::TypeAndEnter(GetDlgItem(coords, IDC_XYZ_TILING_X_EDIT), _M("4"));
    EXPECT_EQ(StageBlock(other, NOISE_REF_XYZGEN)->GetPoint3(XYZGEN_PB_TILING).x, 4.0f);
    EXPECT_EQ(StageBlock(noise_, NOISE_REF_XYZGEN)->GetPoint3(XYZGEN_PB_TILING).x, 1.0f);
    // A change made elsewhere to the first texmap's stage no longer reaches the rollup.
    StageBlock(noise_, NOISE_REF_XYZGEN)->SetValue(XYZGEN_PB_TILING, 0, Point3(7.0f, 7.0f, 7.0f));
    // Pending messages are handled before the spinner is read. Otherwise a late update from the
    // first texmap could arrive unnoticed after the check.
    ui_driver::Pump();
    EXPECT_EQ(SpinnerValue(coords, IDC_XYZ_TILING_X_SPIN), 4.0f);
    // One made to the shown texmap's stage does.
    StageBlock(other, NOISE_REF_TEXOUT)->SetValue(TEXOUT_PB_OUTPUT_AMOUNT, 0, 0.25f);
    ui_driver::Pump();
    EXPECT_EQ(SpinnerValue(output, IDC_TEXOUT_AMOUNT_SPIN), 0.25f);
}

TEST_F(StageRollups, ShowingAnimatedStagesWritesNothing) {
    Texmap* other = Create<Texmap>();
    for (Texmap* t : {noise_, other}) {
        IParamBlock* b = StageBlock(t, NOISE_REF_XYZGEN);
        ASSERT_TRUE(b->SetAnimated(XYZGEN_PB_OFFSET));
        b->SetValue(XYZGEN_PB_OFFSET, 100, Point3(1.0f, 2.0f, 3.0f));
    }
    // Both counts are taken after the setup's own writes and before the panel opens, so whatever
    // is added later comes from showing the stages.
    const int keys = StageBlock(noise_, NOISE_REF_XYZGEN)->NumKeys(XYZGEN_PB_OFFSET);
    const long long writes = HostParamBlockWriteCount();
    ui_driver::OpenPanel(*editor_, noise_);
    // Moving to time 50, away from the time 100 at which the offset was set, makes the panel show
    // an animated value at another time. Switching texmaps there and back then reloads the
    // controls.
    editor_->SetTime(50);
    ui_driver::OpenPanel(*editor_, other);
    ui_driver::OpenPanel(*editor_, noise_);
    ui_driver::Pump();
    // Filling a control must not send its value back to the block. Such a write would raise this
    // count even if the value stayed the same, and on an animated parameter it could add a key.
    EXPECT_EQ(HostParamBlockWriteCount(), writes);
    EXPECT_EQ(StageBlock(noise_, NOISE_REF_XYZGEN)->NumKeys(XYZGEN_PB_OFFSET), keys);
}

}  // namespace

// The Utility Material's "Paramters" rollup, edited through the drivers.
#include <hostapp/ui/drag_and_drop.h>
#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>
#include <sdk/hold.h>
#include <sdk/imtl.h>
#include <sdk/stdmat.h>

#include "panel_fixture.h"
#include "null_mtl_ids.h"
#include <hostapp/paramblock/param_block_writes.h>
#include "resource.h"

using namespace paneltest;

namespace {

// Drives the material's rollup with simulated clicks, typing and drags, then compares what the
// controls show with what the parameter block holds, and in some tests with how many block writes
// or undo entries the host counted. Most tests call Settle to get the first Update out of the way
// and then Open, which finds the page and stores it in page_. Open has to come before Item,
// Selection or SelectedText, because they look controls up in that stored window. Open, Settle and
// Block work on mtl_ unless a test passes a material of its own.
class NullMtlPanel : public PluginPanel {
protected:
    void SetUp() override {
        Load("Overcoat");
        mtl_ = Create<Mtl>();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use mtl_ without checking it.
        ASSERT_NE(mtl_, nullptr);
    }
    void TearDown() override {
        // The base teardown goes first because the material may still reference a map from NewMap,
        // whose code lives in the library that maps_ holds. Unloading that library earlier would
        // leave such a map without its code.
        PluginPanel::TearDown();
        maps_.reset();
    }
    HWND Open(Mtl* m = nullptr) {
        ui_driver::OpenPanel(*editor_, m ? m : mtl_);
        // Looked up again on each call, since a window handle from an earlier Open need not belong
        // to the page now shown.
        page_ = Page(_M("Paramters"));
        return page_;
    }
    // Settles TwoSided as the renderer's first update would.
    void Settle(Mtl* m = nullptr) {
        // Update narrows the interval it is given, so it needs a variable to write to; the result
        // is of no interest here. What matters is the side effect: TwoSided goes from 2 to 0
        // unless a two-sided sub-material lets it stay.
        Interval v = FOREVER;
        (m ? m : mtl_)->Update(0, v);
        // Lets a panel that is already open catch up, so that a caller may read its controls
        // straight after Settle.
        ui_driver::Pump();
    }
    IParamBlock* Block(Mtl* m = nullptr) { return BlockOf(m ? m : mtl_, NULL_MTL_REF_PBLOCK); }
    HWND Item(int id) const { return GetDlgItem(page_, id); }
    int Selection(int id) const {
        return static_cast<int>(SendDlgItemMessageW(page_, id, CB_GETCURSEL, 0, 0));
    }
    Text SelectedText(int id) const {
        // CB_GETLBTEXT is told no buffer size, so an entry must fit in 63 characters plus the
        // terminator. With nothing selected, Selection returns CB_ERR, the lookup fails and the
        // zeroed buffer gives an empty text.
        MCHAR buf[64] = {0};
        SendDlgItemMessageW(page_, id, CB_GETLBTEXT, static_cast<WPARAM>(Selection(id)),
                            reinterpret_cast<LPARAM>(buf));
        return Text(buf);
    }
    // A texture map from the Grainfield library, owned by whoever references it.
    Texmap* NewMap(const MCHAR* name) {
        // The library is loaded on the first call and kept for later ones. The check below is an
        // EXPECT because the ASSERT macros only work in functions that return void.
        if (!maps_) {
            PluginLoadResult loaded = LoadPluginLibrary(
                DefaultPluginFolder() / (std::string("Grainfield") + kPluginLibrarySuffix));
            EXPECT_TRUE(loaded) << loaded.message;
            maps_ = std::move(loaded.library);
        }
        // Takes the first class the library lists. The cast is unchecked, so that class has to be
        // a texture map.
        auto* m = static_cast<Texmap*>(maps_->Classes()[0].desc->Create(FALSE));
        m->SetName(name);
        return m;
    }
    StdMat* NewStdMat(bool twoSided) {
        StdMat* m = NewDefaultStdMat();
        m->SetTwoSided(twoSided ? TRUE : FALSE);
        return m;
    }

    // Empty until NewMap is first called.
    std::unique_ptr<PluginLibrary> maps_;
    Mtl* mtl_ = nullptr;
    HWND page_ = nullptr;
};

TEST_F(NullMtlPanel, AFreshMaterialShowsItsDefaults) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(editor_->RollupCount(), 2);
    EXPECT_EQ(editor_->RollupTitle(1), MSTR(_M("About")));
    EXPECT_EQ(CheckState(page_, IDC_SUBMTL_ON), static_cast<UINT>(BST_UNCHECKED));
    // With nothing assigned, the sub-material button and the four map buttons share one label.
    for (int id : {IDC_SUBMTL_BUTTON, IDC_BUMP_MAP, IDC_DISP_MAP, IDC_COLOR_MAP, IDC_TRANS_MAP})
        EXPECT_EQ(ButtonText(page_, id), Text(_M("(None)"))) << id;
    EXPECT_EQ(Selection(IDC_WIRE_UNITS), 1);
    EXPECT_EQ(SelectedText(IDC_WIRE_UNITS), Text(_M("Pixels")));
    EXPECT_EQ(Selection(IDC_OUT_OF_BOUNDS_MODE), 1);
    EXPECT_EQ(SelectedText(IDC_OUT_OF_BOUNDS_MODE), Text(_M("Transparent")));
    // A percent spinner shows a hundred times its parameter, so 100 here stands for an amount of
    // 1.0 and the bump spinner's 30 for 0.3.
    EXPECT_EQ(SpinnerValue(page_, IDC_SUBMTL_AMOUNT_SPIN), 100.0f);
    EXPECT_FLOAT_EQ(SpinnerValue(page_, IDC_BUMP_AMOUNT_SPIN), 30.0f);
    EXPECT_FLOAT_EQ(SpinnerValue(page_, IDC_IOR_SPIN), 1.6f);
    EXPECT_EQ(SpinnerInt(page_, IDC_RAYLEVEL_HIGH_SPIN), 100);
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR_SWATCH), RGB(255, 0, 255));
    EXPECT_EQ(CheckState(page_, IDC_RT_SHADOWS), static_cast<UINT>(BST_CHECKED));
    // No Update has run yet, so TwoSided still has its third state. Settle below corrects it to 0,
    // and the open panel has to follow.
    EXPECT_EQ(CheckState(page_, IDC_TWO_SIDED), static_cast<UINT>(BST_INDETERMINATE));

    Settle();
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_TWO_SIDED), 0);
    EXPECT_EQ(CheckState(page_, IDC_TWO_SIDED), static_cast<UINT>(BST_UNCHECKED));
}

TEST_F(NullMtlPanel, TwoSidedRefusesTheThirdStateWithoutATwoSidedSubMaterial) {
    Settle();
    Open();
    ui_driver::Click(Item(IDC_TWO_SIDED));
    EXPECT_EQ(CheckState(page_, IDC_TWO_SIDED), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_TWO_SIDED), 1);
    // A three-state box would go from ticked to the third state on this click. Without a two-sided
    // sub-material it has to land on clear instead, and the parameter goes from 1 to 0, not to 2.
    ui_driver::Click(Item(IDC_TWO_SIDED));
    EXPECT_EQ(CheckState(page_, IDC_TWO_SIDED), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_TWO_SIDED), 0);

    // The parameter is 0 at this point, so the two clicks go to 1 and then meet the refused third
    // state, which ends at 0 again.
    mtl_->SetSubMtl(0, NewStdMat(false));
    ui_driver::Click(Item(IDC_TWO_SIDED));
    ui_driver::Click(Item(IDC_TWO_SIDED));
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_TWO_SIDED), 0)
        << "a one-sided sub-material refuses it too";
}

TEST_F(NullMtlPanel, TwoSidedKeepsTheThirdStateOverATwoSidedSubMaterial) {
    // Assigned before Settle on purpose: an Update without a two-sided sub-material would already
    // have turned the third state into 0, leaving nothing to keep.
    mtl_->SetSubMtl(0, NewStdMat(true));
    Settle();
    Open();
    EXPECT_EQ(CheckState(page_, IDC_TWO_SIDED), static_cast<UINT>(BST_INDETERMINATE));
    // Nobody clicked this box; assigning the sub-material switched it on.
    EXPECT_EQ(CheckState(page_, IDC_SUBMTL_ON), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(ButtonText(page_, IDC_SUBMTL_BUTTON),
              Text(mtl_->GetSubMtl(0)->GetFullName(false).data()));
    ui_driver::Click(Item(IDC_TWO_SIDED));  // clear
    ui_driver::Click(Item(IDC_TWO_SIDED));  // ticked
    ui_driver::Click(Item(IDC_TWO_SIDED));  // third state
    EXPECT_EQ(CheckState(page_, IDC_TWO_SIDED), static_cast<UINT>(BST_INDETERMINATE));
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_TWO_SIDED), 2);
}

TEST_F(NullMtlPanel, PercentSpinnersShowAHundredTimesTheParameter) {
    Settle();
    Open();
    // Typed 50 is stored as 50 / 100 = 0.5.
    ui_driver::TypeAndEnter(Item(IDC_SUBMTL_AMOUNT_EDIT), _M("50"));
    EXPECT_EQ(Block()->GetFloat(NULL_MTL_PB_SUB_MTL_AMOUNT), 0.5f);
    // The other direction: a write to the block has to move the spinner, 0.25 to 25, without
    // messages being pumped in between.
    Block()->SetValue(NULL_MTL_PB_SUB_MTL_AMOUNT, 0, 0.25f);
    EXPECT_EQ(SpinnerValue(page_, IDC_SUBMTL_AMOUNT_SPIN), 25.0f);
    ui_driver::DragSpinner(Item(IDC_SUBMTL_AMOUNT_SPIN), 10.0f);
    // 0.1 has no exact float form, unlike 0.5 and 0.25 above, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(Block()->GetFloat(NULL_MTL_PB_SUB_MTL_AMOUNT), 0.1f);
    EXPECT_EQ(theHold.NumUndoEntries(), 0) << "the panel opens no undo records";
}

TEST_F(NullMtlPanel, SpinnerLimitsAreAsymmetricAndIntegerSpinnersKeepEveryInteger) {
    Settle();
    Open();
    struct Case {
        int edit;
        const MCHAR* typed;
        int param;
        float stored;
    };
    // Limits apply to the shown number, before the division by 100. For bump, -95000000 is clamped
    // to -90000000 and stored as -900000, while 2000000 is clamped to 900000 and stored as 9000.
    // The IOR spinner is not a percentage, so its limits of 0 and 900000 are stored as they are.
    for (const Case c :
         {Case{IDC_BUMP_AMOUNT_EDIT, _M("-95000000"), NULL_MTL_PB_BUMP_AMOUNT, -900000.0f},
          Case{IDC_BUMP_AMOUNT_EDIT, _M("-90000000"), NULL_MTL_PB_BUMP_AMOUNT, -900000.0f},
          Case{IDC_BUMP_AMOUNT_EDIT, _M("2000000"), NULL_MTL_PB_BUMP_AMOUNT, 9000.0f},
          Case{IDC_IOR_EDIT, _M("-1"), NULL_MTL_PB_IOR, 0.0f},
          Case{IDC_IOR_EDIT, _M("1000000"), NULL_MTL_PB_IOR, 900000.0f}}) {
        SCOPED_TRACE(c.stored);
        ui_driver::TypeAndEnter(Item(c.edit), c.typed);
        EXPECT_EQ(Block()->GetFloat(c.param), c.stored);
    }
    struct IntCase {
        int edit;
        const MCHAR* typed;
        int param;
        int stored;
    };
    // -16777217 is -(2^24 + 1), the first negative integer a float cannot hold; passing through a
    // float would turn it into -16777216. The two ray level spinners also differ in range: the low
    // one stops at -90000000, the high one at -900000 and 900000.
    for (const IntCase c :
         {IntCase{IDC_RAYLEVEL_LOW_EDIT, _M("-90000000"), NULL_MTL_PB_RAY_LEVEL_LOW, -90000000},
          IntCase{IDC_RAYLEVEL_LOW_EDIT, _M("-99999999"), NULL_MTL_PB_RAY_LEVEL_LOW, -90000000},
          IntCase{IDC_RAYLEVEL_LOW_EDIT, _M("-16777217"), NULL_MTL_PB_RAY_LEVEL_LOW, -16777217},
          IntCase{IDC_RAYLEVEL_HIGH_EDIT, _M("-1000000"), NULL_MTL_PB_RAY_LEVEL_HIGH, -900000},
          IntCase{IDC_RAYLEVEL_HIGH_EDIT, _M("900001"), NULL_MTL_PB_RAY_LEVEL_HIGH, 900000}}) {
        SCOPED_TRACE(c.stored);
        ui_driver::TypeAndEnter(Item(c.edit), c.typed);
        EXPECT_EQ(Block()->GetInt(c.param), c.stored);
    }
    // Relies on -16777217 being the last value typed into the low field, so a new case for that
    // field belongs before it.
    EXPECT_EQ(SpinnerInt(page_, IDC_RAYLEVEL_LOW_SPIN), -16777217);
    EXPECT_EQ(ItemText(page_, IDC_RAYLEVEL_LOW_EDIT), Text(_M("-16777217")));
}

TEST_F(NullMtlPanel, ACancelledDragPutsTheParameterBack) {
    Settle();
    Open();
    // The drag goes to 5.0 before it is cancelled, so the parameter and the spinner both have to
    // return to 1.6.
    ui_driver::CancelSpinnerDrag(Item(IDC_IOR_SPIN), 5.0f);
    EXPECT_FLOAT_EQ(Block()->GetFloat(NULL_MTL_PB_IOR), 1.6f);
    EXPECT_FLOAT_EQ(SpinnerValue(page_, IDC_IOR_SPIN), 1.6f);
    ui_driver::CancelSpinnerDrag(Item(IDC_RAYLEVEL_HIGH_SPIN), 120.0f);
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_RAY_LEVEL_HIGH), 100);
}

TEST_F(NullMtlPanel, CheckBoxesSetTheirSwitches) {
    Settle();
    Open();
    struct Case {
        int id;
        int param;
        int before;
    };
    // The third number is the default, which is checked before the click so that a changed default
    // fails here and not as a wrong toggle. TwoSided is not in the table because its box has three
    // states and does not simply flip.
    for (const Case c :
         {Case{IDC_SUBMTL_ON, NULL_MTL_PB_SUB_MTL_ON, 0},
          Case{IDC_FACE_MAP, NULL_MTL_PB_FACE_MAP, 0}, Case{IDC_FACETED, NULL_MTL_PB_FACETED, 0},
          Case{IDC_SUPER_SAMPLE, NULL_MTL_PB_SUPER_SAMPLE, 0},
          Case{IDC_RT_SHADOWS, NULL_MTL_PB_RT_SHADOWS, 1}, Case{IDC_WIRE, NULL_MTL_PB_WIRE, 0},
          Case{IDC_IOR_ON, NULL_MTL_PB_IOR_ON, 0}, Case{IDC_BUMP_ON, NULL_MTL_PB_BUMP_ON, 0},
          Case{IDC_DISP_ON, NULL_MTL_PB_DISPLACEMENT_ON, 0},
          Case{IDC_COLOR_ON, NULL_MTL_PB_COLOR_ON, 0}, Case{IDC_TRANS_ON, NULL_MTL_PB_TRANS_ON, 0},
          Case{IDC_PRE_MULTIPLY, NULL_MTL_PB_PRE_MULTIPLY, 1},
          Case{IDC_RAYLEVEL_INVERT, NULL_MTL_PB_RAY_LEVEL_INVERT, 0}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Block()->GetInt(c.param), c.before);
        ui_driver::Click(Item(c.id));
        EXPECT_EQ(Block()->GetInt(c.param), 1 - c.before);
        // BST_UNCHECKED is 0 and BST_CHECKED is 1, so the expected parameter value also serves as
        // the expected check state.
        EXPECT_EQ(CheckState(page_, c.id), static_cast<UINT>(1 - c.before));
    }
}

TEST_F(NullMtlPanel, ListSelectionsSetTheirParametersAndAnUnchangedOneWritesNothing) {
    Settle();
    Open();
    // The list starts at entry 1, so entry 0 is picked first; both picks are then real changes.
    ui_driver::PickListEntry(Item(IDC_WIRE_UNITS), 0);
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_WIRE_UNITS), 0);
    ui_driver::PickListEntry(Item(IDC_WIRE_UNITS), 1);
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_WIRE_UNITS), 1) << "Pixels";
    ui_driver::PickListEntry(Item(IDC_OUT_OF_BOUNDS_MODE), 0);
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_OUT_OF_BOUNDS_MODE), 0) << "Pass Through";

    // Counted only now, when entry 0 is already stored, so picking it once more must leave the
    // count alone.
    const long long writes = HostParamBlockWriteCount();
    ui_driver::PickListEntry(Item(IDC_OUT_OF_BOUNDS_MODE), 0);
    // Any other list notification (here the code of a list being opened) is ignored.
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(IDC_WIRE_UNITS, 7),
                 reinterpret_cast<LPARAM>(Item(IDC_WIRE_UNITS)));
    EXPECT_EQ(HostParamBlockWriteCount(), writes);
}

TEST_F(NullMtlPanel, ButtonsPostTheirSlotToTheEditor) {
    Open();
    // Clicked out of slot order, so that a message carrying the click's position in place of its
    // slot would be caught. Bump and the sub-material both use slot 0 and differ only in the
    // message.
    for (int id : {IDC_BUMP_MAP, IDC_TRANS_MAP, IDC_SUBMTL_BUTTON, IDC_DISP_MAP, IDC_COLOR_MAP})
        ui_driver::Click(Item(id));
    const auto& posted = editor_->ButtonMessages();
    // Fatal, because the loop below indexes five entries.
    ASSERT_EQ(posted.size(), 5u);
    const UINT messages[] = {WM_TEXMAP_BUTTON, WM_TEXMAP_BUTTON, WM_SUB_MTL_BUTTON,
                             WM_TEXMAP_BUTTON, WM_TEXMAP_BUTTON};
    const WPARAM slots[] = {0, 3, 0, 1, 2};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(posted[i].message, messages[i]) << i;
        EXPECT_EQ(posted[i].wParam, slots[i]) << i;
        EXPECT_EQ(posted[i].lParam, reinterpret_cast<LPARAM>(mtl_)) << i;
    }
}

TEST_F(NullMtlPanel, AMapDroppedOnDisplacementSwitchesItOnAndRelabelsTheButton) {
    Texmap* map = NewMap(_M("Grain D"));
    // Filling slot 0 also switches bump on, as checked below, while displacement stays off until
    // the drop.
    mtl_->SetSubTexmap(0, map);
    Settle();
    Open();
    EXPECT_EQ(CheckState(page_, IDC_BUMP_ON), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_DISPLACEMENT_ON), 0);
    // The drop itself, not the pointer's way there: under Wine, parallel test programs' windows
    // can cover the panel, and the host's search of its own windows then stops at the group
    // box around the button.
    HostSetDropChoice(DropChoice::Instance);
    EXPECT_EQ(HostDragAndDrop(Item(IDC_BUMP_MAP), Item(IDC_DISP_MAP), POINT{5, 5}),
              DragResult::Dropped);
    ui_driver::Pump();
    // Dropping as an instance shares the map, so slot 1 holds the very pointer that slot 0 has.
    EXPECT_EQ(mtl_->GetSubTexmap(1), map);
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_DISPLACEMENT_ON), 1);
    EXPECT_EQ(CheckState(page_, IDC_DISP_ON), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(ButtonText(page_, IDC_DISP_MAP), Text(map->GetFullName(false).data()));
}

TEST_F(NullMtlPanel, AnAssignedSubMaterialRelabelsItsButtonAtOnce) {
    Settle();
    Open();
    for (bool twoSided : {true, false}) {
        StdMat* sub = NewStdMat(twoSided);
        sub->SetName(twoSided ? _M("front and back") : _M("front"));
        mtl_->SetSubMtl(0, sub);
        // Read without pumping messages: the label has to change within SetSubMtl itself. The
        // second pass replaces one sub-material with another, so the button must also drop the
        // earlier name.
        EXPECT_EQ(ButtonText(page_, IDC_SUBMTL_BUTTON),
                  Text(mtl_->GetSubMtl(0)->GetFullName(false).data()));
        EXPECT_EQ(CheckState(page_, IDC_SUBMTL_ON), static_cast<UINT>(BST_CHECKED));
    }
    // Clearing the slot also takes back the switch that the assignment had turned on.
    mtl_->SetSubMtl(0, nullptr);
    EXPECT_EQ(ButtonText(page_, IDC_SUBMTL_BUTTON), Text(_M("(None)")));
    EXPECT_EQ(CheckState(page_, IDC_SUBMTL_ON), static_cast<UINT>(BST_UNCHECKED));
}

TEST_F(NullMtlPanel, SetTimeWithTheShownTimeDoesNotReload) {
    Settle();
    Open();
    ISpinnerControl* s = GetISpinner(Item(IDC_WIRE_SIZE_SPIN));
    ASSERT_NE(s, nullptr);
    // The 7 is a marker: FALSE suppresses the notification, so only the spinner changes and the
    // block keeps 1. A reload would overwrite the marker.
    s->SetValue(7.0f, FALSE);
    ReleaseISpinner(s);
    // Time 0 is already shown, so the marker survives. The move to 20 does reload and brings back
    // the stored 1.
    editor_->SetTime(0);
    ui_driver::Pump();
    EXPECT_EQ(SpinnerValue(page_, IDC_WIRE_SIZE_SPIN), 7.0f);
    editor_->SetTime(20);
    ui_driver::Pump();
    EXPECT_EQ(SpinnerValue(page_, IDC_WIRE_SIZE_SPIN), 1.0f);
}

TEST_F(NullMtlPanel, AColourPickedAtFrameFiftyOfAnAnimatedColourIsWrittenAtFrameFifty) {
    Settle();
    ASSERT_TRUE(Block()->SetAnimated(NULL_MTL_PB_COLOR));
    Block()->SetValue(NULL_MTL_PB_COLOR, 0, Color(1.0f, 0.0f, 1.0f));
    Open();
    editor_->SetTime(50);
    ui_driver::Pump();
    // Counted after the move to frame 50, so that the one extra key expected below can only come
    // from the pick.
    const int keys = Block()->NumKeys(NULL_MTL_PB_COLOR);
    ui_driver::PickColor(Item(IDC_COLOR_SWATCH), RGB(0, 0, 255));
    EXPECT_EQ(Block()->NumKeys(NULL_MTL_PB_COLOR), keys + 1);
    EXPECT_EQ(Block()->GetColor(NULL_MTL_PB_COLOR, 50), Color(0.0f, 0.0f, 1.0f));
    // The colour at frame 0 must not move, which shows that the pick set a key and did not shift
    // the whole animation.
    EXPECT_EQ(Block()->GetColor(NULL_MTL_PB_COLOR, 0), Color(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR_SWATCH), RGB(0, 0, 255));
}

// The material follows the swatch through a picker drag: a cancelled drag puts back the
// colour and its keys as they were, an accepted one leaves the picked colour; neither makes
// an undo entry.
TEST_F(NullMtlPanel, AColourDragEndsWithTheMaterialAgreeingWithTheSwatch) {
    struct Case {
        int swatch;
        int param;
        bool cancel;
    };
    for (const Case& c : {Case{IDC_COLOR_SWATCH, NULL_MTL_PB_COLOR, true},
                          Case{IDC_COLOR_SWATCH, NULL_MTL_PB_COLOR, false},
                          Case{IDC_TRANS_SWATCH, NULL_MTL_PB_TRANSPARENCY, true},
                          Case{IDC_TRANS_SWATCH, NULL_MTL_PB_TRANSPARENCY, false}}) {
        SCOPED_TRACE(testing::Message() << "swatch " << c.swatch << (c.cancel ? " cancelled" : ""));
        // Empties the undo list for each case, so that the count at the end covers this drag
        // alone.
        theHold.ResetAll();
        // A new material per case keeps the key left by an accepted drag out of the next one.
        Mtl* m = Create<Mtl>();
        Settle(m);
        ASSERT_TRUE(Block(m)->SetAnimated(c.param));
        Block(m)->SetValue(c.param, 0, Color(1.0f, 0.0f, 1.0f));
        Block(m)->SetValue(c.param, 100, Color(0.0f, 1.0f, 0.0f));
        Open(m);
        // Frame 30 lies between the keys at 0 and 100 and has none of its own. An accepted drag
        // therefore adds exactly one key, and a cancelled one has to restore an interpolated
        // colour without leaving a key behind.
        editor_->SetTime(30);
        ui_driver::Pump();
        const int keys = Block(m)->NumKeys(c.param);
        const Color before = Block(m)->GetColor(c.param, 30);
        const COLORREF shown = SwatchColor(page_, c.swatch);

        ui_driver::DragColor(Item(c.swatch), RGB(0, 0, 255), c.cancel);

        if (c.cancel) {
            EXPECT_EQ(Block(m)->NumKeys(c.param), keys);
            EXPECT_EQ(Block(m)->GetColor(c.param, 30), before);
            EXPECT_EQ(SwatchColor(page_, c.swatch), shown);
        } else {
            EXPECT_EQ(Block(m)->NumKeys(c.param), keys + 1);
            EXPECT_EQ(Block(m)->GetColor(c.param, 30), Color(0.0f, 0.0f, 1.0f));
            EXPECT_EQ(SwatchColor(page_, c.swatch), RGB(0, 0, 255));
        }
        EXPECT_EQ(theHold.NumUndoEntries(), 0) << "the panel opens no undo records";
        EXPECT_FALSE(theHold.Holding());
    }
}

TEST_F(NullMtlPanel, ShowingAnAnimatedMaterialWritesNothing) {
    Mtl* other = Create<Mtl>();
    const int animated[] = {NULL_MTL_PB_SUB_MTL_AMOUNT, NULL_MTL_PB_IOR, NULL_MTL_PB_BUMP_AMOUNT,
                            NULL_MTL_PB_COLOR};
    for (Mtl* m : {mtl_, other}) {
        // Settled before the writes are counted, because the TwoSided correction is itself a write
        // to the block.
        Settle(m);
        for (int i : animated) ASSERT_TRUE(Block(m)->SetAnimated(i));
        Block(m)->SetValue(NULL_MTL_PB_IOR, 0, 1.6f);
        Block(m)->SetValue(NULL_MTL_PB_IOR, 100, 2.0f);
        Block(m)->SetValue(NULL_MTL_PB_SUB_MTL_AMOUNT, 100, 0.333f);
        Block(m)->SetValue(NULL_MTL_PB_COLOR, 100, Color(0.2f, 0.4f, 0.6f));
    }
    int keys[4];
    for (int k = 0; k < 4; ++k) keys[k] = Block()->NumKeys(animated[k]);
    // The count covers writes to every block, not just the one shown, so all preparation has to be
    // finished by here.
    const long long writes = HostParamBlockWriteCount();

    Open();
    editor_->SetTime(37);
    ui_driver::Pump();
    // Linear between 1.6 at 0 and 2.0 at 100: frame 37 gives 1.6 + 0.4 * 0.37 = 1.748.
    EXPECT_FLOAT_EQ(SpinnerValue(page_, IDC_IOR_SPIN), 1.6f + 0.4f * 0.37f);
    editor_->SetTime(71);
    // Goes past Open, so page_ still holds the first page's handle; nothing below may read
    // controls through it.
    ui_driver::OpenPanel(*editor_, other);
    ui_driver::OpenPanel(*editor_, mtl_);
    Block(other)->SetValue(NULL_MTL_PB_IOR, 50,
                           3.0f);  // a real edit elsewhere reloads nothing here
    ui_driver::Pump();

    // The one extra write is the edit to the other material above. Showing, switching and moving
    // through time must add none.
    EXPECT_EQ(HostParamBlockWriteCount(), writes + 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Block()->NumKeys(animated[k]), keys[k]) << k;
}

// A list box that, as Wine's does, still notifies its dialog while the page is destroyed.
WNDPROC listProc = nullptr;
// Sends the notice before passing WM_DESTROY on, while the parent window still exists to receive
// it. There is only one listProc, so only one list can be hooked at a time.
LRESULT CALLBACK LateNotifier(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY)
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(hwnd));
    return CallWindowProcW(listProc, hwnd, msg, wParam, lParam);
}

TEST_F(NullMtlPanel, NotificationsWhileTheEditorRemovesThePageFindNoPanel) {
    Settle();
    Open();
    const HWND list = Item(IDC_OUT_OF_BOUNDS_MODE);
    listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LateNotifier)));
    // Setting the selection from code sends no notification, so the list now shows 0 while the
    // block still holds 1. If a panel answered the late notice, it would write that 0 and fail
    // both checks below.
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    const long long writes = HostParamBlockWriteCount();
    ui_driver::ClosePanel(*editor_);
    // Proves that the list was really destroyed, and so that the late notice was sent.
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(HostParamBlockWriteCount(), writes) << "no panel answered the late notice";
    EXPECT_EQ(Block()->GetInt(NULL_MTL_PB_OUT_OF_BOUNDS_MODE), 1);
}

}  // namespace

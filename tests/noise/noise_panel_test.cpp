// The Grainfield texmap's "Noise Parameters" rollup, edited through the drivers.
#include <hostapp/scenefile/scene_file.h>
#include <hostapp/ui/color_picker.h>
#include <hostapp/ui/material_editor.h>
#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>
#include <sdk/hold.h>
#include <sdk/imtl.h>

#include <cmath>
#include <limits>

#include "panel_fixture.h"
#include "noise_ids.h"
#include <hostapp/paramblock/param_block_writes.h>
#include "resource.h"

using namespace paneltest;

namespace {

// Drives the "Noise Parameters" rollup through simulated clicks, drags and typing, then checks
// what the texmap, its parameter block, the controls and the undo list hold afterwards. SetUp
// creates one fresh texmap in noise_, and Open shows it in editor_ and stores the rollup's window
// in page_, which the control helpers read. A test therefore calls Open before it uses Item,
// CheckedType or LevelsEnabled, and again after ClosePanel. Values set on the block before Open
// test what the panel loads, and values set after it test what reaches an open panel.
class NoisePanel : public PluginPanel {
protected:
    void SetUp() override {
        Load("Grainfield");
        noise_ = Create<Texmap>();
        // A fatal failure in SetUp makes the test framework skip the test body, so tests use
        // noise_ without checking it again.
        ASSERT_NE(noise_, nullptr);
    }
    // Shows noise_ when no texmap is given. page_ is looked up again on each call, since a closed
    // panel leaves the old handle stale.
    HWND Open(Texmap* t = nullptr) {
        ui_driver::OpenPanel(*editor_, t ? t : noise_);
        page_ = Page(_M("Noise Parameters"));
        return page_;
    }
    IParamBlock* Block(Texmap* t = nullptr) { return BlockOf(t ? t : noise_, NOISE_REF_PBLOCK); }
    HWND Item(int id) const { return GetDlgItem(page_, id); }
    // A new texmap of the library's class, owned by whoever references it.
    Texmap* NewMap(const MCHAR* name) {
        // FALSE tells the class descriptor that the object isn't being created for a file load.
        // Callers pass the result to SetSubTexmap, which gives it the reference that owns it.
        auto* m = static_cast<Texmap*>(desc_->Create(FALSE));
        m->SetName(name);
        return m;
    }
    // Loads a stored noise type into the texmap, as a scene file does.
    void LoadType(std::int32_t type) {
        // The chunk is written to memory and read back through the texmap's own Load, so values
        // that no radio can produce can be stored too. The post-load callbacks run last, as they
        // would once a file has been read.
        MemorySave save;
        save.BeginChunk(NOISE_TYPE_CHUNK);
        // Going through unsigned keeps the shifts well defined for negative types: -1 is stored as
        // FF FF FF FF, and 5 as 05 00 00 00, low byte first.
        const auto bits = static_cast<std::uint32_t>(type);
        const unsigned char word[4] = {
            static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
            static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
        save.Write(word, 4, nullptr);
        save.EndChunk();
        MemoryLoad load(save.Bytes().data(), save.Bytes().size());
        ASSERT_EQ(noise_->Load(&load), IO_OK);
        load.RunPostLoadCallbacks();
    }
    // True only if the spinner and its edit box are both enabled.
    bool LevelsEnabled() const {
        return IsWindowEnabled(GetDlgItem(page_, IDC_LEVELS_SPIN)) &&
               IsWindowEnabled(GetDlgItem(page_, IDC_LEVELS_EDIT));
    }
    // Returns the checked radio's offset from Regular, -1 when none is checked, and 9 when more
    // than one is, so a broken radio group can't pass for a valid type. The offsets match the
    // types 0, 1 and 2 only while the three resource ids stay consecutive and in this order.
    int CheckedType() const {
        int found = -1;
        for (int id : {IDC_NOISE_REGULAR, IDC_NOISE_FRACTAL, IDC_NOISE_TURBULENCE})
            if (CheckState(page_, id) == BST_CHECKED)
                found = found == -1 ? id - IDC_NOISE_REGULAR : 9;
        return found;
    }

    Texmap* noise_ = nullptr;
    HWND page_ = nullptr;
};

// Pins the defaults that later tests count on without setting them, such as Size 25, a high
// threshold of 1, and black and white colours.
TEST_F(NoisePanel, OpensShowingTheFreshTexmap) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(SpinnerValue(page_, IDC_SIZE_SPIN), 25.0f);
    EXPECT_EQ(SpinnerValue(page_, IDC_PHASE_SPIN), 0.0f);
    EXPECT_EQ(SpinnerValue(page_, IDC_LEVELS_SPIN), 3.0f);
    EXPECT_EQ(SpinnerValue(page_, IDC_LOW_SPIN), 0.0f);
    EXPECT_EQ(SpinnerValue(page_, IDC_HIGH_SPIN), 1.0f);
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR1_SWATCH), 0x000000u);
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR2_SWATCH), 0xFFFFFFu);
    EXPECT_EQ(CheckedType(), 0);
    EXPECT_EQ(CheckState(page_, IDC_LOCK_TO_WORLD), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_FALSE(LevelsEnabled()) << "Regular noise has no levels";
    EXPECT_EQ(ButtonText(page_, IDC_MAP1), Text(_M("None")));
    EXPECT_EQ(ButtonText(page_, IDC_MAP2), Text(_M("None")));
    EXPECT_EQ(editor_->Panel()->GetThing(), noise_);
    EXPECT_EQ(editor_->Panel()->ClassID(), noise_->ClassID());
}

TEST_F(NoisePanel, TheNoiseTypeRadiosSwitchTheLevelsSpinnerAndStayWithTheTexmap) {
    Open();
    struct Case {
        int radio;
        int type;
        bool levels;
    };
    // A fresh texmap is Regular, so starting with Fractal makes each click a real change. Regular
    // in the middle shows the Levels controls being disabled again after they were enabled.
    for (const Case c : {Case{IDC_NOISE_FRACTAL, 1, true}, Case{IDC_NOISE_REGULAR, 0, false},
                         Case{IDC_NOISE_TURBULENCE, 2, true}}) {
        SCOPED_TRACE(c.radio);
        // Taken anew for each case, because reopening the panel may itself change the count.
        const int changed = editor_->MtlChangedCount();
        ui_driver::Click(Item(c.radio));
        EXPECT_EQ(LevelsEnabled(), c.levels);
        EXPECT_EQ(editor_->MtlChangedCount(), changed + 1);
        // Shown again from the texmap itself.
        ui_driver::ClosePanel(*editor_);
        Open();
        EXPECT_EQ(CheckedType(), c.type);
        EXPECT_EQ(LevelsEnabled(), c.levels);
    }
    EXPECT_EQ(theHold.NumUndoEntries(), 0) << "the noise type is not undoable from the panel";
}

// Types without a radio, here 5 and -1, leave all three unchecked yet still enable Levels. The
// panel disables Levels for type 0 alone, not for everything outside 1 and 2.
TEST_F(NoisePanel, ALoadedNoiseTypeShowsItsRadioAndTheLevelsSpinner) {
    struct Case {
        std::int32_t type;
        int checked;  // -1: none
        bool levels;
    };
    for (const Case c : {Case{1, 1, true}, Case{2, 2, true}, Case{5, -1, true}, Case{-1, -1, true},
                         Case{0, 0, false}}) {
        SCOPED_TRACE(c.type);
        LoadType(c.type);
        Open();
        EXPECT_EQ(CheckedType(), c.checked);
        EXPECT_EQ(LevelsEnabled(), c.levels);
        ui_driver::ClosePanel(*editor_);
    }
}

TEST_F(NoisePanel, SpinnersStopAtTheirLimitsAndStepByTheirScale) {
    Open();
    struct Case {
        int spinner;
        int param;
        float target;
        float shown;
        float scale;
    };
    // Levels is disabled for Regular noise, so the type has to change before its spinner can be
    // dragged.
    ui_driver::Click(Item(IDC_NOISE_FRACTAL));
    // Each target lies outside the spinner's range. The drag has to end on the limit in both the
    // control and the parameter block: a Size dragged towards -100 stops at 0.001.
    for (const Case c : {Case{IDC_SIZE_SPIN, NOISE_PB_SIZE, -100.0f, 0.001f, 0.1f},
                         Case{IDC_LEVELS_SPIN, NOISE_PB_LEVELS, -5.0f, 1.0f, 0.1f},
                         Case{IDC_LEVELS_SPIN, NOISE_PB_LEVELS, 1000.0f, 100.0f, 0.1f},
                         Case{IDC_LOW_SPIN, NOISE_PB_LOW_THRESHOLD, -1.0f, 0.0f, 0.005f},
                         Case{IDC_HIGH_SPIN, NOISE_PB_HIGH_THRESHOLD, 3.0f, 1.0f, 0.005f}}) {
        SCOPED_TRACE(c.spinner);
        EXPECT_EQ(SpinnerScale(page_, c.spinner), c.scale);
        ui_driver::DragSpinner(Item(c.spinner), c.target);
        EXPECT_EQ(SpinnerValue(page_, c.spinner), c.shown);
        EXPECT_EQ(Block()->GetFloat(c.param), c.shown);
    }
    // One increment of a threshold is 0.005.
    ui_driver::TypeAndEnter(Item(IDC_LOW_EDIT), _M("0.5"));
    const HWND low = Item(IDC_LOW_SPIN);
    // Moving the mouse up by one pixel, from y 100 to y 99, is one step of the spinner's 0.005
    // scale, which takes 0.5 to 0.505. The messages are sent by hand because the step depends on
    // the exact distance moved.
    SendMessageW(low, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 100));
    SendMessageW(low, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, 99));
    SendMessageW(low, WM_LBUTTONUP, 0, MAKELPARAM(0, 99));
    ui_driver::Pump();
    EXPECT_FLOAT_EQ(Block()->GetFloat(NOISE_PB_LOW_THRESHOLD), 0.505f);
}

// The values passed through during a drag are live but belong to a single hold, so one undo covers
// the whole gesture.
TEST_F(NoisePanel, ASpinnerDragIsOneUndoEntryNamedParamChange) {
    Open();
    const int changed = editor_->MtlChangedCount();
    ui_driver::DragSpinner(Item(IDC_PHASE_SPIN), 2.0f);
    EXPECT_FLOAT_EQ(Block()->GetFloat(NOISE_PB_PHASE), 2.0f);
    // Compared exactly, unlike the line above: the drag may reach 2.0 with a rounding error, but
    // the block and the spinner must hold the same float.
    EXPECT_EQ(Block()->GetFloat(NOISE_PB_PHASE), SpinnerValue(page_, IDC_PHASE_SPIN));
    EXPECT_EQ(theHold.NumUndoEntries(), 1);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Param Change")));
    EXPECT_EQ(editor_->MtlChangedCount(), changed + 1) << "once, at the release";
}

// The panel gives no reset values: the host's 0, within each spinner's limits.
TEST_F(NoisePanel, ARightClickOnASpinnerResetsItAsOneParamChange) {
    Open();
    const int changed = editor_->MtlChangedCount();
    // The reset value 0 lies below Size's minimum, so the spinner ends at 0.001 and not at 0.
    ui_driver::RightClick(Item(IDC_SIZE_SPIN));
    EXPECT_EQ(Block()->GetFloat(NOISE_PB_SIZE), 0.001f);
    EXPECT_EQ(SpinnerValue(page_, IDC_SIZE_SPIN), 0.001f);
    ASSERT_EQ(theHold.NumUndoEntries(), 1);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Param Change")));
    EXPECT_EQ(editor_->MtlChangedCount(), changed + 1);
    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(Block()->GetFloat(NOISE_PB_SIZE), 25.0f);
    EXPECT_EQ(SpinnerValue(page_, IDC_SIZE_SPIN), 25.0f);
}

// Three picks and a drag in the open picker, after a Size edit the picker must leave alone.
TEST_F(NoisePanel, APickersPicksAreOneEntryOnOkAndNoneOnCancel) {
    const struct {
        const char* gesture;
        void (*close)(HWND picker);
        bool kept;
    } cases[] = {
        {"OK", [](HWND p) { ui_driver::Click(GetDlgItem(p, IDOK)); }, true},
        {"Cancel", [](HWND p) { ui_driver::Click(GetDlgItem(p, IDCANCEL)); }, false},
        {"Escape", [](HWND p) { ui_driver::PressKey(p, VK_ESCAPE); }, false},
        {"the close box", [](HWND p) { ui_driver::PressCloseBox(p); }, false},
    };
    Open();
    const HWND swatch = Item(IDC_COLOR1_SWATCH);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        // Entries left by the previous case would upset the exact counts below. The two values are
        // then put back, so each case starts from black and a Size of 25.
        theHold.ResetAll();
        Block()->SetValue(NOISE_PB_COLOR1, 0, Color(0.0f, 0.0f, 0.0f));
        Block()->SetValue(NOISE_PB_SIZE, 0, 25.0f);
        ui_driver::Pump();
        ui_driver::TypeAndEnter(Item(IDC_SIZE_EDIT), _M("40"));
        // One entry here also shows that the direct SetValue calls above recorded nothing.
        ASSERT_EQ(theHold.NumUndoEntries(), 1);
        // The picker doesn't block the caller, so the test can find its window by class and work
        // in it while it's open.
        ui_driver::ClickAt(swatch, 2, 2);
        const HWND picker = FindWindowW(kColorPickerClassName, nullptr);
        ASSERT_TRUE(IsWindow(picker));
        for (int id : {111, 112}) {  // green, then blue, typed
            ui_driver::TypeAndEnter(GetDlgItem(picker, id), _M("255"));
        }
        ui_driver::DragSpinner(GetDlgItem(picker, 100), 128.0f);  // red's spinner
        // Read before the picker closes. Without live updates, the cancelled cases would find
        // black afterwards even if nothing had been restored.
        EXPECT_EQ(Block()->GetColor(NOISE_PB_COLOR1).g, 1.0f) << "the picks are live";
        c.close(picker);
        ASSERT_FALSE(IsWindow(picker));
        EXPECT_EQ(theHold.NumUndoEntries(), c.kept ? 2 : 1);
        if (!c.kept) {
            EXPECT_EQ(Block()->GetColor(NOISE_PB_COLOR1), Color(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(SwatchColor(page_, IDC_COLOR1_SWATCH), 0x000000u);
            // Cancelled picks must be dropped, not merely undone, or a redo could bring them back.
            EXPECT_EQ(theHold.NumRedoEntries(), 0);
        } else {
            EXPECT_EQ(theHold.UndoName(), MSTR(_M("Param Change")));
            ASSERT_TRUE(ui_driver::Undo());
            EXPECT_EQ(Block()->GetColor(NOISE_PB_COLOR1), Color(0.0f, 0.0f, 0.0f))
                << "the picks undone together";
        }
        // Checked on every path: a cancel must not roll back past the picker's own changes, and
        // the single undo after OK must stop before the Size entry.
        EXPECT_EQ(Block()->GetFloat(NOISE_PB_SIZE), 40.0f) << "the earlier edit stays";
    }
}

// A cancelled drag restores the value in the block as well as in the control, and makes no entry.
// High is tried as well as Size, with its default of 1.
TEST_F(NoisePanel, ACancelledDragLeavesNoEntryAndPutsTheValueBack) {
    Open();
    ui_driver::CancelSpinnerDrag(Item(IDC_SIZE_SPIN), 40.0f);
    EXPECT_EQ(theHold.NumUndoEntries(), 0);
    EXPECT_EQ(Block()->GetFloat(NOISE_PB_SIZE), 25.0f);
    EXPECT_EQ(SpinnerValue(page_, IDC_SIZE_SPIN), 25.0f);
    ui_driver::CancelSpinnerDrag(Item(IDC_HIGH_SPIN), 0.5f);
    EXPECT_EQ(Block()->GetFloat(NOISE_PB_HIGH_THRESHOLD), 1.0f);
    EXPECT_EQ(theHold.NumUndoEntries(), 0);
}

TEST_F(NoisePanel, EnterInAnEditBoxIsOneParamChange) {
    Open();
    ui_driver::TypeAndEnter(Item(IDC_SIZE_EDIT), _M("12.5"));
    EXPECT_EQ(Block()->GetFloat(NOISE_PB_SIZE), 12.5f);
    EXPECT_EQ(theHold.NumUndoEntries(), 1);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Param Change")));
}

// Undo works backwards, colour before Size, and redo replays Size first. After each step the open
// controls are read, not just the block, so a change made by the undo system has to refresh them.
TEST_F(NoisePanel, UndoAndRedoOfSpinnerAndColourEditsShowInTheOpenPanel) {
    Open();
    ui_driver::TypeAndEnter(Item(IDC_SIZE_EDIT), _M("40"));
    ui_driver::PickColor(Item(IDC_COLOR1_SWATCH), RGB(255, 0, 0));
    EXPECT_EQ(Block()->GetColor(NOISE_PB_COLOR1), Color(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(theHold.NumUndoEntries(), 2);

    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(Block()->GetColor(NOISE_PB_COLOR1), Color(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR1_SWATCH), 0x000000u);
    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(Block()->GetFloat(NOISE_PB_SIZE), 25.0f);
    EXPECT_EQ(SpinnerValue(page_, IDC_SIZE_SPIN), 25.0f);

    ASSERT_TRUE(ui_driver::Redo());
    EXPECT_EQ(SpinnerValue(page_, IDC_SIZE_SPIN), 40.0f);
    ASSERT_TRUE(ui_driver::Redo());
    // A swatch word holds red in its low byte and blue in its third, so pure red is 0x0000FF.
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR1_SWATCH), 0x0000FFu);
}

// Swap exchanges both slots even when one is empty: the map moves to slot 1 and slot 0 becomes
// null. Colour 1 takes the default white of colour 2. Like the type radios, it adds no undo entry.
TEST_F(NoisePanel, SwapWithAMapOnlyInTheFirstSlotMovesItAndExchangesTheColours) {
    Texmap* map = NewMap(_M("Grain A"));
    noise_->SetSubTexmap(0, map);
    Block()->SetValue(NOISE_PB_COLOR1, 0, Color(1.0f, 0.5f, 0.0f));
    Open();
    // Red 1.0 gives FF in the low byte, green 0.5 gives 80 and blue 0 gives 00, which reads as
    // 0x0080FF.
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR1_SWATCH), 0x0080FFu);
    const Text name(map->GetFullName(false).data());
    EXPECT_EQ(ButtonText(page_, IDC_MAP1), name);

    ui_driver::Click(Item(IDC_SWAP));
    EXPECT_EQ(noise_->GetSubTexmap(0), nullptr);
    EXPECT_EQ(noise_->GetSubTexmap(1), map);
    EXPECT_EQ(ButtonText(page_, IDC_MAP1), Text(_M("None")));
    EXPECT_EQ(ButtonText(page_, IDC_MAP2), name);
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR1_SWATCH), 0xFFFFFFu);
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR2_SWATCH), 0x0080FFu);
    EXPECT_EQ(Block()->GetColor(NOISE_PB_COLOR2), Color(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(theHold.NumUndoEntries(), 0);
}

// The drop comes from a second editor's Grainfield; Swap then moves the map and makes no entry.
TEST_F(NoisePanel, UndoOfADropTakesTheMapBackOutPastASwapThatMadeNoEntry) {
    Texmap* source = Create<Texmap>();
    Texmap* map = NewMap(_M("Grain C"));
    source->SetSubTexmap(0, map);
    // A second editor keeps the source texmap's panel open beside the target's, so that both map
    // buttons exist during the drag.
    MaterialEditor sourceEditor;
    ui_driver::OpenPanel(sourceEditor, source);
    HWND from = GetDlgItem(sourceEditor.RollupDialog(1), IDC_MAP1);
    Block()->SetValue(NOISE_PB_COLOR1, 0, Color(1.0f, 0.5f, 0.0f));
    Open();
    // Both editors stand at one place on the screen: the engine, not the pointer, carries it.
    ASSERT_EQ(HostDragAndDrop(from, Item(IDC_MAP1), POINT{5, 5}), DragResult::Dropped);
    EXPECT_EQ(noise_->GetSubTexmap(0), map);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Drop Map")));
    ui_driver::Click(Item(IDC_SWAP));
    ASSERT_EQ(noise_->GetSubTexmap(1), map);
    EXPECT_EQ(theHold.NumUndoEntries(), 1) << "Swap makes no entry";

    ASSERT_TRUE(ui_driver::Undo());
    EXPECT_EQ(noise_->GetSubTexmap(0), nullptr);
    EXPECT_EQ(noise_->GetSubTexmap(1), nullptr);
    EXPECT_EQ(ButtonText(page_, IDC_MAP2), Text(_M("None")));
    // The source still refers to the same map, so the undo affects only the texmap that received
    // it.
    EXPECT_EQ(source->GetSubTexmap(0), map);
    // The colours were exchanged by Swap, which has no entry, so undoing the drop leaves them
    // exchanged.
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR2_SWATCH), 0x0080FFu) << "the swap itself stays";
    // The drop was the only entry, so a second undo has nothing to do.
    EXPECT_FALSE(ui_driver::Undo());
    ui_driver::ClosePanel(sourceEditor);
}

TEST_F(NoisePanel, AMapDroppedOnTheSecondButtonIsRelabelledAtOnce) {
    Texmap* map = NewMap(_M("Grain B"));
    noise_->SetSubTexmap(0, map);
    Open();
    // Choosing Instance puts the same object in the second slot, which is why the pointers are
    // compared below. The label is then read without pumping messages first.
    EXPECT_EQ(ui_driver::DragAndDrop(Item(IDC_MAP1), Item(IDC_MAP2), DropChoice::Instance),
              DragResult::Dropped);
    EXPECT_EQ(noise_->GetSubTexmap(1), map);
    EXPECT_EQ(ButtonText(page_, IDC_MAP2), Text(map->GetFullName(false).data()));
}

// A click on a map button changes nothing in the texmap. It tells the editor which slot was
// clicked, in wParam, and for which texmap, in lParam, and leaves the choice of a map to the
// editor.
TEST_F(NoisePanel, MapButtonsOnlyPostTheirMessage) {
    Open();
    ui_driver::Click(Item(IDC_MAP1));
    ui_driver::Click(Item(IDC_MAP2));
    const auto& posted = editor_->ButtonMessages();
    ASSERT_EQ(posted.size(), 2u);
    for (WPARAM i = 0; i < 2; ++i) {
        EXPECT_EQ(posted[i].message, static_cast<UINT>(WM_TEXMAP_BUTTON));
        EXPECT_EQ(posted[i].wParam, i);
        EXPECT_EQ(posted[i].lParam, reinterpret_cast<LPARAM>(noise_));
    }
    EXPECT_EQ(theHold.NumUndoEntries(), 0);
    EXPECT_EQ(noise_->GetSubTexmap(0), nullptr);
    EXPECT_EQ(ButtonText(page_, IDC_MAP1), Text(_M("None")));
}

TEST_F(NoisePanel, TheWorldLockCheckBoxSetsTheTexmap) {
    Open();
    ui_driver::Click(Item(IDC_LOCK_TO_WORLD));
    // Closing and reopening makes the check box load from the texmap. Read straight after the
    // click, it could merely show the button's own state.
    ui_driver::ClosePanel(*editor_);
    Open();
    EXPECT_EQ(CheckState(page_, IDC_LOCK_TO_WORLD), static_cast<UINT>(BST_CHECKED));
}

TEST_F(NoisePanel, ColoursBecomeSwatchWordsLimitedToTheByteRange) {
    struct Case {
        Color c;
        COLORREF word;
    };
    // NaN fails every ordered comparison, so a plain clamp can let it through to the integer
    // conversion, where the result is undefined. The expected byte for it is 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case k :
         {Case{Color(1.0f, 0.5f, 0.0f), 0x0080FFu}, Case{Color(nan, 0.25f, 1.0e30f), 0xFF4000u},
          Case{Color(1.01f, -3.0f, 0.999f), 0xFF00FFu}}) {
        Block()->SetValue(NOISE_PB_COLOR2, 0, k.c);
        Open();
        EXPECT_EQ(SwatchColor(page_, IDC_COLOR2_SWATCH), k.word);
        ui_driver::ClosePanel(*editor_);
    }
}

// The pick is written at the editor's current time, so it adds one key at 50 and leaves the colour
// at time 0 black.
TEST_F(NoisePanel, AColourPickedAtAFrameOfAnAnimatedColourIsWrittenThere) {
    ASSERT_TRUE(Block()->SetAnimated(NOISE_PB_COLOR1));
    Block()->SetValue(NOISE_PB_COLOR1, 0, Color(0.0f, 0.0f, 0.0f));
    Open();
    editor_->SetTime(50);
    ui_driver::Pump();
    // Counted after the time change, so the one extra key can come only from the pick.
    const int keys = Block()->NumKeys(NOISE_PB_COLOR1);
    ui_driver::PickColor(Item(IDC_COLOR1_SWATCH), RGB(0, 255, 0));
    EXPECT_EQ(Block()->NumKeys(NOISE_PB_COLOR1), keys + 1);
    EXPECT_EQ(Block()->GetColor(NOISE_PB_COLOR1, 50), Color(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(Block()->GetColor(NOISE_PB_COLOR1, 0), Color(0.0f, 0.0f, 0.0f));
}

TEST_F(NoisePanel, SetTimeWithTheShownTimeLeavesTheControlsAlone) {
    Open();
    ISpinnerControl* s = GetISpinner(Item(IDC_SIZE_SPIN));
    ASSERT_NE(s, nullptr);
    // FALSE suppresses the notification, so 77 stays in the control while the block keeps 25. The
    // mismatch acts as a marker: any reload from the block would overwrite it.
    s->SetValue(77.0f, FALSE);
    ReleaseISpinner(s);
    // The panel already shows time 0, so this must not reload. Moving to 10 below does, and 25
    // comes back.
    editor_->SetTime(0);
    ui_driver::Pump();
    EXPECT_EQ(SpinnerValue(page_, IDC_SIZE_SPIN), 77.0f) << "nothing reloaded";
    editor_->SetTime(10);
    ui_driver::Pump();
    EXPECT_EQ(SpinnerValue(page_, IDC_SIZE_SPIN), 25.0f);
}

TEST_F(NoisePanel, ChangesFromElsewhereReachTheOpenPanel) {
    Open();
    Block()->SetValue(NOISE_PB_PHASE, 0, 4.5f);
    // The spinner is read after the pending messages are handled, whereas the map button below
    // must already be right when SetSubTexmap returns.
    ui_driver::Pump();
    EXPECT_EQ(SpinnerValue(page_, IDC_PHASE_SPIN), 4.5f);
    Texmap* map = NewMap(_M("Grain C"));
    noise_->SetSubTexmap(1, map);
    EXPECT_EQ(ButtonText(page_, IDC_MAP2), Text(map->GetFullName(false).data()));
}

// With every parameter animated, a stray write while loading the controls could set a key at the
// current time and quietly change the animation. The test moves through time, switches texmaps and
// repaints, then compares the write count and the number of keys.
TEST_F(NoisePanel, ShowingAnAnimatedTexmapWritesNothing) {
    Texmap* other = Create<Texmap>();
    for (Texmap* t : {noise_, other}) {
        for (int i = 0; i < NOISE_NUM_PARAMS; ++i) ASSERT_TRUE(Block(t)->SetAnimated(i));
        Block(t)->SetValue(NOISE_PB_SIZE, 0, 10.0f);
        Block(t)->SetValue(NOISE_PB_SIZE, 100, 30.0f);
        Block(t)->SetValue(NOISE_PB_COLOR1, 100, Color(0.5f, 0.5f, 0.5f));
    }
    int keys[NOISE_NUM_PARAMS];
    for (int i = 0; i < NOISE_NUM_PARAMS; ++i) keys[i] = Block()->NumKeys(i);
    // Read after the setup, whose own SetValue calls would otherwise be counted.
    const long long writes = HostParamBlockWriteCount();

    Open();
    editor_->SetTime(30);
    ui_driver::Pump();
    // Size runs from 10 at time 0 to 30 at time 100, so at 30 it is 10 + 20 * 0.3 = 16.
    EXPECT_FLOAT_EQ(SpinnerValue(page_, IDC_SIZE_SPIN), 16.0f);
    editor_->SetTime(60);
    // The open panel is moved to the other texmap and back without being closed. Its rollup window
    // is reused, so page_ remains valid for the repaint below.
    ui_driver::OpenPanel(*editor_, other);
    ui_driver::OpenPanel(*editor_, noise_);
    InvalidateRect(page_, nullptr, FALSE);
    ui_driver::Pump();

    EXPECT_EQ(HostParamBlockWriteCount(), writes);
    for (int i = 0; i < NOISE_NUM_PARAMS; ++i) EXPECT_EQ(Block()->NumKeys(i), keys[i]) << i;
    EXPECT_EQ(theHold.NumUndoEntries(), 0);
}

// Both kinds of change, a parameter and a sub-map, are made once the panel is gone. A panel still
// registered with the texmap would be told about them and touch destroyed controls, so getting
// past the Pump is the main check.
TEST_F(NoisePanel, AfterThePanelIsClosedTheTexmapNoLongerReachesIt) {
    Open();
    ui_driver::ClosePanel(*editor_);
    Block()->SetValue(NOISE_PB_SIZE, 0, 3.0f);
    noise_->SetSubTexmap(0, NewMap(_M("late")));
    ui_driver::Pump();
    EXPECT_EQ(Block()->GetFloat(NOISE_PB_SIZE), 3.0f);
}

TEST_F(NoisePanel, ActivatingThePanelSwitchesBothSwatches) {
    Open();
    // FALSE must reach both swatches, so each is asked in turn. Each interface obtained from a
    // window is released after use.
    editor_->Panel()->ActivateDlg(FALSE);
    for (int id : {IDC_COLOR1_SWATCH, IDC_COLOR2_SWATCH}) {
        IColorSwatch* s = GetIColorSwatch(Item(id));
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->IsActive()) << id;
        ReleaseIColorSwatch(s);
    }
    editor_->Panel()->ActivateDlg(TRUE);
    IColorSwatch* s = GetIColorSwatch(Item(IDC_COLOR2_SWATCH));
    EXPECT_TRUE(s->IsActive());
    ReleaseIColorSwatch(s);
}

// An editor that makes no page from an in-memory template, as the host's stages use.
class StagelessEditor : public MaterialEditor {
public:
    using MaterialEditor::AddRollupPage;
    HWND AddRollupPage(HINSTANCE, DLGTEMPLATE*, DLGPROC, const MCHAR*, LPARAM, DWORD,
                       int) override {
        return nullptr;
    }
};

TEST_F(NoisePanel, WithoutStageRollupsThePanelStillFollowsTimeAndTexmap) {
    // Replaced before Open, so the panel is built against this editor from the start.
    editor_ = std::make_unique<StagelessEditor>();
    Texmap* other = Create<Texmap>();
    Block(other)->SetValue(NOISE_PB_SIZE, 0, 5.0f);
    Open();
    ASSERT_EQ(editor_->RollupCount(), 2) << "the noise rollup and the about rollup";
    editor_->SetTime(40);
    // The panel is given a new time and then a new texmap while it has no stage page to pass them
    // to. The noise rollup must still switch, from the default Size of 25 to 5.
    ui_driver::OpenPanel(*editor_, other);
    EXPECT_EQ(editor_->Panel()->GetThing(), other);
    EXPECT_EQ(SpinnerValue(page_, IDC_SIZE_SPIN), 5.0f);
    ui_driver::ClosePanel(*editor_);
}

// An editor that delivers commands to the noise rollup while it is still being added.
class EagerEditor : public MaterialEditor {
public:
    using MaterialEditor::AddRollupPage;
    HWND AddRollupPage(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc,
                       const MCHAR* title, LPARAM param, DWORD flags, int category) override {
        // The base class creates the page first, so its controls exist. The commands are then sent
        // before the handle is returned, while the panel's code is still waiting for this call.
        HWND page = MaterialEditor::AddRollupPage(hInst, dlgTemplate, dlgProc, title, param, flags,
                                                  category);
        // Only the noise rollup gets the commands; other pages, or a failed creation, pass
        // straight through.
        if (page && MSTR(title) == MSTR(_M("Noise Parameters"))) {
            for (int id : {IDC_NOISE_FRACTAL, IDC_SWAP, IDC_LOCK_TO_WORLD, IDC_MAP1})
                SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
        }
        return page;
    }
};

TEST_F(NoisePanel, CommandsWhileTheRollupIsBeingAddedChangeNothing) {
    editor_ = std::make_unique<EagerEditor>();
    // Red differs from the default white of colour 2, so a swap would show in both the block and
    // the swatch.
    Block()->SetValue(NOISE_PB_COLOR1, 0, Color(1.0f, 0.0f, 0.0f));
    Open();
    EXPECT_EQ(CheckedType(), 0);
    EXPECT_FALSE(LevelsEnabled());
    EXPECT_EQ(CheckState(page_, IDC_LOCK_TO_WORLD), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(Block()->GetColor(NOISE_PB_COLOR1), Color(1.0f, 0.0f, 0.0f)) << "not swapped";
    EXPECT_EQ(SwatchColor(page_, IDC_COLOR1_SWATCH), 0x0000FFu);
    // The IDC_MAP1 command would have posted a message to the editor had it been handled.
    EXPECT_TRUE(editor_->ButtonMessages().empty());
}

}  // namespace

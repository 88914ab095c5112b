// A spinner drag wrapped in theHold as the panels do it: one entry, undone and redone.
#include <gtest/gtest.h>

#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>
#include <sdk/hold.h>

#include "fixture_ids.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

float g_value = 1.0f;

class ValueRestore : public RestoreObj {
public:
    // The value after the edit is not known yet, so redo_ starts out equal to undo_ and gets its
    // real content at the first undo.
    explicit ValueRestore(float before) : undo_(before), redo_(before) {}
    void Restore(int isUndo) override {
        // Saves the edited value just before it is overwritten: undoing the drag from 1 to 3
        // leaves 3 in redo_ and 1 in g_value. A cancel skips this, as a cancelled record is not
        // redone.
        if (isUndo) redo_ = g_value;
        g_value = undo_;
    }
    void Redo() override { g_value = redo_; }

private:
    float undo_, redo_;
};

INT_PTR CALLBACK HoldingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: return TRUE;
        case CC_SPINNER_BUTTONDOWN: theHold.Begin(); return FALSE;
        case CC_SPINNER_CHANGE: {
            // A change that no button press preceded still needs an open hold, or the record below
            // would be dropped.
            if (!theHold.Holding()) theHold.Begin();
            ISpinnerControl* s = GetISpinner(reinterpret_cast<HWND>(lParam));
            // The record copies g_value as the value to go back to, so it has to be made before
            // the assignment that follows.
            theHold.Put(new ValueRestore(g_value));
            g_value = s->GetFVal();
            ReleaseISpinner(s);
            return FALSE;
        }
        case CC_SPINNER_BUTTONUP:
        case WM_CUSTEDIT_ENTER:
            // For a button release the high word of wParam tells a kept drag (nonzero) from a
            // cancelled one (zero); Enter in the edit field has no cancelled form and is accepted
            // whatever wParam holds.
            if (HIWORD(wParam) || msg == WM_CUSTEDIT_ENTER)
                theHold.Accept(_M("Param Change"));
            else
                theHold.Cancel();
            return FALSE;
        default: (void)hwnd; return FALSE;
    }
}

TEST(UndoOfASpinnerDrag, OneEntryUndoneAndRedoneAndACancelLeavesNone) {
    theHold.ResetAll();
    g_value = 1.0f;
    HWND top = nullptr;
    HWND dialog = MakeDialog(IDD_ALL_CONTROLS, &top, HoldingProc);
    ISpinnerControl* s = SetupFloatSpinner(dialog, IDC_SPIN, IDC_EDIT, 0.0f, 10.0f, 1.0f, 0.5f);
    ui_driver::DragSpinner(GetDlgItem(dialog, IDC_SPIN), 3.0f);
    EXPECT_EQ(g_value, 3.0f);
    EXPECT_EQ(theHold.NumUndoEntries(), 1);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Param Change")));

    ui_driver::CancelSpinnerDrag(GetDlgItem(dialog, IDC_SPIN), 6.0f);
    EXPECT_EQ(g_value, 3.0f) << "the cancel restored what the drag changed";
    EXPECT_EQ(theHold.NumUndoEntries(), 1);

    EXPECT_TRUE(ui_driver::Undo());
    EXPECT_EQ(g_value, 1.0f);
    EXPECT_TRUE(ui_driver::Redo());
    EXPECT_EQ(g_value, 3.0f);

    ui_driver::TypeAndEnter(GetDlgItem(dialog, IDC_EDIT), _M("7.5"));
    EXPECT_EQ(g_value, 7.5f);
    EXPECT_EQ(theHold.NumUndoEntries(), 2);
    ReleaseISpinner(s);
    DestroyWindow(top);
    theHold.ResetAll();
}

}  // namespace

// The host's spinner, edit box, colour swatch and button as the panels use them.
#include <gtest/gtest.h>

#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>

#include <utility>

#include "fixture_ids.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// Drives the dialog's spinner, edit box, swatch and button with simulated gestures and checks two
// things: the value the control then holds and the messages its parent received. A test sets the
// control up, clears Log(), makes a gesture and reads the log back through notifications() or
// Only(), so whatever was logged before the clear stays out of the counts. The spinner tests join
// IDC_SPIN and IDC_EDIT with a setup call, which makes the edit box show and set the spinner's
// value. An interface that a test obtained is given back with the matching release call at its
// end.
class CustomControls : public AllControlsTest {
protected:
    // Copies the spinner, edit box and swatch messages out of the log in the order they arrived,
    // so tests can compare by index. WM_COMMAND is left out, which is why the button test asks
    // Only() for it.
    std::vector<Received> notifications() {
        std::vector<Received> out;
        for (const Received& r : Log())
            if (r.msg == CC_SPINNER_CHANGE || r.msg == CC_SPINNER_BUTTONDOWN ||
                r.msg == CC_SPINNER_BUTTONUP || r.msg == WM_CUSTEDIT_ENTER ||
                r.msg == CC_COLOR_CHANGE || r.msg == CC_COLOR_BUTTONDOWN ||
                r.msg == CC_COLOR_BUTTONUP)
                out.push_back(r);
        return out;
    }
};

TEST_F(CustomControls, SpinnerLimitsEveryWayOfSettingAValue) {
    // The four numbers are the lower limit, the upper limit, the starting value and the scale. The
    // lower limit lies above zero, so negative input has to be raised to 0.001.
    ISpinnerControl* s = SetupFloatSpinner(dialog_, IDC_SPIN, IDC_EDIT, 0.001f, 1e8f, 1.0f, 0.1f);
    ASSERT_NE(s, nullptr);
    struct Case {
        float set;
        float shown;
    } cases[] = {{5.0f, 5.0f}, {-3.0f, 0.001f}, {2e8f, 1e8f}, {0.001f, 0.001f}};
    // A value outside the limits is moved to the nearer one rather than refused: -3 becomes 0.001
    // and 2e8 becomes 1e8. Values inside, the limit itself included, come back exactly, so plain
    // equality holds.
    for (const Case& c : cases) {
        s->SetValue(c.set, FALSE);
        EXPECT_EQ(s->GetFVal(), c.shown) << c.set;
    }
    s->SetValue(1.0f, FALSE);
    // The second argument is the value the drag aims for, not a distance in pixels. Aiming at -50
    // ends at the lower limit.
    ui_driver::DragSpinner(item(IDC_SPIN), -50.0f);
    EXPECT_EQ(s->GetFVal(), 0.001f) << "a drag stops at the bottom";
    ui_driver::TypeAndEnter(item(IDC_EDIT), _M("-7"));
    EXPECT_EQ(s->GetFVal(), 0.001f);
    // The spinner holds 0.001 here, below the new minimum, so the call alone has to raise it to
    // 0.5 without a SetValue.
    s->SetLimits(0.5f, 2.0f, TRUE);
    EXPECT_EQ(s->GetFVal(), 0.5f) << "narrowed limits take the value along";
    s->SetValue(2.5f, FALSE);
    EXPECT_EQ(s->GetFVal(), 2.0f) << "just past the top";
    ReleaseISpinner(s);
}

TEST_F(CustomControls, SpinnerDragMovesByTheScaleAndReportsDownChangesAndRelease) {
    ISpinnerControl* s = SetupFloatSpinner(dialog_, IDC_SPIN, IDC_EDIT, 0.0f, 1.0f, 0.0f, 0.005f);
    HWND spin = item(IDC_SPIN);
    Log().clear();
    // Client y grows downwards, so going from 10 to 8 is two pixels up and raises the value: 2 *
    // 0.005 = 0.01.
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 10));
    SendMessageW(spin, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, 8));  // two pixels up
    EXPECT_FLOAT_EQ(s->GetFVal(), 0.01f);
    EXPECT_TRUE(s->IsDragging());
    // The release is at the height of the last move, so it adds no change of its own and the log
    // holds exactly three messages.
    SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(0, 8));
    const auto n = notifications();
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].msg, CC_SPINNER_BUTTONDOWN);
    EXPECT_EQ(n[1].msg, CC_SPINNER_CHANGE);
    // The high word tells a handler where a change came from: 1 while a gesture is under way, 0
    // when the program calls SetValue with notification.
    EXPECT_EQ(HIWORD(n[1].wParam), 1) << "during a drag";
    EXPECT_EQ(n[2].msg, CC_SPINNER_BUTTONUP);
    EXPECT_EQ(HIWORD(n[2].wParam), 1) << "released";
    for (const Received& r : n) {
        EXPECT_EQ(LOWORD(r.wParam), IDC_SPIN);
        // The low word names the control and lParam carries its window handle, in the press and
        // release messages as well as in the change.
        EXPECT_EQ(r.lParam, reinterpret_cast<LPARAM>(spin));
    }
    // The edit box shows three decimals, so 0.01 appears as 0.010.
    EXPECT_EQ(WindowText(item(IDC_EDIT)), Text(_M("0.010")));
    ReleaseISpinner(s);
}

TEST_F(CustomControls, CancelledDragPutsTheValueBackAndSaysSo) {
    ISpinnerControl* s = SetupFloatSpinner(dialog_, IDC_SPIN, IDC_EDIT, -10.0f, 10.0f, 1.0f, 0.5f);
    Log().clear();
    // The drag moves the value from 1 towards 4 and is then cancelled. The number of changes on
    // the way is left open; the test fixes only the final value and the closing message.
    ui_driver::CancelSpinnerDrag(item(IDC_SPIN), 4.0f);
    EXPECT_EQ(s->GetFVal(), 1.0f);
    const auto n = notifications();
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n.back().msg, CC_SPINNER_BUTTONUP);
    EXPECT_EQ(HIWORD(n.back().wParam), 0) << "cancelled";
    // A cancelled drag still ends with one button-up, so a handler that opened something on
    // button-down can close it exactly once.
    EXPECT_EQ(Only(CC_SPINNER_BUTTONUP).size(), 1u);
    ReleaseISpinner(s);
}

TEST_F(CustomControls, ARightClickOutsideADragSetsTheResetValueReportingAsADragDoes) {
    // When given is false no reset value is set, and the right click falls back to 0. Either way
    // the result is kept within the limits: 0 with a minimum of 0.001 gives 0.001, and 7 with a
    // maximum of 1 gives 1.
    struct Case {
        const char* what;
        bool isInt;
        float min, max;
        bool given;
        float reset;
        float expected;
    } cases[] = {
        {"given", false, -10.0f, 10.0f, true, 2.5f, 2.5f},
        {"the host's 0", false, -10.0f, 10.0f, false, 0.0f, 0.0f},
        {"0 kept within the limits", false, 0.001f, 1e8f, false, 0.0f, 0.001f},
        {"given, past the limits", false, 0.0f, 1.0f, true, 7.0f, 1.0f},
        {"whole-number, given", true, 1.0f, 99.0f, true, 5.0f, 5.0f},
        {"whole-number, 0 kept within", true, 1.0f, 99.0f, false, 0.0f, 1.0f},
    };
    // Each case takes the next two ids, so the first uses 4001 and 4002 and the last 4011 and
    // 4012.
    int id = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A spinner of its own for each case, as none has been given a reset value yet.
        const int spinId = ++id, editId = ++id;
        // Both windows must exist before the setup call, which is given only their ids. For a
        // child window the menu parameter of CreateWindowExW carries the id.
        for (auto [cls, at] : {std::pair{_M("SpinnerControl"), spinId}, {_M("CustEdit"), editId}})
            CreateWindowExW(0, cls, _M(""), WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, dialog_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(at)), nullptr, nullptr);
        // The starting values, 50 and 0.5, differ from every expected result, so the first right
        // click is sure to cause a change message.
        ISpinnerControl* s =
            c.isInt ? SetupIntSpinner(dialog_, spinId, editId, static_cast<int>(c.min),
                                      static_cast<int>(c.max), 50)
                    : SetupFloatSpinner(dialog_, spinId, editId, c.min, c.max, 0.5f, 0.1f);
        ASSERT_NE(s, nullptr);
        if (c.given && c.isInt) s->SetResetValue(static_cast<int>(c.reset));
        if (c.given && !c.isInt) s->SetResetValue(c.reset);
        Log().clear();
        ui_driver::RightClick(item(spinId));
        EXPECT_EQ(s->GetFVal(), c.expected);
        const auto n = notifications();
        ASSERT_EQ(n.size(), 3u);
        EXPECT_EQ(n[0].msg, CC_SPINNER_BUTTONDOWN);
        EXPECT_EQ(n[1].msg, CC_SPINNER_CHANGE);
        EXPECT_EQ(HIWORD(n[1].wParam), 1);
        EXPECT_EQ(n[2].msg, CC_SPINNER_BUTTONUP);
        EXPECT_EQ(HIWORD(n[2].wParam), 1) << "kept, as a released drag";

        // The value already equals the reset value now, so a second right click must not report a
        // change. Whether press and release are still sent is not checked.
        Log().clear();
        ui_driver::RightClick(item(spinId));
        EXPECT_TRUE(Only(CC_SPINNER_CHANGE).empty()) << "already at the reset value";
        // Moves the value to the maximum before disabling, so that an obeyed click would show. In
        // the case whose reset value is itself the maximum, only the empty log can tell.
        s->SetValue(c.max, FALSE);
        s->Disable();
        Log().clear();
        ui_driver::RightClick(item(spinId));
        EXPECT_TRUE(notifications().empty()) << "disabled";
        EXPECT_EQ(s->GetFVal(), c.max);
        ReleaseISpinner(s);
    }
}

TEST_F(CustomControls, ArrowClicksStepOnceAndHeldArrowsRepeatReportingAsADragDoes) {
    ISpinnerControl* f = SetupFloatSpinner(dialog_, IDC_SPIN, IDC_EDIT, 0.0f, 10.0f, 1.0f, 0.5f);
    const HWND spin = item(IDC_SPIN);
    // repeats is the number of steps a held arrow makes, with 0 standing for a plain click of one
    // step. Three repeats of 0.5 from 1.0 give 2.5. The lower arrow held for four goes 1.0, 0.5,
    // 0.0 and then stays at the limit, so only two changes are reported.
    struct Case {
        const char* gesture;
        bool up;
        int repeats;
        float from, shown;
        std::size_t changes;
    } cases[] = {
        {"a click on the upper arrow", true, 0, 1.0f, 1.5f, 1},
        {"a click on the lower arrow", false, 0, 1.0f, 0.5f, 1},
        {"the upper arrow held for three repeats", true, 3, 1.0f, 2.5f, 3},
        {"a click at the top limit", true, 0, 10.0f, 10.0f, 0},
        {"the lower arrow held past the bottom", false, 4, 1.0f, 0.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        // Set without notification and before the log is cleared, so that only the gesture is
        // counted.
        f->SetValue(c.from, FALSE);
        Log().clear();
        ui_driver::ClickSpinnerArrow(spin, c.up, c.repeats);
        EXPECT_EQ(f->GetFVal(), c.shown);
        EXPECT_FALSE(f->IsDragging());
        const auto n = notifications();
        // The two extra messages are the press and the release. They come even when the value is
        // already at the limit and nothing changes.
        ASSERT_EQ(n.size(), c.changes + 2);
        EXPECT_EQ(n.front().msg, CC_SPINNER_BUTTONDOWN);
        for (std::size_t i = 1; i + 1 < n.size(); ++i) {
            EXPECT_EQ(n[i].msg, CC_SPINNER_CHANGE);
            EXPECT_EQ(HIWORD(n[i].wParam), 1) << "between press and release, as in a drag";
        }
        EXPECT_EQ(n.back().msg, CC_SPINNER_BUTTONUP);
        EXPECT_EQ(HIWORD(n.back().wParam), 1) << "released";
    }
    ReleaseISpinner(f);
    // The same two windows are set up a second time, now as a whole-number spinner from -5 to 5
    // starting at 0.
    ISpinnerControl* i = SetupIntSpinner(dialog_, IDC_SPIN, IDC_EDIT, -5, 5, 0);
    ui_driver::ClickSpinnerArrow(spin, true, 2);
    EXPECT_EQ(i->GetIVal(), 2);
    // With a scale of 0.1 a plain step would be lost in whole numbers, so the step is raised to 1
    // and the value goes from 2 to 1.
    i->SetScale(0.1f);
    ui_driver::ClickSpinnerArrow(spin, false);
    EXPECT_EQ(i->GetIVal(), 1) << "an integer spinner steps by one at least";
    ReleaseISpinner(i);
}

TEST_F(CustomControls, ADragHoldsThePointerAndEscapeCancelsIt) {
    // The limits are wide enough that neither move below is cut short, so the values show the
    // distances measured.
    ISpinnerControl* s =
        SetupFloatSpinner(dialog_, IDC_SPIN, IDC_EDIT, -100.0f, 100.0f, 1.0f, 0.5f);
    const HWND spin = item(IDC_SPIN);
    POINT press{2, 3};
    // GetCursorPos answers in screen coordinates, so the press point is converted before the two
    // can be compared.
    ClientToScreen(spin, &press);
    Log().clear();
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 3));
    // From y = 3 to -17 is 20 pixels up, and 20 * 0.5 takes the value from 1 to 11. The cast to
    // WORD keeps the low 16 bits of the negative y, as MAKELPARAM packs them.
    SendMessageW(spin, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, static_cast<WORD>(-17)));
    EXPECT_EQ(s->GetFVal(), 11.0f);
    POINT pointer{0, 0};
    GetCursorPos(&pointer);
    EXPECT_EQ(pointer.x, press.x);
    EXPECT_EQ(pointer.y, press.y) << "back where the drag began, so it never meets the edge";
    // The same coordinates as before, yet the value rises by another 10, since the pointer was put
    // back at the press point after the first move. Measured from the previous position, this move
    // would add nothing.
    SendMessageW(spin, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, static_cast<WORD>(-17)));
    EXPECT_EQ(s->GetFVal(), 21.0f) << "each move measured from there";
    ui_driver::PressKey(spin, VK_ESCAPE);  // the spinner took the keyboard as it was pressed
    EXPECT_FALSE(s->IsDragging());
    EXPECT_EQ(s->GetFVal(), 1.0f);
    // The mouse button is physically still down after Escape, so its release arrives later. It
    // must neither change the value nor send a second button-up.
    SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(2, 3));
    EXPECT_EQ(s->GetFVal(), 1.0f) << "the release after a cancel changes nothing";
    const auto ups = Only(CC_SPINNER_BUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(HIWORD(ups[0].wParam), 0) << "cancelled";
    ReleaseISpinner(s);
}

TEST_F(CustomControls, TheWheelStepsTheSpinnerUnderThePointer) {
    ISpinnerControl* s =
        SetupFloatSpinner(dialog_, IDC_SPIN, IDC_EDIT, -100.0f, 100.0f, 1.0f, 0.5f);
    Log().clear();
    // Two notches of 0.5 take the value from 1 to 2. Each notch reports its own change, but the
    // whole turn has only one press and one release around it.
    ui_driver::TurnWheel(item(IDC_SPIN), 2);
    EXPECT_EQ(s->GetFVal(), 2.0f);
    std::vector<UINT> got;
    for (const Received& r : notifications()) got.push_back(r.msg);
    EXPECT_EQ(got, (std::vector<UINT>{CC_SPINNER_BUTTONDOWN, CC_SPINNER_CHANGE, CC_SPINNER_CHANGE,
                                      CC_SPINNER_BUTTONUP}));
    // Three notches down are 3 * 0.5, which takes 2.0 to 0.5.
    ui_driver::TurnWheel(item(IDC_EDIT), -3);
    EXPECT_EQ(s->GetFVal(), 0.5f) << "over the edit box, its spinner";
    s->Disable();
    ui_driver::TurnWheel(item(IDC_SPIN), 1);
    EXPECT_EQ(s->GetFVal(), 0.5f);
    ReleaseISpinner(s);
}

TEST_F(CustomControls, SetValueReportsOnlyWithNotifyAndOnlyAChange) {
    ISpinnerControl* s = SetupFloatSpinner(dialog_, IDC_SPIN, IDC_EDIT, 0.0f, 100.0f, 0.0f, 0.1f);
    Log().clear();
    // The second argument asks for notification. Of these three calls the first is silent, the
    // second reports, and the third sets the value already held and so reports nothing.
    s->SetValue(3.0f, FALSE);
    EXPECT_TRUE(notifications().empty());
    s->SetValue(4.0f, TRUE);
    s->SetValue(4.0f, TRUE);
    const auto n = notifications();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].msg, CC_SPINNER_CHANGE);
    // Marks the change as made by the program, so a handler can tell it from one made by a
    // gesture.
    EXPECT_EQ(HIWORD(n[0].wParam), 0);
    ReleaseISpinner(s);
}

TEST_F(CustomControls, EnterInTheEditBoxSetsTheSpinnerThenReportsEnter) {
    ISpinnerControl* s = SetupIntSpinner(dialog_, IDC_SPIN, IDC_EDIT, -900000, 900000, 0);
    Log().clear();
    // The change comes before the Enter message, so a handler of WM_CUSTEDIT_ENTER that reads the
    // spinner already finds 42.
    ui_driver::TypeAndEnter(item(IDC_EDIT), _M("42"));
    EXPECT_EQ(s->GetIVal(), 42);
    auto n = notifications();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].msg, CC_SPINNER_CHANGE);
    EXPECT_EQ(n[1].msg, WM_CUSTEDIT_ENTER);
    // The Enter message names the edit box, not the spinner it belongs to.
    EXPECT_EQ(LOWORD(n[1].wParam), IDC_EDIT);
    Log().clear();
    ui_driver::TypeAndEnter(item(IDC_EDIT), _M("abc"));
    EXPECT_EQ(s->GetIVal(), 42);
    EXPECT_EQ(WindowText(item(IDC_EDIT)), Text(_M("42"))) << "bad text gives way to the value";
    n = notifications();
    // Enter is reported even when the text was refused, but without a change, since the value
    // stayed at 42.
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].msg, WM_CUSTEDIT_ENTER);
    ui_driver::TypeAndEnter(item(IDC_EDIT), _M("-2000000"));
    EXPECT_EQ(s->GetIVal(), -900000);
    ReleaseISpinner(s);
}

TEST_F(CustomControls, DisabledSpinnerIgnoresDragsAndTakesItsEditBoxAlong) {
    ISpinnerControl* s = SetupFloatSpinner(dialog_, IDC_SPIN, IDC_EDIT, 1.0f, 100.0f, 3.0f, 0.1f);
    s->Disable();
    EXPECT_FALSE(s->IsEnabled());
    EXPECT_FALSE(IsWindowEnabled(item(IDC_EDIT)));
    // Aims at 10 in the same way as the drag after enabling, so the unchanged 3 is due to the
    // disabled state alone.
    ui_driver::DragSpinner(item(IDC_SPIN), 10.0f);
    EXPECT_EQ(s->GetFVal(), 3.0f);
    s->Enable(TRUE);
    ui_driver::DragSpinner(item(IDC_SPIN), 10.0f);
    // Going from 3 to 10 in steps of 0.1 is 70 steps, and a float holds 0.1 only approximately, so
    // the result is compared within a tolerance.
    EXPECT_NEAR(s->GetFVal(), 10.0f, 1e-4f);
    ReleaseISpinner(s);
}

TEST_F(CustomControls, InterfacesAreOnlyForTheirOwnClassAndOutliveNothing) {
    // Asking for the wrong kind of interface gives null rather than one that misbehaves later, so
    // callers can use these functions to test what a window is.
    EXPECT_EQ(GetISpinner(item(IDC_EDIT)), nullptr);
    EXPECT_EQ(GetICustButton(item(IDC_PUSH)), nullptr);
    EXPECT_EQ(GetIColorSwatch(item(IDC_SPIN)), nullptr);
    ISpinnerControl* s = GetISpinner(item(IDC_SPIN));
    ASSERT_NE(s, nullptr);
    // Destroys the control while its interface is still held. Setting a value must then do
    // nothing, reading gives 0, and the interface still has to be released.
    DestroyWindow(top_);
    s->SetValue(5.0f, TRUE);
    EXPECT_EQ(s->GetFVal(), 0.0f);
    ReleaseISpinner(s);
    // Leaves the fixture holding a live top window again in place of the destroyed one.
    top_ = MakeTopWindow();
}

// A COLORREF keeps red in its lowest byte, then green, then blue. Color(1, 0.5, 0) gives FF, 80
// and 00, written 0x0080FF; 0.5 * 255 is 127.5 and rounds up to 128. Components outside 0 to 1 are
// limited first, so 2 becomes FF and -1 becomes 00.
TEST(ColorWords, SwatchWordsAndHostColoursConvert) {
    struct Case {
        Color c;
        COLORREF word;
    } cases[] = {{Color(1.0f, 0.5f, 0.0f), 0x0080FFu},
                 {Color(0.0f, 0.0f, 1.0f), 0xFF0000u},
                 {Color(2.0f, -1.0f, 0.5f), 0x8000FFu}};
    for (const Case& k : cases) EXPECT_EQ(k.c.toRGB(), k.word);
    const Color back(static_cast<DWORD>(0x0080FFu));
    EXPECT_EQ(back.r, 1.0f);
    // Green comes back as 128/255, slightly over the 0.5 it started from, so a trip through the
    // word is not exact.
    EXPECT_EQ(back.g, 128.0f / 255.0f);
    EXPECT_EQ(back.b, 0.0f);
}

TEST_F(CustomControls, SwatchKeepsTwentyFourBitsAndItsPickerReportsGestures) {
    // The initial colour has its top byte set, which the swatch drops: 0xAB0080FF is read back as
    // 0x0080FF.
    IColorSwatch* sw = GetIColorSwatch(item(IDC_SWATCH), 0xAB0080FFu, _M("Color 1"));
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->GetColor(), 0x0080FFu);
    Log().clear();
    // A single pick sends no press or release, only one change whose high word of 1 marks it as
    // final.
    ui_driver::PickColor(item(IDC_SWATCH), RGB(10, 20, 30));
    EXPECT_EQ(sw->GetColor(), RGB(10, 20, 30));
    auto n = notifications();
    ASSERT_EQ(n.size(), 1u) << "a click is one final pick";
    EXPECT_EQ(n[0].msg, CC_COLOR_CHANGE);
    EXPECT_EQ(HIWORD(n[0].wParam), 1);
    EXPECT_EQ(LOWORD(n[0].wParam), IDC_SWATCH);

    Log().clear();
    ui_driver::DragColor(item(IDC_SWATCH), RGB(200, 100, 50));
    EXPECT_EQ(sw->GetColor(), RGB(200, 100, 50));
    n = notifications();
    // A press, one or more changes and a release make at least three messages; how many changes a
    // drag sends is left open.
    ASSERT_GE(n.size(), 3u);
    EXPECT_EQ(n.front().msg, CC_COLOR_BUTTONDOWN);
    EXPECT_EQ(n.back().msg, CC_COLOR_BUTTONUP);
    EXPECT_EQ(HIWORD(n.back().wParam), 1);
    for (std::size_t i = 1; i + 1 < n.size(); ++i) {
        EXPECT_EQ(n[i].msg, CC_COLOR_CHANGE);
        EXPECT_EQ(HIWORD(n[i].wParam), 0) << "not final during the drag";
    }

    Log().clear();
    // The last argument cancels the drag. The colour returns to the one held before it, and the
    // closing message has a high word of 0.
    ui_driver::DragColor(item(IDC_SWATCH), RGB(0, 0, 0), true);
    EXPECT_EQ(sw->GetColor(), RGB(200, 100, 50)) << "a cancelled drag puts the colour back";
    EXPECT_EQ(HIWORD(notifications().back().wParam), 0);

    sw->Activate(FALSE);
    Log().clear();
    ui_driver::PickColor(item(IDC_SWATCH), RGB(1, 2, 3));
    EXPECT_TRUE(notifications().empty()) << "an inactive swatch opens no picker";
    ReleaseIColorSwatch(sw);
}

TEST_F(CustomControls, ButtonTextImageEnableAndClick) {
    ICustButton* b = GetICustButton(item(IDC_BUTTON));
    ASSERT_NE(b, nullptr);
    b->SetText(_M("None"));
    MCHAR buf[16];
    b->GetText(buf, 16);
    EXPECT_EQ(Text(buf), Text(_M("None")));
    // The list stays empty, since the test checks only that the button hands back the handle and
    // the indexes it was given.
    HIMAGELIST list = ImageList_Create(14, 14, ILC_MASK, 2, 0);
    // An index of -1 means that no image has been set for that state.
    EXPECT_EQ(b->GetImageIndex(CBI_OUT_ENABLED), -1);
    // The four numbers after the list are the image indexes by button state; the last of them, 3,
    // is for the pressed and disabled state.
    b->SetImage(list, 0, 1, 2, 3, 14, 14);
    EXPECT_EQ(b->GetImageList(), list);
    EXPECT_EQ(b->GetImageIndex(CBI_IN_DISABLED), 3);
    Log().clear();
    ui_driver::Click(item(IDC_BUTTON));
    auto commands = Only(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), IDC_BUTTON);
    b->Disable();
    Log().clear();
    ui_driver::Click(item(IDC_BUTTON));
    EXPECT_TRUE(Only(WM_COMMAND).empty());
    ReleaseICustButton(b);
    // The test created the list and destroys it itself, after giving the button's interface back.
    ImageList_Destroy(list);
}

// Answers tooltips for IDC_BUTTON only, with a text or a string resource.
INT_PTR CALLBACK TooltipProc(HWND, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        if (info->hdr.code == TTN_GETDISPINFOW && info->hdr.idFrom == IDC_BUTTON) {
            // Static because the tooltip reads the text through this pointer after the procedure
            // has returned.
            static MCHAR text[] = _M("Reload Bitmap");
            info->lpszText = text;
        }
        if (info->hdr.code == TTN_GETDISPINFOW && info->hdr.idFrom == IDC_BUTTON2) {
            // With a module handle and a resource id in place of a pointer, the tooltip loads the
            // string from that module itself.
            info->hinst = Module();
            info->lpszText = MAKEINTRESOURCEW(IDS_TIP);
        }
        return TRUE;
    }
    // True for WM_INITDIALOG lets the system set the default focus; false for the rest leaves them
    // to default handling.
    return msg == WM_INITDIALOG;
}

// Needs a dialog procedure of its own, so it makes the dialog without the fixture and must destroy
// the top window itself, which takes the dialog along.
TEST(Tooltips, ButtonAsksItsParentForTheText) {
    HWND top = nullptr;
    HWND dialog = MakeDialog(IDD_ALL_CONTROLS, &top, TooltipProc);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ui_driver::Tooltip(GetDlgItem(dialog, IDC_BUTTON)).str(), Text(_M("Reload Bitmap")));
    EXPECT_EQ(ui_driver::Tooltip(GetDlgItem(dialog, IDC_BUTTON2)).str(),
              Text(_M("Tip from a string")));
    DestroyWindow(top);
}

}  // namespace

// The host's edit box as a person edits a value: caret and selection by mouse and keys,
// the clipboard keys, Escape, and when the text is applied to its spinner.
#include <gtest/gtest.h>

#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>

#include <cstring>
#include <functional>

#include "fixture_ids.h"
#include "ui_fixture.h"

using namespace uitest;
using ui_driver::kCtrl;
using ui_driver::kShift;

namespace {

// Edits the text of a spinner's edit box with simulated keys and clicks, and checks the text, the
// selection and the moment the spinner takes the value. Typing changes only the text. Enter, Tab
// or a loss of focus applies it and sends the messages, while Escape brings the old value back.
// SetUp chooses the keyboard desktop before the dialog is made and starts each test at 25.000,
// with limits of -100 and 100.
class EditBox : public AllControlsTest {
public:
    using AllControlsTest::item;

protected:
    void SetUp() override {
        UseKeyboardDesktop();
        AllControlsTest::SetUp();
        spinner_ = SetupFloatSpinner(dialog_, IDC_SPIN, IDC_EDIT, -100.0f, 100.0f, 25.0f, 0.1f);
        ASSERT_NE(spinner_, nullptr);
        Log().clear();
    }
    void TearDown() override {
        // Released while the dialog still exists, before the base class takes it down.
        ReleaseISpinner(spinner_);
        AllControlsTest::TearDown();
    }

public:
    // These helpers are public because the lambdas in the case tables reach them through an
    // EditBox reference, which C++ does not allow a derived test class for protected members.
    HWND edit() const { return item(IDC_EDIT); }
    HWND top() const { return top_; }
    // Keys and typing with the keyboard in the box.
    void press(UINT key, int modifiers = 0) const { ui_driver::PressKey(edit(), key, modifiers); }
    void type(const MCHAR* text) const { ui_driver::TypeText(edit(), text); }
    // The box's client width: a click there puts the caret after the last character.
    int right() const {
        RECT r{};
        GetClientRect(edit(), &r);
        // The right edge of a client rectangle lies just outside it, so one less is the last pixel
        // that can be clicked.
        return r.right - 1;
    }
    // Two equal numbers mean a caret with nothing selected.
    std::pair<DWORD, DWORD> selection() const {
        DWORD from = 0, to = 0;
        SendMessageW(edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                     reinterpret_cast<LPARAM>(&to));
        return {from, to};
    }
    std::vector<UINT> notifications() const {
        std::vector<UINT> out;
        for (const Received& r : Log())
            if (r.msg == CC_SPINNER_CHANGE || r.msg == WM_CUSTEDIT_ENTER) out.push_back(r.msg);
        return out;
    }

protected:
    ISpinnerControl* spinner_ = nullptr;
};

void SetClipboard(const MCHAR* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Counts the terminating zero, which CF_UNICODETEXT needs to mark the end of the text.
    const std::size_t bytes = (std::char_traits<MCHAR>::length(text) + 1) * sizeof(MCHAR);
    // The clipboard takes only movable memory, which has to be locked before it can be written.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    // After a successful call the memory belongs to the system, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

TEST_F(EditBox, KeysAndClicksPlaceTheCaretAndTypingReplacesTheSelection) {
    struct Case {
        const char* gestures;
        std::function<void(EditBox&)> act;
        const MCHAR* shown;
    };
    // Each case starts with 25.000 and the caret at the end, makes its gestures, and then a 1 is
    // typed. Left twice puts the caret after "25.0", Delete removes one zero, and the 1 goes in
    // there, giving 25.010. Where the whole text is selected, the 1 is all that remains.
    const Case cases[] = {
        {"click at the left end, type", [](EditBox& t) { ui_driver::ClickAt(t.edit(), 1, 3); },
         _M("125.000")},
        {"End, Shift+Left three times, type",
         [](EditBox& t) {
             t.press(VK_END);
             for (int i = 0; i < 3; ++i) t.press(VK_LEFT, kShift);
         },
         _M("25.1")},
        {"Home, Shift+End, type", [](EditBox& t) { t.press(VK_HOME), t.press(VK_END, kShift); },
         _M("1")},
        {"Ctrl+A, type", [](EditBox& t) { t.press('A', kCtrl); }, _M("1")},
        {"double-click, type", [](EditBox& t) { ui_driver::DoubleClick(t.edit()); }, _M("1")},
        {"Left twice, Delete, type",
         [](EditBox& t) { t.press(VK_LEFT), t.press(VK_LEFT), t.press(VK_DELETE); }, _M("25.010")},
        {"Ctrl+A, Right gives up the selection at its end, type",
         [](EditBox& t) { t.press('A', kCtrl), t.press(VK_RIGHT); }, _M("25.0001")},
        {"Ctrl+A, Left gives it up at its start, type",
         [](EditBox& t) { t.press('A', kCtrl), t.press(VK_LEFT); }, _M("125.000")},
        {"Shift+click extends from the caret, type",
         [](EditBox& t) {
             t.press(VK_HOME);
             ui_driver::ClickAt(t.edit(), t.right(), 3, kShift);
         },
         _M("1")},
        {"Ctrl+A, Delete, type", [](EditBox& t) { t.press('A', kCtrl), t.press(VK_DELETE); },
         _M("1")},
        {"Home, Backspace does nothing, type",
         [](EditBox& t) { t.press(VK_HOME), t.press(VK_BACK); }, _M("125.000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gestures);
        // The spinner still holds 25, since the last case applied nothing, but the call must
        // rewrite the box all the same to clear the text typed there.
        spinner_->SetValue(25.0f, FALSE);
        ui_driver::ClickAt(edit(), right(), 3);  // the caret at the end
        ASSERT_EQ(GetFocus(), edit());
        // The text 25.000 has six characters, so the caret after the last one is at 6.
        EXPECT_EQ(selection(), std::make_pair(DWORD{6}, DWORD{6}));
        c.act(*this);
        type(_M("1"));
        EXPECT_EQ(WindowText(edit()), Text(c.shown));
        EXPECT_EQ(spinner_->GetFVal(), 25.0f) << "nothing applied before Enter";
    }
    EXPECT_TRUE(notifications().empty());
}

TEST_F(EditBox, EscapePutsBackTheLastAppliedValue) {
    ui_driver::TypeAndEnter(edit(), _M("12.5"));
    Log().clear();
    // The text is replaced as a whole, as the check for 99 shows, so it was left selected after
    // Enter.
    type(_M("99"));
    EXPECT_EQ(WindowText(edit()), Text(_M("99")));
    press(VK_ESCAPE);
    EXPECT_EQ(WindowText(edit()), Text(_M("12.500")));
    EXPECT_EQ(spinner_->GetFVal(), 12.5f);
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{6})) << "selected, to type over";
    // The text already matches the value, so Enter reports itself but no change.
    press(VK_RETURN);
    EXPECT_EQ(spinner_->GetFVal(), 12.5f);
    EXPECT_EQ(notifications(), std::vector<UINT>{WM_CUSTEDIT_ENTER}) << "Escape applies nothing";
}

TEST_F(EditBox, ClipboardKeysCopyCutAndPasteOneLine) {
    ui_driver::DoubleClick(edit());
    press('C', kCtrl);
    // End gives up the selection, so the paste adds to the text instead of replacing it.
    press(VK_END);
    press('V', kCtrl);
    EXPECT_EQ(WindowText(edit()), Text(_M("25.00025.000")));
    press('A', kCtrl);
    press('X', kCtrl);
    EXPECT_EQ(WindowText(edit()), Text(_M("")));
    press('V', kCtrl);
    EXPECT_EQ(WindowText(edit()), Text(_M("25.00025.000")));
    // A paste stops at the first line break, so only -3.5 arrives and can be applied as a number.
    SetClipboard(_M("-3.5\r\nsecond line"));
    press('A', kCtrl);
    press('V', kCtrl);
    EXPECT_EQ(WindowText(edit()), Text(_M("-3.5")));
    press(VK_RETURN);
    EXPECT_EQ(spinner_->GetFVal(), -3.5f);
}

TEST_F(EditBox, EnterTabAndFocusLossApplyAPendingEditOnce) {
    struct Case {
        const char* gesture;
        std::function<void(EditBox&)> leave;
        bool applies;
    };
    const Case cases[] = {
        {"Enter", [](EditBox& t) { t.press(VK_RETURN); }, true},
        {"Tab", [](EditBox& t) { t.press(VK_TAB); }, true},
        {"a click on a check box", [](EditBox& t) { ui_driver::Click(t.item(IDC_CHECK)); }, true},
        {"the focus moved by the program", [](EditBox& t) { SetFocus(t.top()); }, true},
    };
    float typed = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        ui_driver::DoubleClick(edit());
        // Makes a one-digit string from the number, 1 to 4 over the four cases. Each digit differs
        // from the value before it, so applying it is sure to report a change.
        const MCHAR digits[] = {static_cast<MCHAR>('0' + static_cast<int>(typed)), 0};
        type(digits);
        Log().clear();
        c.leave(*this);
        EXPECT_EQ(spinner_->GetFVal(), typed);
        EXPECT_EQ(WindowText(edit()), Text(digits) + _M(".000"));
        // Leaving the box sends the same pair of messages as Enter, and each only once.
        EXPECT_EQ(notifications(), (std::vector<UINT>{CC_SPINNER_CHANGE, WM_CUSTEDIT_ENTER}));
        typed += 1.0f;
    }
    // Leaving a box nobody typed in applies nothing.
    ui_driver::ClickAt(edit(), 1, 3);
    Log().clear();
    ui_driver::Click(item(IDC_CHECK));
    EXPECT_TRUE(notifications().empty());
}

TEST_F(EditBox, AValueWiderThanTheBoxIsShownWhole) {
    // These texts have eight, seven and seven characters, more than the six of 25.000.
    for (float v : {-100.0f, -99.999f, 100.0f}) {
        spinner_->SetValue(v, FALSE);
        const auto length = static_cast<DWORD>(GetWindowTextLengthW(edit()));
        // If the text ran past the edge of the box, this click would land on an earlier character
        // and the caret would fall short of the length.
        ui_driver::ClickAt(edit(), right() - 2, 3);
        EXPECT_EQ(selection(), std::make_pair(length, length))
            << v << ": a click at the box's right end is after the last character";
    }
}

TEST_F(EditBox, RefusedTextGivesWayToTheValueAtOnce) {
    // A number followed by other characters is refused as a whole, so 12.5x does not set 12.5.
    // Empty text is refused too and does not count as 0.
    for (const MCHAR* typed : {_M("nan"), _M("inf"), _M("-nan"), _M("12.5x"), _M("")}) {
        SCOPED_TRACE(Text(typed).size());
        ui_driver::TypeAndEnter(edit(), typed);
        EXPECT_EQ(WindowText(edit()), Text(_M("25.000")));
        EXPECT_EQ(spinner_->GetFVal(), 25.0f);
    }
    // The exponent form is read as a number, so this is limited to 100 rather than refused.
    ui_driver::TypeAndEnter(edit(), _M("1e9"));
    EXPECT_EQ(WindowText(edit()), Text(_M("100.000"))) << "a number past the limit stops there";
}

}  // namespace

// The swatch's colour picker with the mouse and its spinners: the colours of its field and
// hue bar, live changes, Cancel, Escape and the close box, one picker per swatch.
#include <gtest/gtest.h>

#include <hostapp/ui/color_picker.h>
#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>

#include "fixture_ids.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// Works the colour picker by sending it mouse and keyboard input, then checks both the swatch's
// colour and the notifications its parent window logged. The fixture puts a swatch holding RGB(10,
// 20, 30) on the dialog, and the helpers open its picker, find its edit boxes and boil the log
// down to the colour messages. Tests clear the log just before the gesture they measure, because
// it gathers everything since the last clear.
class ColorPicker : public AllControlsTest {
protected:
    void SetUp() override {
        AllControlsTest::SetUp();
        swatch_ = GetIColorSwatch(item(IDC_SWATCH), RGB(10, 20, 30), _M("Color 1"));
        ASSERT_NE(swatch_, nullptr);
    }
    // The swatch is released while the control window behind it still exists; the base class takes
    // the windows down afterwards.
    void TearDown() override {
        ReleaseIColorSwatch(swatch_);
        AllControlsTest::TearDown();
    }
    // Clicks the swatch, then returns the first of this thread's top-level windows with the
    // picker's class, or null if there is none. With a picker already open, the click goes to the
    // same swatch and the search finds the existing window.
    HWND open() {
        ui_driver::ClickAt(item(IDC_SWATCH), 2, 2);
        // This program's picker, not a parallel test program's.
        HWND found = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM p) -> BOOL {
                if (ClassName(w) != Text(kColorPickerClassName)) return TRUE;
                *reinterpret_cast<HWND*>(p) = w;
                // Returning FALSE ends the enumeration at the first match.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    // The picker's edit boxes, top to bottom: red, green, blue, hue, saturation, value.
    static std::vector<HWND> fields(HWND picker) {
        std::vector<HWND> out;
        for (HWND c = GetWindow(picker, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (ClassName(c) == Text(_M("CustEdit"))) out.push_back(c);
        return out;
    }
    static void clickIn(HWND picker, LONG x, LONG y) { ui_driver::ClickAt(picker, x, y); }
    // Keeps the order of the colour messages and writes a change whose high word of wParam is set
    // as 0. A result of {0} therefore means exactly one final change and nothing else, while live
    // changes during a drag stay CC_COLOR_CHANGE.
    std::vector<UINT> colourMessages() const {
        std::vector<UINT> out;
        for (const Received& r : Log())
            if (r.msg == CC_COLOR_CHANGE || r.msg == CC_COLOR_BUTTONDOWN ||
                r.msg == CC_COLOR_BUTTONUP)
                out.push_back(r.msg == CC_COLOR_CHANGE && HIWORD(r.wParam) ? 0 : r.msg);
        return out;
    }
    IColorSwatch* swatch_ = nullptr;
};

TEST_F(ColorPicker, TheFieldAndTheHueBarPickTheColoursTheyShow) {
    const HWND picker = open();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(WindowText(picker), Text(_M("Color 1")));
    RECT s{}, p{};
    GetWindowRect(item(IDC_SWATCH), &s);
    GetWindowRect(picker, &p);
    EXPECT_TRUE(p.left >= s.right || p.right <= s.left) << "beside the swatch";
    const LONG left = kPickerField.left, top = kPickerField.top;
    clickIn(picker, kPickerHueBar.left + 4, kPickerHueBar.top);  // hue 0
    // Saturation grows from 0 to 255 to the right and value falls from 255 to 0 downwards. At the
    // centre saturation is 128 and value 127, so red is 127 and the other two are 127 * (255 -
    // 128) / 255, about 63.
    const struct {
        const char* where;
        LONG x, y;
        COLORREF shown;
    } points[] = {{"top right", left + 255, top, RGB(255, 0, 0)},
                  {"top left", left, top, RGB(255, 255, 255)},
                  {"centre", left + 128, top + 128, RGB(127, 63, 63)},
                  {"bottom", left + 200, top + 255, RGB(0, 0, 0)}};
    for (const auto& c : points) {
        Log().clear();
        clickIn(picker, c.x, c.y);
        EXPECT_EQ(swatch_->GetColor(), c.shown) << c.where;
        EXPECT_EQ(colourMessages(), std::vector<UINT>{0}) << c.where << ": one final change";
    }
    // The last point left the value at 0, where every hue is black, so full saturation and value
    // are restored first. A click 170 steps down the bar then gives 170 / 255 * 360 = 240 degrees,
    // pure blue.
    clickIn(picker, left + 255, top);
    clickIn(picker, kPickerHueBar.left + 4, kPickerHueBar.top + 170);  // 240 degrees
    EXPECT_EQ(swatch_->GetColor(), RGB(0, 0, 255)) << "the bar keeps saturation and value";

    // A drag changes the swatch live, then ends as one release.
    Log().clear();
    // The press lands on the colour already set, so no change is logged until the first move. That
    // move sets value 127, and the second, 300 down, is held at the bottom edge, giving value 0.
    SendMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(left + 255, top));
    SendMessageW(picker, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(left + 255, top + 128));
    EXPECT_EQ(swatch_->GetColor(), RGB(0, 0, 127)) << "before the release";
    SendMessageW(picker, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(left + 255, top + 300));
    SendMessageW(picker, WM_LBUTTONUP, 0, MAKELPARAM(left + 255, top + 300));
    EXPECT_EQ(swatch_->GetColor(), RGB(0, 0, 0)) << "held within the field";
    EXPECT_EQ(colourMessages(), (std::vector<UINT>{CC_COLOR_BUTTONDOWN, CC_COLOR_CHANGE,
                                                   CC_COLOR_CHANGE, CC_COLOR_BUTTONUP}));
}

TEST_F(ColorPicker, ItsSpinnersSetEveryChannelAndFollowTheColour) {
    const HWND picker = open();
    const std::vector<HWND> f = fields(picker);
    ASSERT_EQ(f.size(), 6u);
    // The cases build on one another, so their order matters. RGB(12, 34, 255) has a hue of about
    // 234.6 degrees, which must survive the white and grey steps. Full saturation at value 128
    // then gives green 128 * 0.0905, about 12; the rounded hue of 235 would give 11.
    const struct {
        int field;
        const MCHAR* typed;
        COLORREF shown;
    } cases[] = {{0, _M("12"), RGB(12, 20, 30)},     {1, _M("34"), RGB(12, 34, 30)},
                 {2, _M("255"), RGB(12, 34, 255)},   {4, _M("0"), RGB(255, 255, 255)},
                 {5, _M("128"), RGB(128, 128, 128)}, {4, _M("255"), RGB(0, 12, 128)}};
    for (const auto& c : cases) {
        Log().clear();
        ui_driver::TypeAndEnter(f[static_cast<std::size_t>(c.field)], c.typed);
        EXPECT_EQ(swatch_->GetColor(), c.shown) << c.field;
        EXPECT_EQ(colourMessages(), std::vector<UINT>{0}) << c.field << ": one final change";
    }
    EXPECT_EQ(WindowText(f[3]), Text(_M("235"))) << "the hue kept through the greys";
    EXPECT_EQ(WindowText(f[0]), Text(_M("0")));
    Log().clear();
    // The spinner is the sibling right after its edit box. One click on its arrow raises red from
    // 0 to 1 and is reported as a press, a live change and a release, unlike a typed value.
    ui_driver::ClickSpinnerArrow(GetWindow(f[0], GW_HWNDNEXT), true);
    EXPECT_EQ(swatch_->GetColor(), RGB(1, 12, 128));
    EXPECT_EQ(colourMessages(),
              (std::vector<UINT>{CC_COLOR_BUTTONDOWN, CC_COLOR_CHANGE, CC_COLOR_BUTTONUP}));
}

TEST_F(ColorPicker, CancelEscapeAndTheCloseBoxPutBackTheColourItOpenedWith) {
    const struct {
        const char* gesture;
        void (*close)(HWND picker);
        COLORREF kept;
    } cases[] = {
        {"Cancel", [](HWND p) { ui_driver::Click(GetDlgItem(p, IDCANCEL)); }, RGB(10, 20, 30)},
        {"Escape", [](HWND p) { ui_driver::PressKey(p, VK_ESCAPE); }, RGB(10, 20, 30)},
        {"the close box", [](HWND p) { ui_driver::PressCloseBox(p); }, RGB(10, 20, 30)},
        {"OK", [](HWND p) { ui_driver::Click(GetDlgItem(p, IDOK)); }, RGB(255, 0, 0)},
    };
    for (const auto& c : cases) {
        // Each round starts from the same colour, since the OK case leaves red behind.
        swatch_->SetColor(RGB(10, 20, 30), FALSE);
        const HWND picker = open();
        ASSERT_NE(picker, nullptr) << c.gesture;
        clickIn(picker, kPickerHueBar.left + 4, kPickerHueBar.top);
        clickIn(picker, kPickerField.left + 255, kPickerField.top);
        ASSERT_EQ(swatch_->GetColor(), RGB(255, 0, 0));
        Log().clear();
        c.close(picker);
        EXPECT_FALSE(IsWindow(picker)) << c.gesture;
        EXPECT_EQ(swatch_->GetColor(), c.kept) << c.gesture;
        // The swatch already shows red while the picker is open, so OK has nothing to report, but
        // the other three must announce the colour they restore.
        EXPECT_EQ(colourMessages().size(), c.kept == RGB(255, 0, 0) ? 0u : 1u)
            << c.gesture << ": put back as one final change";
    }
}

TEST_F(ColorPicker, ASecondClickOnTheSwatchBringsItsPickerForward) {
    const HWND picker = open();
    ASSERT_NE(picker, nullptr);
    const HWND other = MakeTopWindow(500, 0, 100, 100);
    // Whether a is in front of b: b comes after it, from the front down.
    const auto above = [](HWND a, HWND b) {
        for (HWND w = GetWindow(a, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
            if (w == b) return true;
        return false;
    };
    // Confirms that the other window really covers the picker in the stacking order; otherwise the
    // check after the second click would prove nothing.
    ASSERT_TRUE(above(other, picker));
    EXPECT_EQ(open(), picker) << "the same picker";
    EXPECT_TRUE(above(picker, other)) << "in front";
    DestroyWindow(other);
}

}  // namespace

// A dialog made from a template has the template's controls, IDs, classes, texts, styles
// and positions, and its initialisation runs inside the creating call.
#include <gtest/gtest.h>

#include <sdk/custcont.h>

#include "fixture_ids.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// What one control must look like. The RECT is not used in the usual way: right and bottom hold
// width and height in dialog units.
struct Expected {
    int id;
    const MCHAR* className;
    const MCHAR* text;
    DWORD kindStyle;  // the bits that must be there
    RECT dlu;         // x, y, width, height
    bool checkHeight;
};

// The controls of IDD_ALL_CONTROLS, in template order.
const Expected kAllControls[] = {
    {IDC_LABEL, _M("Static"), _M("Label:"), SS_RIGHT, {13, 6, 47, 8}, true},
    {IDC_PUSH, _M("Button"), _M("Swap"), BS_PUSHBUTTON | WS_TABSTOP, {5, 69, 31, 11}, true},
    {IDC_DEFAULT,
     _M("Button"),
     _M("Close"),
     BS_DEFPUSHBUTTON | WS_TABSTOP,
     {171, 28, 40, 12},
     true},
    {IDC_CHECK, _M("Button"), _M("Lock"), BS_AUTOCHECKBOX | WS_TABSTOP, {26, 95, 172, 10}, true},
    {IDC_THREE, _M("Button"), _M("2-Sided"), BS_AUTO3STATE | WS_TABSTOP, {8, 49, 42, 8}, true},
    {IDC_RADIO_A1,
     _M("Button"),
     _M("A1"),
     BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
     {67, 6, 42, 10},
     true},
    {IDC_RADIO_A2, _M("Button"), _M("A2"), BS_AUTORADIOBUTTON, {116, 6, 39, 10}, true},
    {IDC_RADIO_B1,
     _M("Button"),
     _M("B1"),
     BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
     {67, 18, 42, 10},
     true},
    {IDC_RADIO_B2, _M("Button"), _M("B2"), BS_AUTORADIOBUTTON, {116, 18, 39, 10}, true},
    // A closed drop-down list is as tall as its font needs, not as the template's drop height;
    // its scroll bar goes to the dropped list.
    {IDC_LIST, _M("ComboBox"), _M(""), CBS_DROPDOWNLIST | WS_TABSTOP, {122, 72, 68, 45}, false},
    {IDC_EDIT, _M("CustEdit"), _M(""), WS_TABSTOP, {99, 36, 29, 10}, true},
    {IDC_SPIN, _M("SpinnerControl"), _M(""), 0, {129, 36, 7, 10}, true},
    {IDC_BUTTON, _M("CustButton"), _M("map"), WS_TABSTOP, {123, 60, 88, 12}, true},
    {IDC_SWATCH, _M("ColorSwatch"), _M(""), 0, {75, 59, 40, 14}, true},
    {IDC_BUTTON2, _M("CustButton"), _M("map2"), WS_TABSTOP, {123, 84, 88, 12}, true},
};

// Walks the dialog's children and the table side by side, so order and number are checked along
// with each control. A missing child stops the walk at once, since the calls after it need a
// window.
void ExpectControls(HWND dialog, const Expected* begin, const Expected* end) {
    // The dialog manager puts each new control behind the ones before it, so walking from the
    // first child by GW_HWNDNEXT gives template order.
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const Expected* e = begin; e != end; ++e, child = GetWindow(child, GW_HWNDNEXT)) {
        SCOPED_TRACE(e->id);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(GetDlgCtrlID(child), e->id);
        EXPECT_EQ(GetDlgItem(dialog, e->id), child);
        EXPECT_EQ(ClassName(child), Text(e->className));
        EXPECT_EQ(WindowText(child), Text(e->text));
        const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        // Looks for the listed bits and ignores others, because creation may add styles of its
        // own.
        EXPECT_EQ(style & e->kindStyle, e->kindStyle);
        EXPECT_TRUE(style & WS_CHILD);
        EXPECT_TRUE(style & WS_VISIBLE);
        // A button's type is a number in the low bits, not a set of flags. BS_AUTOCHECKBOX is 3
        // and contains the 1 of BS_DEFPUSHBUTTON, so the bit test above would take a check box for
        // a default button; the whole field has to match.
        if (ClassName(child) == Text(_M("Button"))) {
            EXPECT_EQ(style & BS_TYPEMASK, e->kindStyle & BS_TYPEMASK);
        }

        // Position and size are converted each on its own, as the dialog manager does.
        RECT want = e->dlu;
        ASSERT_TRUE(MapDialogRect(dialog, &want));
        RECT got;
        GetWindowRect(child, &got);
        // Turns the screen rectangle into the dialog's client coordinates, in which the template's
        // positions are given. The 2 says that the RECT is passed as two points.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right - got.left, want.right);
        if (e->checkHeight) {
            EXPECT_EQ(got.bottom - got.top, want.bottom);
        }
    }
    // After the last table entry the walk must have run out of children.
    EXPECT_EQ(child, nullptr) << "more controls than the template";
}

// Holds a top window as parent and the dialog a test makes. Tests store the dialog in dialog_ so
// that it is cleaned up even when a check fails halfway.
class DialogTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is shared by the tests, and some of them count WM_INITDIALOG, so messages of
        // earlier dialogs must go.
        Log().clear();
        top_ = MakeTopWindow();
    }
    void TearDown() override {
        // Destroyed on its own and first, because a popup made without an owner would not go with
        // top_. The check covers tests that leave dialog_ null.
        if (IsWindow(dialog_)) DestroyWindow(dialog_);
        DestroyWindow(top_);
    }
    HWND top_ = nullptr;
    HWND dialog_ = nullptr;
};

TEST_F(DialogTemplate, ResourceDialogHasTheTemplatesControls) {
    dialog_ =
        CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_ALL_CONTROLS), top_, RecordingProc, 77);
    ASSERT_NE(dialog_, nullptr);
    ExpectControls(dialog_, std::begin(kAllControls), std::end(kAllControls));
    RECT client;
    GetClientRect(dialog_, &client);
    // Starts at zero, so after conversion right and bottom are the client width and height in
    // pixels.
    RECT want{0, 0, 217, 120};
    MapDialogRect(dialog_, &want);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
    EXPECT_FALSE(IsWindowVisible(dialog_)) << "the template has no WS_VISIBLE";
}

// No messages are pumped between creation and the check, so the one WM_INITDIALOG must have been
// sent during the call, with the creation parameter 77 in lParam.
TEST_F(DialogTemplate, InitialisationRunsInsideCreationWithItsParameter) {
    dialog_ =
        CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_ALL_CONTROLS), top_, RecordingProc, 77);
    ASSERT_NE(dialog_, nullptr);
    const auto inits = Only(WM_INITDIALOG);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].hwnd, dialog_);
    EXPECT_EQ(inits[0].lParam, 77);
}

TEST_F(DialogTemplate, InitialisationSeesEveryControlAndCanStoreUserData) {
    struct Probe {
        // The creation parameter is the address of the caller's counter. It is used to count the
        // controls that already exist during initialisation and is stored as user data, which the
        // test reads back after creation.
        static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
            if (msg == WM_INITDIALOG) {
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
                auto* seen = reinterpret_cast<int*>(lParam);
                for (const Expected& e : kAllControls)
                    if (GetDlgItem(hwnd, e.id)) ++*seen;
                return TRUE;
            }
            return FALSE;
        }
    };
    int seen = 0;
    dialog_ = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_ALL_CONTROLS), top_, Probe::Proc,
                                 reinterpret_cast<LPARAM>(&seen));
    ASSERT_NE(dialog_, nullptr);
    // All fifteen controls of the table must have been there before WM_INITDIALOG was sent.
    EXPECT_EQ(seen, static_cast<int>(std::size(kAllControls)));
    EXPECT_EQ(GetWindowLongPtrW(dialog_, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&seen));
}

TEST_F(DialogTemplate, PlainPopupDialogKeepsCaptionAndMultiLineText) {
    // Made without a parent, unlike the other dialogs here.
    dialog_ = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_PLAIN), nullptr, RecordingProc, 0);
    ASSERT_NE(dialog_, nullptr);
    EXPECT_EQ(WindowText(dialog_), Text(_M("Plain")));
    const auto style = static_cast<DWORD>(GetWindowLongW(dialog_, GWL_STYLE));
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_EQ(WindowText(GetDlgItem(dialog_, IDC_LABEL)), Text(_M("two\nlines")));
    EXPECT_EQ(ClassName(GetDlgItem(dialog_, IDC_BUTTON)), Text(_M("CustButton")));
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog_, IDCANCEL), GWL_STYLE) & BS_TYPEMASK,
              BS_DEFPUSHBUTTON);
}

// The same controls from templates built in memory, plain and extended.
class MemoryTemplate : public DialogTemplate, public ::testing::WithParamInterface<bool> {};

// Builds the table's controls into a template in memory, and ExpectControls then applies the same
// checks as to the resource dialog. The parameter chooses between the plain and the extended
// format.
TEST_P(MemoryTemplate, BuildsTheSameControls) {
    TemplateBuilder t(GetParam(), WS_CHILD, 0, 0, 217, 120, _M(""), _M("MS Sans Serif"), 8);
    for (const Expected& e : kAllControls) {
        const Text cls(e.className);
        // Templates name the built-in window classes by atom. For the custom classes the atom is
        // 0, and the class name passed beside it is used instead.
        const WORD atom = cls == _M("Button")     ? 0x80
                          : cls == _M("Static")   ? 0x82
                          : cls == _M("ComboBox") ? 0x85
                                                  : 0;
        t.Add(static_cast<DWORD>(e.id), atom, e.className, e.text, e.kindStyle,
              static_cast<short>(e.dlu.left), static_cast<short>(e.dlu.top),
              static_cast<short>(e.dlu.right), static_cast<short>(e.dlu.bottom));
    }
    dialog_ = CreateDialogIndirectParamW(Module(), t.Get(), top_, RecordingProc, 5);
    ASSERT_NE(dialog_, nullptr);
    ExpectControls(dialog_, std::begin(kAllControls), std::end(kAllControls));
    ASSERT_EQ(Only(WM_INITDIALOG).size(), 1u);
    EXPECT_EQ(Only(WM_INITDIALOG)[0].lParam, 5);
}

INSTANTIATE_TEST_SUITE_P(PlainAndExtended, MemoryTemplate, ::testing::Values(false, true));

// Both failures must give null and no half-built dialog: a resource ID that does not exist, and a
// template in which a single control has an unregistered class.
TEST_F(DialogTemplate, MissingTemplateOrUnknownClassFailsCreation) {
    EXPECT_EQ(CreateDialogParamW(Module(), MAKEINTRESOURCEW(999), top_, RecordingProc, 0), nullptr);
    TemplateBuilder t(true, WS_CHILD, 0, 0, 50, 50, _M(""), _M("MS Sans Serif"), 8);
    t.Add(1, 0, _M("NoSuchClassAnywhere"), _M(""), 0, 0, 0, 10, 10);
    EXPECT_EQ(CreateDialogIndirectParamW(Module(), t.Get(), top_, RecordingProc, 0), nullptr);
}

}  // namespace

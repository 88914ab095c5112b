// The material editor's and the Utilities panel's rollups, time and button messages.
#include <gtest/gtest.h>

#include <hostapp/ui/material_editor.h>
#include <hostapp/ui/ui_driver.h>
#include <hostapp/ui/utilities_panel.h>
#include <sdk/custcont.h>

#include "fixture_ids.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// A panel procedure that posts the map-button message as the plug-ins' panels do.
struct PagePoster {
    // The dialog's creation parameter arrives as lParam of WM_INITDIALOG and is kept in the
    // window's user data, where later messages find the editor. Until then the user data is zero,
    // so messages that come earlier fall through to FALSE.
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_INITDIALOG) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
            return TRUE;
        }
        auto* editor = reinterpret_cast<MaterialEditor*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (editor && msg == WM_COMMAND && LOWORD(wParam) == IDC_BUTTON) {
            // Posted, not sent, so the message reaches the editor only once its queue is pumped.
            // The test reads ButtonMessages() straight after the click and so relies on the click
            // to have delivered it.
            PostMessageW(editor->Window(), WM_TEXMAP_BUTTON, 1, 1234);
        }
        if (editor && msg == WM_LBUTTONDOWN) editor->RollupMouseMessage(hwnd, msg, wParam, lParam);
        return FALSE;
    }
};

// Both pages get the editor's address as their creation parameter, so PagePoster::Proc can answer
// to it. The steps build on each other: the click and the mouse message need the first page, which
// is then deleted, and the refused page is judged against the one left.
TEST(MaterialEditorPages, PagesStackInOrderAndTheEditorReceivesPostedButtonMessages) {
    MaterialEditor editor;
    HWND first =
        editor.AddRollupPage(Module(), MAKEINTRESOURCEW(IDD_ALL_CONTROLS), PagePoster::Proc,
                             _M("Noise Parameters"), reinterpret_cast<LPARAM>(&editor), 0, 4000);
    ASSERT_NE(first, nullptr);
    HWND second =
        editor.AddRollupPage(Module(), MAKEINTRESOURCEW(IDD_ALL_CONTROLS), PagePoster::Proc,
                             _M("About"), reinterpret_cast<LPARAM>(&editor));
    ASSERT_EQ(editor.RollupCount(), 2);
    EXPECT_EQ(editor.RollupDialog(0), first);
    EXPECT_EQ(editor.RollupTitle(1), MSTR(_M("About")));
    EXPECT_EQ(editor.RollupCategory(0), ROLLUP_CAT_STANDARD);
    EXPECT_TRUE(IsWindowVisible(first)) << "the editor shows its pages";
    RECT a, b;
    GetWindowRect(first, &a);
    GetWindowRect(second, &b);
    EXPECT_GE(b.top, a.bottom) << "stacked top to bottom";

    ui_driver::Click(GetDlgItem(first, IDC_BUTTON));
    ASSERT_EQ(editor.ButtonMessages().size(), 1u);
    EXPECT_EQ(editor.ButtonMessages()[0].message, WM_TEXMAP_BUTTON);
    EXPECT_EQ(editor.ButtonMessages()[0].wParam, 1u);
    EXPECT_EQ(editor.ButtonMessages()[0].lParam, 1234);
    // Sent straight to the page's procedure, which hands it to RollupMouseMessage; the count of 1
    // shows that the earlier button click was not counted as a mouse message.
    SendMessageW(first, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(editor.MouseMessageCount(), 1);

    editor.DeleteRollupPage(first);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(editor.RollupCount(), 1);
    // No template has this ID, so the call must answer null and leave the count at 1, without an
    // empty page behind.
    EXPECT_EQ(editor.AddRollupPage(Module(), MAKEINTRESOURCEW(999), PagePoster::Proc, _M("x")),
              nullptr);
    EXPECT_EQ(editor.RollupCount(), 1);
}

// A utility whose rollup has a Close button that asks the host to close it.
class CloseButtonUtility : public UtilityObj {
public:
    // Set from BeginEditParams until EndEditParams; the button handler calls through it, so a
    // click only makes sense while the utility is open.
    IUtil* util = nullptr;
    Interface* ip = nullptr;
    HWND page = nullptr;
    int begins = 0, ends = 0;
    void BeginEditParams(Interface* i, IUtil* u) override {
        ++begins;
        ip = i;
        util = u;
        page = i->AddRollupPage(Module(), MAKEINTRESOURCEW(IDD_ALL_CONTROLS), Proc,
                                _M("Swatch Bin"), reinterpret_cast<LPARAM>(this));
    }
    // Runs for each way of closing: the page's own button, the opening of a utility and the end of
    // the panel. The page has to be deleted here, since BeginEditParams makes a new one each time.
    void EndEditParams(Interface* i, IUtil*) override {
        ++ends;
        i->DeleteRollupPage(page);
        page = nullptr;
        util = nullptr;
    }
    // Does nothing because the tests hold the utility on the stack; deleting it here would free
    // memory that was never allocated.
    void DeleteThis() override {}
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_INITDIALOG) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
            return TRUE;
        }
        auto* self = reinterpret_cast<CloseButtonUtility*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && msg == WM_COMMAND && LOWORD(wParam) == IDC_PUSH) {
            // Closing leads to EndEditParams, which deletes this very page and clears util, so
            // nothing of the object or the window is used after the call.
            self->util->CloseUtility();
            return TRUE;
        }
        return FALSE;
    }
};

// The counts trace three openings. The first is ended by the button (begins 1, ends 1), the second
// stays open (begins 2), and the third ends the second before it begins (ends 2, begins 3).
TEST(UtilitiesPanelFlow, OpenAndCloseFromTheRollupsOwnButton) {
    CloseButtonUtility u;  // outlives the panel, which closes it
    UtilitiesPanel panel;
    EXPECT_EQ(GetCOREInterface(), &panel);
    EXPECT_TRUE(IsWindow(panel.GetMainHWnd()));
    ui_driver::OpenUtility(panel, &u);
    ASSERT_NE(u.page, nullptr);
    EXPECT_EQ(panel.RollupCount(), 1);
    EXPECT_EQ(panel.OpenedUtility(), &u);
    // Copied because EndEditParams sets u.page to null, and the handle is still needed to check
    // that the window is gone.
    HWND page = u.page;
    ui_driver::Click(GetDlgItem(page, IDC_PUSH));
    EXPECT_EQ(u.ends, 1);
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(panel.RollupCount(), 0);
    EXPECT_EQ(panel.OpenedUtility(), nullptr);
    ui_driver::OpenUtility(panel, &u);
    ui_driver::OpenUtility(panel, &u);
    EXPECT_EQ(u.begins, 3);
    EXPECT_EQ(u.ends, 2) << "opening closes the open utility first";
    // The time is set on the panel and read through the global interface, which shows that both
    // are one object.
    panel.SetTime(160);
    EXPECT_EQ(GetCOREInterface()->GetTime(), 160);
}

// The inner scope destroys the panel with the utility still open. That must end the utility
// exactly once and withdraw the global interface, so the utility has to be declared outside the
// scope.
TEST(UtilitiesPanelFlow, ClosingTheHostClosesTheOpenUtility) {
    CloseButtonUtility u;
    {
        UtilitiesPanel panel;
        ui_driver::OpenUtility(panel, &u);
    }
    EXPECT_EQ(u.ends, 1);
    EXPECT_EQ(GetCOREInterface(), nullptr);
}

}  // namespace

namespace {

RECT ScreenRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// GetScrollInfo needs cbSize and fMask filled in beforehand. The structure starts at zero, so a
// window without scroll data reads as position 0 and range 0.
SCROLLINFO ScrollOf(HWND w) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(w, SB_VERT, &info);
    return info;
}

// The window carries WS_VSCROLL only while its vertical bar is shown, so the style bit tells
// whether the stack overflows.
bool Scrolls(HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL) != 0; }

// A page's parent is the window that holds its title bar above it. Folding hides the page and
// shrinks that parent to 16 pixels, so a click at y 5 hits the title and one at y 20 does not.
TEST(MaterialEditorPages, ATitleClickFoldsAndUnfoldsItsPage) {
    MaterialEditor editor;
    HWND pages[2];
    for (HWND& p : pages)
        p = editor.AddRollupPage(Module(), MAKEINTRESOURCEW(IDD_ALL_CONTROLS), RecordingProc,
                                 _M("Page"));
    const HWND title = GetParent(pages[0]);
    // Both positions are taken before the first click: the second page must rise by exactly the
    // first page's height and return to the same place on unfolding.
    const LONG below = ScreenRect(pages[1]).top;
    const LONG height = ScreenRect(pages[0]).bottom - ScreenRect(pages[0]).top;
    ui_driver::ClickAt(title, 40, 5);
    EXPECT_FALSE(IsWindowVisible(pages[0]));
    EXPECT_EQ(ScreenRect(title).bottom - ScreenRect(title).top, 16) << "the title bar only";
    EXPECT_EQ(ScreenRect(pages[1]).top, below - height) << "the next page moves up";
    // The same coordinates that would fold the page, but sent to the page window instead of its
    // parent.
    ui_driver::ClickAt(pages[0], 40, 5);
    EXPECT_FALSE(IsWindowVisible(pages[0])) << "a click in the hidden page is none on its title";
    ui_driver::ClickAt(title, 40, 20);
    EXPECT_FALSE(IsWindowVisible(pages[0])) << "below the title bar";
    ui_driver::ClickAt(title, 40, 5);
    EXPECT_TRUE(IsWindowVisible(pages[0]));
    EXPECT_EQ(ScreenRect(pages[1]).top, below);
}

// The test adds pages until the range is at least twice the client height, so a whole page down
// still lands short of the end. The later steps start from the scroll position the earlier ones
// leave.
TEST(MaterialEditorPages, AStackTallerThanTheEditorScrollsByBarAndWheel) {
    MaterialEditor editor;
    const HWND window = editor.Window();
    std::vector<HWND> pages;
    // Stays empty until the first page is added. The loop asks Scrolls() first and refreshes this
    // after each page, so the height is known whenever the range is compared with it.
    RECT client{};
    // A stack more than twice the editor's height.
    while (pages.size() < 20 && (!Scrolls(window) || ScrollOf(window).nMax < 2 * client.bottom)) {
        pages.push_back(editor.AddRollupPage(Module(), MAKEINTRESOURCEW(IDD_ALL_CONTROLS),
                                             RecordingProc, _M("Page")));
        GetClientRect(window, &client);
    }
    ASSERT_TRUE(Scrolls(window)) << "twenty pages fit";
    const LONG origin = ScreenRect(window).top;
    const SCROLLINFO at = ScrollOf(window);
    EXPECT_EQ(at.nPos, 0);
    EXPECT_EQ(at.nPage, static_cast<UINT>(client.bottom));
    // From the editor's top to the last page's bottom, plus the 2 pixels below it. The scroll
    // range is inclusive, so a stack of 1000 pixels has nMax 999.
    const LONG stack = ScreenRect(GetParent(pages.back())).bottom + 2 - origin;
    EXPECT_EQ(at.nMax, stack - 1) << "the range is the stack's height";

    // The wheel turns over a label inside the second page, yet the editor must scroll. One notch
    // is three lines of 16 pixels, so 48.
    ui_driver::TurnWheel(GetDlgItem(pages[1], IDC_LABEL), -1);
    EXPECT_EQ(ScrollOf(window).nPos, 48) << "three lines a notch";
    EXPECT_EQ(ScreenRect(GetParent(pages[0])).top, origin - 48);
    // Five notches up would be 240 pixels, but only 48 are left, so the position stops at 0.
    ui_driver::TurnWheel(GetDlgItem(pages[1], IDC_LABEL), 5);
    EXPECT_EQ(ScrollOf(window).nPos, 0) << "not past the top";
    // The order matters, as each entry starts where the last one ended. With a client height of
    // 400 and a stack of 1000 the positions run 16, 416, 400, 600, 0.
    const struct {
        WORD part;
        int pos;
    } bar[] = {{SB_LINEDOWN, 16},
               {SB_PAGEDOWN, 16 + client.bottom},
               {SB_LINEUP, client.bottom},
               {SB_BOTTOM, stack - client.bottom},
               {SB_TOP, 0}};
    for (const auto& b : bar) {
        SendMessageW(window, WM_VSCROLL, MAKEWPARAM(b.part, 0), 0);
        EXPECT_EQ(ScrollOf(window).nPos, b.pos) << b.part;
        EXPECT_EQ(ScreenRect(GetParent(pages[0])).top, origin - b.pos) << b.part;
    }
    // Starts from the far end, so that the folding below has a scroll offset to undo.
    SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // Folding pages until the stack fits takes the bar away and the stack back to the top.
    for (HWND p : pages) {
        // Stops at the first fold that makes the stack fit; the remaining pages stay open.
        if (!Scrolls(window)) break;
        ui_driver::ClickAt(GetParent(p), 40, 5);
    }
    EXPECT_FALSE(Scrolls(window));
    EXPECT_EQ(ScreenRect(GetParent(pages[0])).top, origin);
    // So does a taller editor.
    for (HWND p : pages)
        if (!IsWindowVisible(p)) ui_driver::ClickAt(GetParent(p), 40, 5);
    ASSERT_TRUE(Scrolls(window));
    // SWP_NOMOVE makes the two zeros for the position irrelevant; only the size changes.
    SetWindowPos(window, nullptr, 0, 0, 330, 2000, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(Scrolls(window));
}

}  // namespace

namespace {

// The list is built from utilities that have been opened, so it is null at first, shows after the
// close and hides again on reopening. The entry's text comes from the title that BeginEditParams
// gave its page.
TEST(UtilitiesPanelFlow, AClosedUtilityIsListedAndAClickOpensItAgain) {
    CloseButtonUtility u;  // outlives the panel
    UtilitiesPanel panel;
    EXPECT_EQ(panel.UtilityListWindow(), nullptr) << "nothing to list before a utility opened";
    ui_driver::OpenUtility(panel, &u);
    ui_driver::Click(GetDlgItem(u.page, IDC_PUSH));  // the utility's own Close
    ASSERT_EQ(panel.OpenedUtility(), nullptr);
    EXPECT_EQ(panel.RollupCount(), 0);
    const HWND list = panel.UtilityListWindow();
    ASSERT_TRUE(IsWindowVisible(list));
    // Entries are child windows of the list, so the first child with no next sibling means exactly
    // one entry.
    const HWND entry = GetWindow(list, GW_CHILD);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(WindowText(entry), Text(_M("Swatch Bin"))) << "named by its page's title";
    EXPECT_EQ(GetWindow(entry, GW_HWNDNEXT), nullptr) << "once";
    ui_driver::Click(entry);
    EXPECT_EQ(panel.OpenedUtility(), &u);
    EXPECT_EQ(u.begins, 2);
    EXPECT_EQ(panel.RollupCount(), 1);
    EXPECT_FALSE(IsWindowVisible(list)) << "no list while a utility is open";
}

}  // namespace

// Top-level windows as the platform keeps them: z-order, finding them, the sizes of
// frames and captions around a dialog's client area, and the caption's close box.
#include <gtest/gtest.h>

#include <hostapp/ui/ui_driver.h>

#include <algorithm>
#include <vector>

#include "ui_fixture.h"

using namespace uitest;

namespace {

// The given windows in the thread's z-order, topmost first.
std::vector<HWND> InZOrder(const std::vector<HWND>& mine) {
    // The callback is a lambda without captures, as it must convert to a plain function pointer,
    // so its input and its result travel together through the LPARAM.
    struct Walk {
        const std::vector<HWND>* mine;
        std::vector<HWND> found;
    } walk{&mine, {}};
    // The result is in the order in which the enumeration visits the windows; windows of the
    // thread that are not in the given list are skipped, so strays do not disturb a comparison.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* w = reinterpret_cast<Walk*>(p);
            if (std::find(w->mine->begin(), w->mine->end(), hwnd) != w->mine->end())
                w->found.push_back(hwnd);
            // Returning FALSE would end the enumeration at the first window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    return walk.found;
}

// The owner comes from MakeTopWindow, which registers the class.
HWND MakeOwned(HWND owner, const MCHAR* title) {
    // With WS_POPUP the parent argument makes the new window owned by that window instead of a
    // child of it, so it stays top-level and has a place in the z-order.
    return CreateWindowExW(0, _M("UiTestTop"), title, WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, owner,
                           nullptr, Module(), nullptr);
}

class WindowOrder : public ::testing::Test {
protected:
    void TearDown() override {
        // Handles may be dead by now: a test can close its own window, and destroying an owner,
        // which stands earlier in the list, takes its owned windows along.
        for (HWND h : windows_)
            if (IsWindow(h)) DestroyWindow(h);
    }
    HWND Top(const MCHAR* title) {
        HWND h = MakeTopWindow(10, 10, 100, 100);
        SetWindowTextW(h, title);
        windows_.push_back(h);
        return h;
    }
    std::vector<HWND> windows_;
};

TEST_F(WindowOrder, NewWindowsGoOnTopAndBringWindowToTopRaisesOne) {
    HWND a = Top(_M("order a"));
    HWND b = Top(_M("order b"));
    HWND c = Top(_M("order c"));
    // The list holds the windows in order of creation, a, b, c; the z-order is the reverse, as
    // each new window lands on top.
    EXPECT_EQ(InZOrder(windows_), (std::vector<HWND>{c, b, a}));
    // The thread's own active window: the foreground window is the whole desktop's, and
    // other programs (other tests, under one Wine server) may own it by now.
    EXPECT_EQ(GetActiveWindow(), c);
    ASSERT_TRUE(BringWindowToTop(a));
    EXPECT_EQ(InZOrder(windows_), (std::vector<HWND>{a, c, b}));
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the place
    // in the z-order changes.
    ASSERT_TRUE(SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_EQ(InZOrder(windows_), (std::vector<HWND>{c, b, a}));
    // The second argument is the window to be placed behind, so a goes directly beneath c: c, b, a
    // becomes c, a, b.
    ASSERT_TRUE(SetWindowPos(a, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_EQ(InZOrder(windows_), (std::vector<HWND>{c, a, b}));
}

TEST_F(WindowOrder, AnOwnedWindowStaysAboveItsOwner) {
    HWND owner = Top(_M("order owner"));
    HWND owned = MakeOwned(owner, _M("order owned"));
    windows_.push_back(owned);
    HWND other = Top(_M("order other"));
    // The owned window was created after its owner and before the third one, so it lies between
    // them.
    EXPECT_EQ(InZOrder(windows_), (std::vector<HWND>{other, owned, owner}));
    BringWindowToTop(owned);
    EXPECT_EQ(InZOrder(windows_).front(), owned);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
}

TEST_F(WindowOrder, FindWindowFindsTheTopmostWithThatTitle) {
    HWND first = Top(_M("order twin"));
    EXPECT_EQ(FindWindowW(nullptr, _M("order twin")), first);
    // The newer twin is on top, so the same search now gives a different handle.
    HWND second = Top(_M("order twin"));
    EXPECT_EQ(FindWindowW(nullptr, _M("order twin")), second);
    EXPECT_EQ(FindWindowW(_M("UiTestTop"), _M("order twin")), second);
    EXPECT_EQ(FindWindowW(nullptr, _M("order nobody")), nullptr);
}

// The template size cx, cy is in dialog units, the other sizes are in pixels. The client sizes fit
// base units of 7 by 13 pixels: 222 * 7 / 4 = 388.5 gives 389, and 42 * 13 / 8 = 68.25 gives 68.
// The window adds its frame and caption to that, here 6 pixels across and 25 down.
struct FrameCase {
    const char* name;
    DWORD style;
    short cx, cy;
    LONG windowW, windowH, clientW, clientH;
};

// The measures USER32 gives these templates with an 8-point dialog font.
const FrameCase kFrames[] = {
    {"captioned modal frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 222, 42, 395, 93,
     389, 68},
    {"caption only", WS_POPUP | WS_CAPTION, 100, 50, 181, 106, 175, 81},
    {"resizable", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 100, 50, 183, 108, 175, 81},
    {"thin border", WS_POPUP | WS_BORDER, 100, 50, 177, 83, 175, 81},
    {"bare pop-up", WS_POPUP, 100, 50, 175, 81, 175, 81},
    {"child", WS_CHILD, 112, 237, 196, 385, 196, 385},
};

TEST_F(WindowOrder, DialogFramesAndCaptionsSurroundTheTemplatesClientArea) {
    HWND top = Top(_M("order frames"));
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.name);
        TemplateBuilder t(false, c.style, 0, 0, c.cx, c.cy, _M("framed"), _M("MS Sans Serif"), 8);
        HWND d = CreateDialogIndirectParamW(Module(), t.Get(), top, RecordingProc, 0);
        ASSERT_NE(d, nullptr);
        RECT w, client;
        GetWindowRect(d, &w);
        GetClientRect(d, &client);
        EXPECT_EQ(w.right - w.left, c.windowW);
        EXPECT_EQ(w.bottom - w.top, c.windowH);
        // A client rectangle starts at 0, 0, so right and bottom are already its width and height;
        // the window rectangle is in screen coordinates and needs the subtraction.
        EXPECT_EQ(client.right, c.clientW);
        EXPECT_EQ(client.bottom, c.clientH);
        RECT adjusted{0, 0, c.clientW, c.clientH};
        // Goes the other way, from client size to window size. The modal frame is a dialog style,
        // so it is passed here as the matching extended window style.
        AdjustWindowRectEx(&adjusted, c.style, FALSE,
                           (c.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
        EXPECT_EQ(adjusted.right - adjusted.left, c.windowW);
        DestroyWindow(d);
    }
}

TEST_F(WindowOrder, ADialogsCloseBoxPostsCancel) {
    HWND top = Top(_M("order close"));
    TemplateBuilder t(false, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 100, 40,
                      _M("closing"), _M("MS Sans Serif"), 8);
    HWND d = CreateDialogIndirectParamW(Module(), t.Get(), top, RecordingProc, 0);
    ASSERT_NE(d, nullptr);
    // Creation messages are pumped and cleared first, so that the counts below belong to the close
    // request alone.
    ui_driver::Pump();
    Log().clear();
    // A sent message is handled before the call returns, so WM_CLOSE is in the log at once, while
    // the command that answers it is posted and shows up only after the next pump.
    SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(Only(WM_COMMAND).empty()) << "the cancel command waits in the queue";
    ASSERT_EQ(Only(WM_CLOSE).size(), 1u);
    ui_driver::Pump();
    const auto commands = Only(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), IDCANCEL);
    // RecordingProc only records the command and does not end the dialog, so the window is still
    // there and the test destroys it.
    EXPECT_TRUE(IsWindow(d)) << "a dialog decides itself what cancel does";
    DestroyWindow(d);
}

TEST_F(WindowOrder, APlainWindowsCloseBoxDestroysIt) {
    HWND w = Top(_M("order plain"));
    ui_driver::PressCloseBox(w);
    EXPECT_FALSE(IsWindow(w));
}

}  // namespace

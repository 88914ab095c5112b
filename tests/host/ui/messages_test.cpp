// Sent and posted messages, the pump, painting and destruction as the panels rely on them.
#include <gtest/gtest.h>

#include <hostapp/ui/ui_driver.h>
#include <sdk/custcont.h>

#include "fixture_ids.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// Start of the ten message numbers that userMessages() picks out, kFirst to kFirst + 9.
constexpr UINT kFirst = WM_USER + 1;

class Messages : public AllControlsTest {
protected:
    // Keeps the order of arrival and leaves out other logged messages, such as paints, so that
    // tests can compare whole sequences.
    std::vector<UINT> userMessages() {
        std::vector<UINT> out;
        for (const Received& r : Log())
            if (r.msg >= kFirst && r.msg < kFirst + 10) out.push_back(r.msg);
        return out;
    }
};

TEST_F(Messages, PostedMessagesWaitForThePumpAndKeepTheirOrderWhileSentOnesRunAtOnce) {
    PostMessageW(dialog_, kFirst + 0, 1, 2);
    PostMessageW(dialog_, kFirst + 1, 0, 0);
    SendMessageW(dialog_, kFirst + 2, 0, 0);
    PostMessageW(dialog_, kFirst + 3, 0, 0);
    // Sending to a window of the same thread calls its procedure directly, so kFirst + 2 overtakes
    // the two messages posted before it. Those still wait in the queue.
    EXPECT_EQ(userMessages(), (std::vector<UINT>{kFirst + 2}));
    ui_driver::Pump();
    EXPECT_EQ(userMessages(), (std::vector<UINT>{kFirst + 2, kFirst + 0, kFirst + 1, kFirst + 3}));
    // This indexes the whole log, not the filtered list: entry 0 is the sent kFirst + 2 and entry
    // 1 is kFirst + 0, posted with 1 and 2.
    EXPECT_EQ(Log()[1].wParam, 1u);
    EXPECT_EQ(Log()[1].lParam, 2);
}

TEST_F(Messages, PaintComesOnlyWhenInvalidAndThePumpRuns) {
    // Relies on the fixture handing over a dialog with no paint pending; one left from its
    // creation would be logged here.
    ui_driver::Pump();
    EXPECT_TRUE(Only(WM_PAINT).empty()) << "nothing is invalid";
    InvalidateRect(dialog_, nullptr, FALSE);
    EXPECT_TRUE(Only(WM_PAINT).empty()) << "not before the pump";
    // InvalidateRect only adds to the update region. WM_PAINT is produced when the queue is read
    // and holds nothing more urgent.
    ui_driver::Pump();
    EXPECT_EQ(Only(WM_PAINT).size(), 1u) << "once, then the default processing validates";
}

TEST_F(Messages, MessagesPostedToAWindowThatIsDestroyedAreDropped) {
    PostMessageW(dialog_, kFirst, 0, 0);
    DestroyWindow(dialog_);
    // Cleared after the destruction, so anything found below must have been delivered by the pump.
    Log().clear();
    ui_driver::Pump();
    EXPECT_TRUE(userMessages().empty());
    EXPECT_FALSE(IsWindow(dialog_));
    // Reading user data through a dead handle gives 0, so a procedure that checks its stored
    // pointer for null stops there.
    EXPECT_EQ(GetWindowLongPtrW(dialog_, GWLP_USERDATA), 0);
}

// Which window got WM_DESTROY, and whether its parent was still a window then.
struct DestroyLog {
    // The list lasts as long as the process and is shared by the procedure and the test, so the
    // test clears it before use.
    static std::vector<int>& Order() {
        static std::vector<int> order;
        return order;
    }
    // Logs the number kept in the window's user data. A window must be given its number before it
    // is destroyed, or it would be logged as 0.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_DESTROY)
            Order().push_back(static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};

TEST(Destruction, WindowHearsOfItsDestructionBeforeItsChildrenAndAllGo) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DestroyLog::Proc;
    wc.hInstance = Module();
    wc.lpszClassName = _M("UiTestDestroyLog");
    RegisterClassW(&wc);
    DestroyLog::Order().clear();
    HWND top = CreateWindowExW(0, _M("UiTestDestroyLog"), _M(""), WS_POPUP, 0, 0, 100, 100, nullptr,
                               nullptr, Module(), nullptr);
    HWND child = CreateWindowExW(0, _M("UiTestDestroyLog"), _M(""), WS_CHILD, 0, 0, 50, 50, top,
                                 reinterpret_cast<HMENU>(1), Module(), nullptr);
    HWND grandchild = CreateWindowExW(0, _M("UiTestDestroyLog"), _M(""), WS_CHILD, 0, 0, 10, 10,
                                      child, reinterpret_cast<HMENU>(2), Module(), nullptr);
    // Numbered from the outside in, so the expected {1, 2, 3} means parent, then child, then
    // grandchild.
    SetWindowLongPtrW(top, GWLP_USERDATA, 1);
    SetWindowLongPtrW(child, GWLP_USERDATA, 2);
    SetWindowLongPtrW(grandchild, GWLP_USERDATA, 3);
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_TRUE(IsChild(top, grandchild));
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_EQ(DestroyLog::Order(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    // The handle no longer names a window, so a second destruction reports failure instead of
    // running again.
    EXPECT_FALSE(DestroyWindow(top));
}

TEST(Destruction, AWindowMayDestroyItselfWhileHandlingAMessage) {
    struct SelfDestroying {
        // The button's WM_COMMAND arrives while the button is still handling its click, so both
        // the dialog and the button vanish beneath running code. The call after DestroyWindow must
        // cope with a dead handle.
        static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
            if (msg == WM_COMMAND && LOWORD(wParam) == IDC_PUSH) {
                DestroyWindow(hwnd);
                // Still running inside the destroyed window's procedure.
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1);
                return TRUE;
            }
            return msg == WM_INITDIALOG;
        }
    };
    HWND top = nullptr;
    HWND dialog = MakeDialog(IDD_ALL_CONTROLS, &top, SelfDestroying::Proc);
    ASSERT_NE(dialog, nullptr);
    ui_driver::Click(GetDlgItem(dialog, IDC_PUSH));
    EXPECT_FALSE(IsWindow(dialog));
    // Destroying the dialog does not reach upwards to its parent, so the test destroys that
    // itself.
    EXPECT_TRUE(IsWindow(top));
    DestroyWindow(top);
}

TEST(Geometry, CenterWindowCentresOnTheParentInPixels) {
    HWND parent = MakeTopWindow(100, 50, 400, 300);
    HWND popup = CreateWindowExW(0, _M("UiTestTop"), _M(""), WS_POPUP | WS_VISIBLE, 0, 0, 120, 60,
                                 parent, nullptr, Module(), nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetParent(popup), parent) << "a pop-up's parent is its owner";
    CenterWindow(popup, GetParent(popup));
    RECT p, c;
    GetWindowRect(parent, &p);
    GetWindowRect(popup, &c);
    // Compares midpoints. Dividing by 2.0 keeps the half when the edges add up to an odd number,
    // and the tolerance of one pixel allows for positions being whole pixels.
    EXPECT_NEAR((c.left + c.right) / 2.0, (p.left + p.right) / 2.0, 1.0);
    EXPECT_NEAR((c.top + c.bottom) / 2.0, (p.top + p.bottom) / 2.0, 1.0);
    EXPECT_EQ(c.right - c.left, 120);
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(popup)) << "owned windows go with their owner";
}

}  // namespace

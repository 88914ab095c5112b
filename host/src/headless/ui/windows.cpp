// Windows, classes, window data, the message queue and its pump, painting, geometry.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

#include <sys/syscall.h>
#include <unistd.h>

#include "headless_ui_internal.h"

namespace headless {
namespace {

// The class name lives in its own string because RegisterClassW nulls wc.lpszClassName; the
// caller's buffer may go away after registration.
struct WindowClass {
    std::u16string name;
    WNDCLASSW wc{};
    ATOM atom = 0;
};

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// USER32's measures of the non-client area at 96 dots per inch.
constexpr int kCaption = 19;
constexpr int kSmallCaption = 16;
constexpr int kBorder = 1;
constexpr int kDlgFrame = 3;
constexpr int kSizeFrame = 4;
constexpr int kEdge = 2;
constexpr int kVScroll = 17;

// Everything the functions below share. Lists and fields refer to windows by handle, not by
// pointer, so a handle that outlives its window simply fails to be found.
struct State {
    std::vector<WindowClass> classes;
    // Registered atoms start at 0xC000 and fit in 16 bits, which lets FindClass accept one in
    // place of a class name pointer through IS_INTRESOURCE.
    ATOM nextAtom = 0xC000;
    // Handles count up and are never reused, so a stale handle never names a new window.
    std::uintptr_t nextHandle = 0x10010;
    // Owns the live windows, keyed by handle. Erasing an entry frees the window unless its pointer
    // was first moved to zombies.
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
    // Destroyed windows whose procedures are still running.
    std::vector<std::unique_ptr<Window>> zombies;
    std::vector<HWND> topLevel;  // z-order from the bottom: the last is topmost
    HWND active = nullptr;
    // Messages from PostMessageW, oldest first. PostQuitMessage and invalidation put nothing here:
    // PeekMessageW makes up WM_QUIT and WM_PAINT from quitPosted and the windows' invalid flags.
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
    HWND capture = nullptr;
    HWND focus = nullptr;
    // Stamps message times. It is a counter raised for a posted or made-up message, not a clock,
    // so runs give repeatable times.
    DWORD tick = 0;
    InputState input;
};

State& TheState() {
    static State s;
    return s;
}

// Folds A to Z and leaves other characters as they are, so class names that differ in the case of
// an accented letter count as different.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Accepts a name or an atom, and has the system classes registered before it looks. The pointer
// returned points into the classes vector, so it holds only until a class is added or removed.
WindowClass* FindClass(LPCWSTR name) {
    State& s = TheState();
    RegisterSystemClasses();
    if (IS_INTRESOURCE(name)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (WindowClass& c : s.classes)
            if (c.atom == atom) return &c;
        return nullptr;
    }
    const std::u16string wanted = ToText(name);
    for (WindowClass& c : s.classes)
        if (SameClassName(c.name, wanted)) return &c;
    return nullptr;
}

// Frees a destroyed window once no SendMessageW call on it is still running. Until then the outer
// calls need the object to lower dispatchDepth.
void ReleaseIfIdle(Window* w) {
    if (w->dispatchDepth > 0 || !w->destroyed) return;
    auto& z = TheState().zombies;
    z.erase(std::remove_if(z.begin(), z.end(),
                           [w](const std::unique_ptr<Window>& p) { return p.get() == w; }),
            z.end());
}

// True when the window and its ancestors all have WS_VISIBLE. A null window also gives true, so a
// caller with a handle that may be stale has to check that separately.
bool VisibleChain(const Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        w = w->parent ? Find(w->parent) : nullptr;
    }
    return true;
}

// Depth first, parents before children: the first invalid visible window to paint.
Window* FirstInvalid(HWND filter) {
    // The stack is popped from the back. With topLevel [A, B], B topmost, it starts as [B, A] and
    // A is looked at first, so top-level windows come up for painting from the bottom. Children
    // are pushed in reverse, so the topmost child is looked at first.
    std::vector<HWND> stack(TheState().topLevel.rbegin(), TheState().topLevel.rend());
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        Window* w = Find(h);
        // A hidden window is dropped before its children are pushed, so nothing beneath it is
        // painted even when marked invalid.
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (w->invalid && (filter == nullptr || filter == h || IsChild(filter, h))) return w;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

// Screen position of the client area's corner. A child's rect is relative to its parent's client
// area, so rect and frame are added up the chain. A captioned top-level window at (100, 50) has
// insets 3 left and 22 top, giving (103, 72); a frameless child at (10, 20) in it then gives (113,
// 92).
POINT ClientOrigin(const Window* w) {
    POINT p{0, 0};
    while (w) {
        const RECT inset = FrameInsets(w->style, w->exStyle);
        p.x += w->rect.left + inset.left;
        p.y += w->rect.top + inset.top;
        w = w->parent ? Find(w->parent) : nullptr;
    }
    return p;
}

// The client area in its own coordinates, starting at 0, 0. A window smaller than its frame gets a
// zero size rather than a negative one.
RECT ClientSize(const Window* w) {
    const RECT inset = FrameInsets(w->style, w->exStyle);
    const LONG width = w->rect.right - w->rect.left - inset.left - inset.right;
    const LONG height = w->rect.bottom - w->rect.top - inset.top - inset.bottom;
    return RECT{0, 0, std::max<LONG>(0, width), std::max<LONG>(0, height)};
}

// The kernel's thread id. CreateWindowExW stores it in the window, and EnumThreadWindows compares
// against it.
DWORD ThisThread() { return static_cast<DWORD>(syscall(SYS_gettid)); }

// The z-order list a window belongs to: its parent's children (topmost first) or the
// top-level list (topmost last).
std::vector<HWND>* SiblingsOf(const Window& w) {
    if (w.parent) {
        Window* p = Find(w.parent);
        return p ? &p->children : nullptr;
    }
    return &TheState().topLevel;
}

// Takes the window out of its sibling list and puts it back at the place insertAfter asks for. The
// two kinds of list run in opposite directions, which is why topLevel turns up in each insertion.
void MoveInZOrder(HWND hwnd, HWND insertAfter) {
    Window* w = Find(hwnd);
    if (!w) return;
    std::vector<HWND>* list = SiblingsOf(*w);
    if (!list) return;
    const bool topLevel = !w->parent;
    list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
    const bool toTop =
        insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST;
    if (toTop || insertAfter == HWND_BOTTOM) {
        // The end of the list is the top for top-level windows and the bottom for children. A
        // top-level window going to the top and a child going to the bottom therefore both go to
        // the end; the other two cases go to the beginning.
        const bool atEnd = topLevel == toTop;
        list->insert(atEnd ? list->end() : list->begin(), hwnd);
    } else {
        auto at = std::find(list->begin(), list->end(), insertAfter);
        if (at == list->end()) {
            // An insertAfter that is not a sibling puts the window on top. Naming the window
            // itself ends here too, as it has just been taken out of the list.
            list->insert(topLevel ? list->end() : list->begin(), hwnd);
        } else {
            // The window goes directly beneath insertAfter. In a top-level list [A, B, C], C
            // topmost, placing X after B gives [A, X, B, C]; in a child list [C, B, A] it gives
            // [C, B, X, A].
            list->insert(topLevel ? at : at + 1, hwnd);
        }
    }
    // Owned windows stay above their owner, in their own order.
    if (topLevel && toTop) {
        // Collected before any is moved, because the recursive calls reorder the list. Raising O
        // in [O, a, b], where O owns a and b, gives [a, b, O], then [b, O, a], then [O, a, b].
        std::vector<HWND> owned;
        for (HWND t : *list)
            if (Window* tw = Find(t); tw && tw->owner == hwnd) owned.push_back(t);
        for (HWND t : owned) MoveInZOrder(t, HWND_TOP);
    }
}

HWND TopLevelOf(HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && w->parent) w = Find(w->parent);
    return w ? HandleOf(*w) : nullptr;
}

// First phase of destruction: WM_DESTROY goes to a window before its children, while all of them
// can still be found. The children are copied and looked up again because a procedure may destroy
// some of them itself.
void SendDestroy(HWND h) {
    if (!Find(h)) return;
    SendMessageW(h, WM_DESTROY, 0, 0);
    Window* w = Find(h);
    if (!w) return;
    const std::vector<HWND> kids = w->children;
    for (HWND c : kids) SendDestroy(c);
}

// Second phase: WM_NCDESTROY goes to the children first, then to the window, which is afterwards
// removed from everything that refers to it.
void FinalDestroy(HWND h) {
    Window* w = Find(h);
    if (!w) return;
    const std::vector<HWND> kids = w->children;
    for (HWND c : kids) FinalDestroy(c);
    // The children's procedures ran in between and may have destroyed this window, so the earlier
    // pointer can't be relied on.
    w = Find(h);
    if (!w) return;
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    State& s = TheState();
    // Capture, focus and activation are cleared without being handed to another window; until
    // something sets them again, they read as null.
    if (s.capture == h) s.capture = nullptr;
    if (s.focus == h) s.focus = nullptr;
    if (s.active == h) s.active = nullptr;
    auto& timers = s.input.timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [h](const std::pair<HWND, UINT_PTR>& t) { return t.first == h; }),
                 timers.end());
    if (Window* p = w->parent ? Find(w->parent) : nullptr) {
        p->children.erase(std::remove(p->children.begin(), p->children.end(), h),
                          p->children.end());
    }
    s.topLevel.erase(std::remove(s.topLevel.begin(), s.topLevel.end(), h), s.topLevel.end());
    // Messages still queued for the window go with it, so the pump never hands out one for a
    // window destroyed here.
    s.queue.erase(
        std::remove_if(s.queue.begin(), s.queue.end(), [h](const MSG& m) { return m.hwnd == h; }),
        s.queue.end());
    auto it = s.windows.find(w->handle);
    w->destroyed = true;
    // When a procedure of this window is on the call stack, the object moves to zombies and
    // ReleaseIfIdle frees it later. Otherwise the erase below frees it. Either way Find no longer
    // returns it.
    if (w->dispatchDepth > 0) s.zombies.push_back(std::move(it->second));
    s.windows.erase(it);
}

}  // namespace

InputState& Input() { return TheState().input; }

// Null for a null, unknown or destroyed handle. The pointer is good only until the window is
// destroyed, so code that sends a message has to look the handle up again before using the window.
Window* Find(HWND hwnd) {
    auto& m = TheState().windows;
    auto it = m.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == m.end() ? nullptr : it->second.get();
}

HWND HandleOf(const Window& w) { return reinterpret_cast<HWND>(w.handle); }

// Widths of the non-client area on each side. WS_CAPTION with WS_THICKFRAME builds up as 2 for the
// dialog frame, 1 more for the sizing frame and 1 for the border: 4 on each side, and 4 + 19 = 23
// at the top. A plain WS_BORDER window gets 1 all round.
RECT FrameInsets(DWORD style, DWORD exStyle) {
    int adjust = 0;
    if ((exStyle & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) == WS_EX_STATICEDGE) {
        adjust = 1;
    } else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_THICKFRAME | WS_DLGFRAME))) {
        adjust = kDlgFrame - kBorder;
    }
    if (style & WS_THICKFRAME) adjust += kSizeFrame - kDlgFrame;
    if ((style & (WS_BORDER | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME)) adjust += kBorder;
    RECT r{adjust, adjust, adjust, adjust};
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both have to be set; testing
    // for either alone would give a caption to a window with just a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
    if (style & WS_VSCROLL) r.right += kVScroll;
    if (exStyle & WS_EX_CLIENTEDGE) {
        r.left += kEdge;
        r.top += kEdge;
        r.right += kEdge;
        r.bottom += kEdge;
    }
    return r;
}

// A null pointer or an atom gives empty text; an atom is a small integer and must not be read as a
// string.
std::u16string ToText(LPCWSTR s) {
    if (s == nullptr || IS_INTRESOURCE(s)) return {};
    return std::u16string(s);
}

bool SameClassName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace headless

using namespace headless;

extern "C" {

// Returns 0 without registering when the name or the procedure is missing, or when the name is
// taken in any ASCII case: "BUTTON" collides with "Button".
ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return 0;
    State& s = TheState();
    const std::u16string name = ToText(wc->lpszClassName);
    for (const WindowClass& c : s.classes)
        if (SameClassName(c.name, name)) return 0;
    WindowClass c;
    c.name = name;
    c.wc = *wc;
    c.wc.lpszClassName = nullptr;
    c.atom = s.nextAtom++;
    s.classes.push_back(c);
    return c.atom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE) {
    WindowClass* c = FindClass(className);
    if (!c) return FALSE;
    auto& v = TheState().classes;
    // Windows already created are not affected, as CreateWindowExW copied the class name and
    // procedure into them.
    v.erase(v.begin() + (c - v.data()));
    return TRUE;
}

BOOL WINAPI GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* wc) {
    WindowClass* c = FindClass(className);
    if (!c) return FALSE;
    if (wc) {
        *wc = c->wc;
        // The stored pointer is null, so the caller gets back the name or atom it passed in.
        wc->lpszClassName = className;
    }
    return TRUE;
}

int WINAPI GetClassNameW(HWND hwnd, LPWSTR name, int maxCount) {
    Window* w = Find(hwnd);
    if (!w || name == nullptr || maxCount <= 0) return 0;
    // One place is kept for the terminator: "Button" with maxCount 4 is written as "But" and 3 is
    // returned.
    const int n = std::min<int>(static_cast<int>(w->className.size()), maxCount - 1);
    std::copy_n(w->className.data(), n, name);
    name[n] = 0;
    return n;
}

// Builds the window, enters it into the lists and the map, then sends WM_NCCREATE and WM_CREATE.
// The result is null for an unknown class or parent, for WS_CHILD without a parent, when a
// procedure refuses, or when the window is destroyed while being created.
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    WindowClass* c = FindClass(className);
    if (!c) return nullptr;
    State& s = TheState();
    Window* parentWindow = parent ? Find(parent) : nullptr;
    if (parent && !parentWindow) return nullptr;
    if ((style & WS_CHILD) && !parentWindow) return nullptr;

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->handle = s.nextHandle;
    s.nextHandle += 4;
    // What is needed from the class is copied before any message goes out: a procedure that
    // registers or removes a class could move the element c points to.
    w->className = c->name;
    w->proc = c->wc.lpfnWndProc;
    w->instance = instance;
    w->style = style;
    w->exStyle = exStyle;
    w->thread = ThisThread();
    w->extra.assign(static_cast<std::size_t>(std::max(0, c->wc.cbWndExtra)), 0);
    // A default x also sets y to 0, and a default width sets both sizes to 100, whatever the
    // caller gave for y or height. The CREATESTRUCTW below carries these replaced values.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 100;
    w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    const HWND h = HandleOf(*w);
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child window the menu argument is not a menu but the control's id.
        w->id = reinterpret_cast<LONG_PTR>(menu);
        parentWindow->children.push_back(h);
    } else {
        // The owner of a top-level window is the top-level window of the parent given.
        while (parentWindow && parentWindow->parent) parentWindow = Find(parentWindow->parent);
        w->owner = parentWindow ? parent : nullptr;
        if (parentWindow) w->owner = HandleOf(*parentWindow);
        s.topLevel.push_back(h);
    }
    // Has to come before the first message, since SendMessageW finds the window through this map.
    s.windows.emplace(w->handle, std::move(owned));

    CREATESTRUCTW cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    // A zero from WM_NCCREATE stops the creation before WM_CREATE is sent; WM_CREATE refuses with
    // -1. DefWindowProcW answers TRUE and 0, so a procedure that passes both on lets the creation
    // go through.
    if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // Looked up again because the creation handlers may have destroyed the window or changed its
    // style.
    if (Window* alive = Find(h); alive && (alive->style & WS_VISIBLE)) {
        alive->invalid = true;
        if (!alive->parent) s.active = h;
    }
    return Find(h) ? h : nullptr;
}

// Destroys the owned windows first, then runs both phases on the window: WM_DESTROY through the
// whole tree, then WM_NCDESTROY and removal.
BOOL WINAPI DestroyWindow(HWND hwnd) {
    if (!Find(hwnd)) return FALSE;
    // Owned windows go first, as the platform does.
    const std::vector<HWND> tops = TheState().topLevel;
    // Walks a copy, since the recursive calls shrink topLevel; handles already gone by their turn
    // are skipped.
    for (HWND t : tops) {
        Window* tw = Find(t);
        if (tw && tw->owner == hwnd) DestroyWindow(t);
    }
    // Hidden before any message goes out, so a pump run by a handler is not given WM_PAINT for
    // this window or its children.
    if (Window* w = Find(hwnd)) w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    SendDestroy(hwnd);
    FinalDestroy(hwnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

HWND WINAPI GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    return (w->style & WS_CHILD) ? w->parent : ((w->style & WS_POPUP) ? w->owner : nullptr);
}

HWND WINAPI GetWindow(HWND hwnd, UINT cmd) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER) return w->owner;
    // Siblings from the topmost down.
    std::vector<HWND> siblings = *SiblingsOf(*w);
    // Child lists already start with the topmost window; the top-level list is turned round to
    // match. [A, B] with B topmost becomes [B, A], so GW_HWNDNEXT of B is A, and of A is null.
    if (!w->parent) std::reverse(siblings.begin(), siblings.end());
    if (siblings.empty()) return nullptr;
    const auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (cmd) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return it + 1 < siblings.end() ? *(it + 1) : nullptr;
        case GW_HWNDPREV: return it > siblings.begin() ? *(it - 1) : nullptr;
        default: return nullptr;
    }
}

// A window is not its own child. The climb stops at a window without WS_CHILD, so owned popups
// don't count as children of their owner.
BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == parent) return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

HWND WINAPI GetDesktopWindow() {
    // Below the first handle given to a window, and handles only count up, so no created window
    // can share it.
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10004));
}

DWORD GetCurrentThreadId() { return ThisThread(); }

BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    // A copy, topmost first, because the callback may create or destroy windows. Those destroyed
    // meanwhile are skipped, and a callback returning zero ends the walk with FALSE.
    const std::vector<HWND> tops(TheState().topLevel.rbegin(), TheState().topLevel.rend());
    for (HWND t : tops) {
        Window* w = Find(t);
        if (!w || w->thread != threadId) continue;
        if (!proc(t, lParam)) return FALSE;
    }
    return TRUE;
}

// Returns the topmost match among top-level windows. A null class or title matches anything; the
// title is compared exactly, the class name without regard to ASCII case.
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    const std::u16string cls = ToText(className);
    const auto& tops = TheState().topLevel;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = Find(*it);
        if (!w) continue;
        if (className && !SameClassName(w->className, cls)) continue;
        if (windowName && w->text != std::u16string(windowName)) continue;
        return *it;
    }
    return nullptr;
}

BOOL WINAPI BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Activates without changing the z-order, as USER32 does with the null display driver.
BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    const HWND top = TopLevelOf(hwnd);
    if (!top) return FALSE;
    TheState().active = top;
    return TRUE;
}

HWND WINAPI GetForegroundWindow() { return TheState().active; }
HWND WINAPI GetActiveWindow() { return TheState().active; }

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    // A dialog keeps its own values at the start of its extra bytes: the message result, then its
    // procedure at 8 and the user value at 16. They are held in fields of the window rather than
    // in extra.
    if (w->isDialog && index >= 0 && index < 24) {
        if (index == DWLP_MSGRESULT) return w->dialogResult;
        if (index == 8) return reinterpret_cast<LONG_PTR>(w->dialogProc);
        if (index == 16) return w->dialogUser;
    }
    switch (index) {
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_ID: return w->id;
        case GWLP_USERDATA: return w->userData;
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
        default: break;
    }
    // The whole value has to lie inside the extra bytes: with 16 bytes and an 8-byte LONG_PTR,
    // index 8 is read and index 9 gives 0. The copy below uses memcpy because the offset need not
    // be aligned.
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
    LONG_PTR v = 0;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    const LONG_PTR old = GetWindowLongPtrW(hwnd, index);
    if (w->isDialog && index >= 0 && index < 24) {
        if (index == DWLP_MSGRESULT) w->dialogResult = value;
        if (index == 8) w->dialogProc = reinterpret_cast<DLGPROC>(value);
        if (index == 16) w->dialogUser = value;
        return old;
    }
    switch (index) {
        // Replaces the bits and nothing more: no message is sent and the window is not marked
        // invalid.
        case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
        case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
        case GWLP_ID: w->id = value; return old;
        case GWLP_USERDATA: w->userData = value; return old;
        case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
        case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
        default: break;
    }
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index) {
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}
LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!Find(hwnd)) return FALSE;
    // The text goes through the window's procedure, so a control can handle it in its own way;
    // DefWindowProcW stores it in the window.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
    if (!Find(hwnd) || text == nullptr || maxCount <= 0) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowTextLengthW(HWND hwnd) {
    if (!Find(hwnd)) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable)
        w->style &= ~static_cast<DWORD>(WS_DISABLED);
    else
        w->style |= WS_DISABLED;
    // WM_ENABLE is sent only on a change. Enabling a disabled window compares TRUE with TRUE and
    // sends it; enabling an enabled one compares FALSE with TRUE and does not.
    if (wasDisabled == (enable ? TRUE : FALSE))
        SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Acts on a change of visibility and returns the earlier one. Any command but SW_HIDE shows the
// window; SW_SHOWNA does so without raising or activating it.
BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    const bool show = cmd != SW_HIDE;
    if (show && !wasVisible) {
        if (!w->parent && cmd != SW_SHOWNA) {
            MoveInZOrder(hwnd, HWND_TOP);
            TheState().active = hwnd;
        }
        w->style |= WS_VISIBLE;
        w->invalid = true;
        // Visible direct children are marked for painting as well; windows deeper down keep the
        // flag they had.
        for (HWND c : w->children)
            if (Window* cw = Find(c); cw && (cw->style & WS_VISIBLE)) cw->invalid = true;
    } else if (!show) {
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    return wasVisible;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    // The second lookup is needed because VisibleChain gives true for a handle that isn't found.
    return VisibleChain(Find(hwnd)) && Find(hwnd) ? TRUE : FALSE;
}

// Calls the procedure at once, bypassing the queue. The depth count keeps w usable if the
// procedure destroys its own window: FinalDestroy then sees a depth of 1 and parks the object in
// zombies, and ReleaseIfIdle frees it here when the depth returns to 0.
LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w || !w->proc) return 0;
    ++w->dispatchDepth;
    const LRESULT r = w->proc(hwnd, msg, wParam, lParam);
    --w->dispatchDepth;
    ReleaseIfIdle(w);
    return r;
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null window is allowed and queues a message for the thread; DispatchMessageW ignores such
    // a message, so the loop has to handle it itself.
    if (hwnd && !Find(hwnd)) return FALSE;
    State& s = TheState();
    s.queue.push_back(MSG{hwnd, msg, wParam, lParam, ++s.tick, POINT{0, 0}});
    return TRUE;
}

// Looks for posted messages first, then a pending quit, then painting, so WM_QUIT and WM_PAINT
// come up only when no queued message matches. It never waits. A menu's WM_KEYDOWN to WM_CHAR
// range leaves out both, so TrackPopupMenu's loop ends when the keys run out.
BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    State& s = TheState();
    const bool anyMessage = filterMin == 0 && filterMax == 0;
    auto matches = [&](UINT m) { return anyMessage || (m >= filterMin && m <= filterMax); };
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (hwnd && it->hwnd != hwnd && !IsChild(hwnd, it->hwnd)) continue;
        if (!matches(it->message)) continue;
        if (msg) *msg = *it;
        if (remove & PM_REMOVE) s.queue.erase(it);
        return TRUE;
    }
    // A quit belongs to the thread, so a call limited to one window doesn't see it. Without
    // PM_REMOVE it stays pending.
    if (s.quitPosted && hwnd == nullptr && matches(WM_QUIT)) {
        if (msg)
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, ++s.tick, POINT{0, 0}};
        if (remove & PM_REMOVE) s.quitPosted = false;
        return TRUE;
    }
    if (matches(WM_PAINT)) {
        if (Window* w = FirstInvalid(hwnd)) {
            // Painting is never queued: the message stands for the invalid state until validated.
            if (msg) *msg = MSG{HandleOf(*w), WM_PAINT, 0, 0, ++s.tick, POINT{0, 0}};
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    MSG m{};
    // Where the platform would wait, nothing more can come here, so an empty queue reads as
    // WM_QUIT with code 0 and ends the caller's message loop.
    if (!PeekMessageW(&m, hwnd, filterMin, filterMax, PM_REMOVE))
        m = MSG{nullptr, WM_QUIT, 0, 0, 0, POINT{0, 0}};
    if (msg) *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    TheState().quitPosted = true;
    TheState().quitCode = exitCode;
}

// Unlike SendMessageW this doesn't raise dispatchDepth; a window destroyed during the call is kept
// alive only by a SendMessageW already running on it.
LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // The title is set here, so a procedure that handles WM_NCCREATE without passing it on
            // leaves the text empty.
            if (cs) w->text = ToText(cs->lpszName);
            return TRUE;
        }
        case WM_SETTEXT: w->text = ToText(reinterpret_cast<LPCWSTR>(lParam)); return TRUE;
        case WM_GETTEXT: {
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            const int room = static_cast<int>(wParam);
            if (out == nullptr || room <= 0) return 0;
            const int n = std::min<int>(static_cast<int>(w->text.size()), room - 1);
            std::copy_n(w->text.data(), n, out);
            out[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint clears the invalid flag. Without that, PeekMessageW would keep returning
            // WM_PAINT for a window that doesn't handle painting.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SYSCOMMAND:
            // The platform uses the low four bits of the command for itself, so they are masked
            // off: 0xF063 counts as 0xF060. Closing goes through WM_CLOSE, which lets the window's
            // procedure refuse.
            if ((wParam & 0xFFF0) == SC_CLOSE) return SendMessageW(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_SETFONT: w->font = reinterpret_cast<HGDIOBJ>(wParam); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
        default: return 0;
    }
}

// The rectangle is ignored: a window is either wholly invalid or wholly valid. A null window marks
// the top-level windows but not their children.
BOOL WINAPI InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    if (hwnd == nullptr) {
        for (HWND t : TheState().topLevel)
            if (Window* w = Find(t)) w->invalid = true;
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    w->invalid = true;
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT*) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    w->invalid = false;
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // Sent directly, ahead of anything queued, and only if the window is invalid and no ancestor
    // is hidden.
    if (w->invalid && VisibleChain(w)) SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (rect) {
        *rect = w->invalid ? ClientSize(w) : RECT{0, 0, 0, 0};
    }
    return w->invalid ? TRUE : FALSE;
}

HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    if (paint) {
        *paint = PAINTSTRUCT{};
        // The device context is the window's handle under another type; nothing is allocated, so
        // EndPaint has nothing to release.
        paint->hdc = reinterpret_cast<HDC>(w->handle);
        paint->rcPaint = ClientSize(w);
    }
    w->invalid = false;
    return reinterpret_cast<HDC>(w->handle);
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    if (hwnd == GetDesktopWindow() && rect) {
        *rect = RECT{0, 0, kScreenWidth, kScreenHeight};
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    const Window* p = w->parent ? Find(w->parent) : nullptr;
    // A child's rect is relative to its parent's client area, so that origin is added; a top-level
    // rect is already in screen coordinates.
    const POINT o = p ? ClientOrigin(p) : POINT{0, 0};
    *rect = RECT{w->rect.left + o.x, w->rect.top + o.y, w->rect.right + o.x, w->rect.bottom + o.y};
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = ClientSize(w);
    return TRUE;
}

// Reverses ClientSize: a client area of 200 by 100 with WS_CAPTION grows by 3 left, right and
// below and 22 above, to 206 by 125.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
    if (!rect) return FALSE;
    const RECT inset = FrameInsets(style, exStyle);
    rect->left -= inset.left;
    rect->top -= inset.top;
    rect->right += inset.right;
    rect->bottom += inset.bottom;
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (!(flags & SWP_NOZORDER)) MoveInZOrder(hwnd, insertAfter);
    if (!(flags & (SWP_NOZORDER | SWP_NOACTIVATE)) && !w->parent) TheState().active = hwnd;
    // Worked out before left and top change: with SWP_NOSIZE the old right and bottom edges still
    // match the old corner, and the size would come out wrong after the move.
    const LONG width = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : cx;
    const LONG height = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : cy;
    if (!(flags & SWP_NOMOVE)) {
        w->rect.left = x;
        w->rect.top = y;
    }
    const bool resized =
        width != w->rect.right - w->rect.left || height != w->rect.bottom - w->rect.top;
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
    // The window hears of its new client size, as from the platform's default processing.
    if (resized) {
        const RECT c = ClientSize(w);
        SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
        // The WM_SIZE handler may have destroyed the window, so w must not be used from here on;
        // the steps below go by handle.
        if (!Find(hwnd)) return TRUE;
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // SWP_NOZORDER makes the null insertAfter irrelevant and also keeps SetWindowPos from
    // activating the window.
    if (!SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER)) return FALSE;
    if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = ClientOrigin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = ClientOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    const POINT a = from ? ClientOrigin(Find(from)) : POINT{0, 0};
    const POINT b = to ? ClientOrigin(Find(to)) : POINT{0, 0};
    // Null stands for the screen, with origin 0, 0. From a client origin of (103, 72) to one of
    // (113, 92) the shift is (-10, -20), so the point (10, 20) becomes (0, 0). The shift is also
    // returned, dx in the low word and dy in the high.
    const LONG dx = a.x - b.x;
    const LONG dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// Takes the topmost visible top-level window holding the point, then goes down level by level to
// the deepest child that holds it. Right and bottom edges are outside, so touching windows don't
// both claim a point.
HWND WINAPI WindowFromPoint(POINT pt) {
    auto contains = [](HWND h, POINT p) {
        RECT r;
        return GetWindowRect(h, &r) && p.x >= r.left && p.x < r.right && p.y >= r.top &&
               p.y < r.bottom;
    };
    // Group boxes and plain statics let the pointer through, as on the platform.
    auto transparent = [](const Window* w) {
        if (SameClassName(w->className, u"Static")) return !(w->style & SS_NOTIFY);
        return SameClassName(w->className, u"Button") && (w->style & BS_TYPEMASK) == BS_GROUPBOX;
    };
    const auto& tops = TheState().topLevel;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = Find(*it);
        if (!w || !(w->style & WS_VISIBLE) || !contains(*it, pt)) continue;
        HWND hit = *it;
        for (bool descended = true; descended;) {
            descended = false;
            // Children are listed topmost first, so the first match is the one on top. When none
            // matches, descended stays false and the current window is the answer.
            for (HWND c : Find(hit)->children) {
                Window* cw = Find(c);
                if (cw && (cw->style & WS_VISIBLE) && !transparent(cw) && contains(c, pt)) {
                    hit = c;
                    descended = true;
                    break;
                }
            }
        }
        return hit;
    }
    return nullptr;
}

int WINAPI GetSystemMetrics(int index) {
    if (index == SM_CXSCREEN) return kScreenWidth;
    if (index == SM_CYSCREEN) return kScreenHeight;
    switch (index) {
        case SM_CXBORDER:
        case SM_CYBORDER: return kBorder;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return kDlgFrame;
        case SM_CXFRAME:
        case SM_CYFRAME: return kSizeFrame;
        case SM_CYCAPTION: return kCaption;
        case SM_CYSMCAPTION: return kSmallCaption;
        case SM_CXEDGE:
        case SM_CYEDGE: return kEdge;
        case SM_CXVSCROLL: return kVScroll;
        default: break;
    }
    return 0;
}

BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = Find(hwnd);
    if (!w || bar != SB_VERT) return FALSE;
    const DWORD before = w->style;
    if (show)
        w->style |= WS_VSCROLL;
    else
        w->style &= ~static_cast<DWORD>(WS_VSCROLL);
    // The client area changes size with it.
    if (w->style != before) {
        // The bar takes 17 pixels off the client width, so the window is told its new size; asking
        // for the state it already has sends nothing.
        const RECT c = ClientSize(w);
        SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    }
    return TRUE;
}

int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL) {
    Window* w = Find(hwnd);
    if (!w || !info || bar != SB_VERT) return 0;
    SCROLLINFO& s = w->scroll;
    if (info->fMask & SIF_RANGE) {
        s.nMin = info->nMin;
        s.nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE) s.nPage = info->nPage;
    if (info->fMask & SIF_POS) s.nPos = info->nPos;
    // The position stays where the page still fits in the range, as on the platform.
    const int top = std::max(s.nMin, s.nMax - std::max(0, static_cast<int>(s.nPage) - 1));
    // With range 0 to 99 and page 10, top is 99 - 9 = 90, so position 95 becomes 90. A page larger
    // than the range makes top equal nMin, which also keeps the clamp's limits in order.
    s.nPos = std::clamp(s.nPos, s.nMin, top);
    return s.nPos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    Window* w = Find(hwnd);
    if (!w || !info || bar != SB_VERT) return FALSE;
    const UINT mask = info->fMask;
    const SCROLLINFO& s = w->scroll;
    if (mask & SIF_RANGE) {
        info->nMin = s.nMin;
        info->nMax = s.nMax;
    }
    if (mask & SIF_PAGE) info->nPage = s.nPage;
    if (mask & SIF_POS) info->nPos = s.nPos;
    // No thumb drag is tracked separately, so the tracking position is the current position.
    if (mask & SIF_TRACKPOS) info->nTrackPos = s.nPos;
    return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd) {
    const HWND old = TheState().capture;
    // An unknown handle clears the capture rather than leaving the old one in place.
    TheState().capture = Find(hwnd) ? hwnd : nullptr;
    return old;
}

BOOL WINAPI ReleaseCapture() {
    TheState().capture = nullptr;
    return TRUE;
}

HWND WINAPI GetCapture() { return TheState().capture; }

// The window losing the focus hears of it first, then the one gaining it, as on the platform.
HWND WINAPI SetFocus(HWND hwnd) {
    const HWND old = TheState().focus;
    if (hwnd && !Find(hwnd)) return nullptr;
    if (hwnd == old) return old;
    if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have destroyed the window about to gain the focus; the focus is
    // then not moved to it.
    if (hwnd && !Find(hwnd)) return old;
    // Set between the two messages: GetFocus still gives the old window during WM_KILLFOCUS and
    // the new one during WM_SETFOCUS.
    TheState().focus = hwnd;
    if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND WINAPI GetFocus() { return TheState().focus; }

}  // extern "C"

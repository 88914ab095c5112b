/*
 * Stacks dialogs in a container window, each inside a frame window that paints a title bar and
 * folds its dialog when the bar is clicked. Adding, deleting, folding and scrolling change the
 * page list or the scroll position and then go through Layout, which measures the stack, sets the
 * scroll bar and places the frames. Each frame carries its RollupHost pointer in its window data,
 * so the window procedures can reach the host from a handle. NeighbourPage needs no host: it reads
 * the order of the pages from the windows themselves.
 */
#include "rollup_host.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kTitleHeight = 16;
constexpr int kPageGap = 2;
constexpr int kLinePixels = 16;  // one step of the scroll bar's arrows, a third of a notch

const MCHAR* const kFrameClass = _M("HostRollup");

// Valid for windows of kFrameClass, whose extra bytes hold the pointer at offset 0. It gives null
// for messages that arrive while the frame is being created, before Add has stored the pointer.
RollupHost* HostOf(HWND frame) {
    return reinterpret_cast<RollupHost*>(GetWindowLongPtrW(frame, 0));
}

#ifdef _WIN32
// On a real screen the frame shows the page's title above it, as a raised bar, with a
// sign that says whether a click there unfolds (+) or folds (-) the page.
void PaintTitle(HWND frame, HDC dc) {
    RECT bar;
    GetClientRect(frame, &bar);
    bar.bottom = kTitleHeight;
    FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNSHADOW));
    DrawEdge(dc, &bar, EDGE_RAISED, BF_RECT);
    MCHAR title[128] = {0};
    GetWindowTextW(frame, title, 128);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(dc, title, -1, &bar, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    const HWND dialog = GetWindow(frame, GW_CHILD);
    RECT sign{bar.left + 6, bar.top, bar.left + 20, bar.bottom};
    DrawTextW(dc, dialog && IsWindowVisible(dialog) ? L"-" : L"+", 1, &sign,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
#endif

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The y coordinate is signed and relative to the frame, so 0 to 15 falls on the title.
    if (msg == WM_LBUTTONDOWN && static_cast<SHORT>(HIWORD(lParam)) < kTitleHeight) {
        const HWND dialog = GetWindow(hwnd, GW_CHILD);
        // The dialog's present visibility is the new folded state: a visible one folds, a hidden
        // one unfolds.
        if (RollupHost* host = HostOf(hwnd); host && dialog)
            host->SetFolded(hwnd, IsWindowVisible(dialog) != FALSE);
        return 0;
    }
#ifdef _WIN32
    if (msg == WM_PAINT || msg == WM_PRINTCLIENT) {
        PAINTSTRUCT ps;
        // WM_PRINTCLIENT brings its own device context in wParam; BeginPaint and EndPaint belong
        // to WM_PAINT alone.
        HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
        if (dc) PaintTitle(hwnd, dc);
        if (msg == WM_PAINT) EndPaint(hwnd, &ps);
        return 0;
    }
#endif
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

namespace {

// Compares length and text, so a class whose name merely starts with kFrameClass does not match.
// Null gives false.
bool IsFrame(HWND w) {
    MCHAR cls[32] = {0};
    const int n = w ? GetClassNameW(w, cls, 32) : 0;
    const std::size_t want = std::char_traits<MCHAR>::length(kFrameClass);
    return n > 0 && static_cast<std::size_t>(n) == want &&
           std::char_traits<MCHAR>::compare(cls, kFrameClass, want) == 0;
}

}  // namespace

HWND NeighbourPage(HWND dialog, bool previous) {
    const HWND frame = GetParent(dialog);
    if (!IsFrame(frame)) return nullptr;
    // Pages stack top to bottom: their order is their frames' order on the screen.
    struct Page {
        LONG top;
        HWND dialog;
    };
    std::vector<Page> pages;
    // GetWindow walks siblings in z-order, which need not be the order on the screen, hence the
    // sort by top below.
    for (HWND f = GetWindow(GetParent(frame), GW_CHILD); f; f = GetWindow(f, GW_HWNDNEXT)) {
        const HWND d = GetWindow(f, GW_CHILD);
        if (!IsFrame(f) || !d) continue;
        // The given dialog stays in the list even when hidden, as its position is the starting
        // point.
        if (d != dialog && !IsWindowVisible(d)) continue;
        RECT r{};
        GetWindowRect(f, &r);
        pages.push_back(Page{r.top, d});
    }
    std::stable_sort(pages.begin(), pages.end(),
                     [](const Page& a, const Page& b) { return a.top < b.top; });
    const auto at = std::find_if(pages.begin(), pages.end(),
                                 [dialog](const Page& p) { return p.dialog == dialog; });
    if (at == pages.end()) return nullptr;
    const auto i = static_cast<std::size_t>(at - pages.begin());
    const std::size_t n = pages.size();
    // Adding n before subtracting keeps the unsigned index from going below zero. With three
    // pages, the one before page 0 is (0 + 3 - 1) % 3 = 2 and the one after page 2 is 0. A page
    // with no visible neighbour gets itself back.
    return pages[previous ? (i + n - 1) % n : (i + 1) % n].dialog;
}

void RegisterHostWindowClass(const MCHAR* name, WNDPROC proc, int extraBytes) {
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
#ifdef _WIN32
    // Win32 takes a system colour as a class brush when 1 is added to its index.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
#endif
    wc.lpszClassName = name;
    // The result is ignored because registering a name again simply fails, which lets Add call
    // this for each page.
    RegisterClassW(&wc);
}

// Returns the dialog, not the frame; that handle is what Delete expects. A template in memory wins
// over a named one. Null means that no page was added.
HWND RollupHost::Add(HINSTANCE hInst, const MCHAR* name, const DLGTEMPLATE* memory, DLGPROC proc,
                     const MCHAR* title, LPARAM param, DWORD flags, int category) {
    if (!name && !memory) return nullptr;  // no template: no frame to make and unmake
    RegisterHostWindowClass(kFrameClass, FrameProc, static_cast<int>(sizeof(void*)));
    HWND frame = CreateWindowExW(0, kFrameClass, title ? title : _M(""), WS_CHILD | WS_VISIBLE, 0,
                                 0, 10, 10, container_, nullptr, nullptr, nullptr);
    if (!frame) return nullptr;
    SetWindowLongPtrW(frame, 0, reinterpret_cast<LONG_PTR>(this));
    // The page joins the list before its dialog exists, so that pages it adds from its
    // initialisation come after it.
    pages_.push_back(Page{frame, nullptr, MSTR(title ? title : _M("")), flags, category});
    HWND dialog = memory ? CreateDialogIndirectParamW(hInst, memory, frame, proc, param)
                         : CreateDialogParamW(hInst, name, frame, proc, param);
    // Looked up again by frame: the dialog's initialisation may have added or deleted pages, which
    // can move the vector's elements.
    auto it = std::find_if(pages_.begin(), pages_.end(),
                           [frame](const Page& p) { return p.frame == frame; });
    if (!dialog) {
        if (it != pages_.end()) pages_.erase(it);
        DestroyWindow(frame);
        return nullptr;
    }
    if (it != pages_.end()) it->dialog = dialog;
    SetWindowPos(dialog, nullptr, 0, kTitleHeight, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(dialog, SW_SHOW);
    Layout();
    return dialog;
}

void RollupHost::Delete(HWND dialog) {
    auto it = std::find_if(pages_.begin(), pages_.end(),
                           [dialog](const Page& p) { return p.dialog == dialog; });
    if (it == pages_.end()) return;
    // Copied before the erase invalidates the iterator. Destroying the frame destroys the dialog
    // inside it, and by then the page has left the list.
    const HWND frame = it->frame;
    pages_.erase(it);
    DestroyWindow(frame);
    Layout();
}

void RollupHost::Clear() {
    // The list is read afresh on each round and the page removed before its window goes, so a
    // dialog that deletes another page while being destroyed does not upset the loop.
    while (!pages_.empty()) {
        const HWND frame = pages_.back().frame;
        pages_.pop_back();
        DestroyWindow(frame);
    }
}

void RollupHost::SetFolded(HWND frame, bool folded) {
    auto it = std::find_if(pages_.begin(), pages_.end(),
                           [frame](const Page& p) { return p.frame == frame; });
    if (it == pages_.end() || !it->dialog || it->folded == folded) return;
    it->folded = folded;
    // The keyboard leaves a page that folds away.
    if (HWND focus = GetFocus(); folded && focus && IsChild(it->dialog, focus)) SetFocus(frame);
    ShowWindow(it->dialog, folded ? SW_HIDE : SW_SHOW);
    Layout();
    InvalidateRect(frame, nullptr, TRUE);
}

// Takes any value, as Layout clamps it to the range the stack allows.
void RollupHost::ScrollTo(int pos) {
    scroll_ = pos;
    Layout();
}

// Works in two passes, heights first and positions second, because the scroll range depends on the
// total. Dialogs 100 and 50 pixels high give (16 + 100 + 2) + (16 + 50 + 2) = 186; folding the
// first leaves 18 + 68 = 86.
void RollupHost::Layout() {
    height_ = 0;
    for (const Page& p : pages_) {
        RECT r{0, 0, 0, 0};
        // A page whose dialog is still being created counts as a bare title bar.
        if (p.dialog) GetWindowRect(p.dialog, &r);
        height_ += kTitleHeight + (p.folded ? 0 : r.bottom - r.top) + kPageGap;
    }
    // The scroll bar only while the stack is taller than the container; the position
    // keeps the stack's end at the container's bottom or below.
    RECT client{0, 0, 0, 0};
    GetClientRect(container_, &client);
    const bool scrolls = height_ > client.bottom;
    // Acts only on a change. Showing or hiding the bar alters the client area, and the resulting
    // WM_SIZE can lead back here through RollupContainerMessage.
    if (scrolls != ((GetWindowLongW(container_, GWL_STYLE) & WS_VSCROLL) != 0)) {
        ShowScrollBar(container_, SB_VERT, scrolls ? TRUE : FALSE);
        GetClientRect(container_, &client);
    }
    scroll_ = scrolls ? std::clamp(scroll_, 0, height_ - static_cast<int>(client.bottom)) : 0;
    if (scrolls) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The bar's last position is nMax - nPage + 1, which equals the clamp's upper limit: for a
        // stack of 186 in a client area of 150, 185 - 150 + 1 = 36.
        info.nMax = height_ - 1;
        info.nPage = static_cast<UINT>(client.bottom);
        info.nPos = scroll_;
        SetScrollInfo(container_, SB_VERT, &info, TRUE);
    }
    int y = -scroll_;
    for (const Page& p : pages_) {
        RECT r{0, 0, 0, 0};
        if (p.dialog) GetWindowRect(p.dialog, &r);
        const int height = kTitleHeight + (p.folded ? 0 : r.bottom - r.top);
        SetWindowPos(p.frame, nullptr, 0, y, r.right - r.left, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        y += height + kPageGap;
    }
    InvalidateRect(container_, nullptr, TRUE);
}

bool RollupContainerMessage(HWND container, UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_VSCROLL && msg != WM_MOUSEWHEEL && msg != WM_SIZE) return false;
    RollupHost* host = nullptr;
    // The host is found through the first frame among the children, so a container without pages
    // reports the message as not handled.
    for (HWND c = GetWindow(container, GW_CHILD); c && !host; c = GetWindow(c, GW_HWNDNEXT))
        if (IsFrame(c)) host = HostOf(c);
    if (!host) return false;
    if (msg == WM_SIZE) {
        // Same position, new size: Layout clamps it again and decides whether the bar is still
        // needed.
        host->ScrollTo(host->ScrollPos());
        return true;
    }
    if (!(GetWindowLongW(container, GWL_STYLE) & WS_VSCROLL)) return false;
    RECT client{0, 0, 0, 0};
    GetClientRect(container, &client);
    int pos = host->ScrollPos();
    if (msg == WM_MOUSEWHEEL) {
        // Turning the wheel away from the user is positive and moves up. A full notch of 120 gives
        // 120 * 3 * 16 / 120 = 48 pixels; multiplying first lets a partial delta of 30 still give
        // 12.
        pos -= GET_WHEEL_DELTA_WPARAM(wParam) * 3 * kLinePixels / WHEEL_DELTA;
    } else {
        switch (LOWORD(wParam)) {
            case SB_LINEUP: pos -= kLinePixels; break;
            case SB_LINEDOWN: pos += kLinePixels; break;
            case SB_PAGEUP: pos -= client.bottom; break;
            case SB_PAGEDOWN: pos += client.bottom; break;
            case SB_TOP: pos = 0; break;
            // Far beyond the end of the stack; Layout brings it back to the last position.
            case SB_BOTTOM: pos = 1 << 30; break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION: {
                SCROLLINFO info{};
                info.cbSize = sizeof info;
                // Read from the bar because the message itself carries only 16 bits of the thumb's
                // position.
                info.fMask = SIF_TRACKPOS;
                GetScrollInfo(container, SB_VERT, &info);
                pos = info.nTrackPos;
                break;
            }
            default: return true;
        }
    }
    host->ScrollTo(pos);
    return true;
}

#include "rollup_host.h"

#include <algorithm>

namespace {

constexpr int kTitleHeight = 16;
const MCHAR* const kFrameClass = _M("HostRollup");

#ifdef _WIN32
// On a real screen the frame shows the page's title above it, as a raised bar.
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
}
#endif

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
#ifdef _WIN32
    if (msg == WM_PAINT || msg == WM_PRINTCLIENT) {
        PAINTSTRUCT ps;
        HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
        if (dc) PaintTitle(hwnd, dc);
        if (msg == WM_PAINT) EndPaint(hwnd, &ps);
        return 0;
    }
#endif
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterHostWindowClass(const MCHAR* name, WNDPROC proc, int extraBytes) {
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
#ifdef _WIN32
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
#endif
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

HWND RollupHost::Add(HINSTANCE hInst, const MCHAR* name, const DLGTEMPLATE* memory, DLGPROC proc,
                     const MCHAR* title, LPARAM param, DWORD flags, int category) {
    if (!name && !memory) return nullptr;  // no template: no frame to make and unmake
    RegisterHostWindowClass(kFrameClass, FrameProc);
    HWND frame = CreateWindowExW(0, kFrameClass, title ? title : _M(""), WS_CHILD | WS_VISIBLE, 0,
                                 0, 10, 10, container_, nullptr, nullptr, nullptr);
    if (!frame) return nullptr;
    // The page joins the list before its dialog exists, so that pages it adds from its
    // initialisation come after it.
    pages_.push_back(Page{frame, nullptr, MSTR(title ? title : _M("")), flags, category});
    HWND dialog = memory ? CreateDialogIndirectParamW(hInst, memory, frame, proc, param)
                         : CreateDialogParamW(hInst, name, frame, proc, param);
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
    const HWND frame = it->frame;
    pages_.erase(it);
    DestroyWindow(frame);
    Layout();
}

void RollupHost::Clear() {
    while (!pages_.empty()) {
        const HWND frame = pages_.back().frame;
        pages_.pop_back();
        DestroyWindow(frame);
    }
}

void RollupHost::Layout() {
    int y = 0;
    for (const Page& p : pages_) {
        RECT r{0, 0, 0, 0};
        if (p.dialog) GetWindowRect(p.dialog, &r);
        const int height = kTitleHeight + (r.bottom - r.top);
        SetWindowPos(p.frame, nullptr, 0, y, r.right - r.left, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        y += height + 2;
    }
}

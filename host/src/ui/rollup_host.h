// Rollup pages stacked top to bottom in a container window: each page a titled frame
// holding the page's dialog. Shared by the material editor and the command panel.
#pragma once
#include <windows.h>

#include <vector>

#include "sdk/wstr.h"

class RollupHost {
public:
    explicit RollupHost(HWND container) : container_(container) {}
    ~RollupHost() { Clear(); }
    RollupHost(const RollupHost&) = delete;
    RollupHost& operator=(const RollupHost&) = delete;

    HWND Add(HINSTANCE hInst, const MCHAR* name, const DLGTEMPLATE* memory, DLGPROC proc,
             const MCHAR* title, LPARAM param, DWORD flags, int category);
    void Delete(HWND dialog);
    void Clear();

    int Count() const { return static_cast<int>(pages_.size()); }
    // A folded page shows its title bar only; a click on the title folds and unfolds.
    void SetFolded(HWND frame, bool folded);
    // The stack's top is this many pixels above the container's; a stack taller than the
    // container gets a scroll bar.
    void ScrollTo(int pos);
    int ScrollPos() const { return scroll_; }
    HWND Dialog(int i) const {
        return Valid(i) ? pages_[static_cast<std::size_t>(i)].dialog : nullptr;
    }
    MSTR Title(int i) const {
        return Valid(i) ? pages_[static_cast<std::size_t>(i)].title : MSTR();
    }
    int Category(int i) const {
        return Valid(i) ? pages_[static_cast<std::size_t>(i)].category : 0;
    }
    DWORD Flags(int i) const { return Valid(i) ? pages_[static_cast<std::size_t>(i)].flags : 0; }

private:
    struct Page {
        HWND frame;
        HWND dialog;
        MSTR title;
        DWORD flags;
        int category;
        bool folded = false;
    };
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    void Layout();

    HWND container_;
    std::vector<Page> pages_;
    int scroll_ = 0;
    int height_ = 0;  // of the whole stack, folded pages as title bars
};

// What the container of a stack does with the messages that scroll it (WM_VSCROLL,
// WM_MOUSEWHEEL) and with its new size (WM_SIZE); false for a window that holds no stack,
// and for a wheel turned over a stack with nothing to scroll.
bool RollupContainerMessage(HWND container, UINT msg, WPARAM wParam, LPARAM lParam);

// The dialog of the page below (or above) the page whose dialog is given, in the same
// stack, wrapping around; pages whose dialog is hidden are passed over. Null for a dialog
// that is no page.
HWND NeighbourPage(HWND dialog, bool previous);

// Registers one of the host's own window classes for every module to use (CS_GLOBALCLASS),
// with extraBytes of window data; a class already registered stays as it is.
void RegisterHostWindowClass(const MCHAR* name, WNDPROC proc, int extraBytes = 0);

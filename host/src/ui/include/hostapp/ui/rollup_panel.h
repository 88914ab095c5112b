// The rollup side of a host window that stacks plug-ins' pages (the material editor, the
// command panel): the page calls of the SDK interface the window serves (Base: IMtlParams
// or Interface), answered from one stack of pages in a container window, and what tests
// read back of that stack. Pages come and go with the stack; the window that derives from
// this one names the container once it exists and drops the stack before it goes.
// Threads: user-interface thread only.
#pragma once
#include <sdk/export.h>
#include <memory>

#include <sdk/imtledit.h>
#include <sdk/utilapi.h>

class RollupHost;

template <class Base>
class HOST_APP_API RollupPanel : public Base {
public:
    ~RollupPanel() override;
    RollupPanel(const RollupPanel&) = delete;
    RollupPanel& operator=(const RollupPanel&) = delete;

    // Page i from the top: its dialog, title, category and flags (null, empty or 0 past the
    // last page).
    int RollupCount() const;
    HWND RollupDialog(int i) const;
    MSTR RollupTitle(int i) const;
    int RollupCategory(int i) const;
    DWORD RollupFlags(int i) const;
    // How many background mouse messages the pages have passed on.
    int MouseMessageCount() const { return mouseMessages_; }

    HWND AddRollupPage(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc,
                       const MCHAR* title, LPARAM param = 0, DWORD flags = 0,
                       int category = ROLLUP_CAT_STANDARD) override;
    HWND AddRollupPage(HINSTANCE hInst, DLGTEMPLATE* dlgTemplate, DLGPROC dlgProc,
                       const MCHAR* title, LPARAM param = 0, DWORD flags = 0,
                       int category = ROLLUP_CAT_STANDARD) override;
    void DeleteRollupPage(HWND hRollup) override;
    // Out of line: only the library's instances exist (see below), and what a program's
    // panel does not override comes from them.
    void RollupMouseMessage(HWND, UINT, WPARAM, LPARAM) override;

protected:
    RollupPanel();
    // Pages stack in container from now on.
    void StackRollupsIn(HWND container);
    // Removes every page.
    void ClearRollups();
    // Removes every page and the stack; no page may be added after.
    void DropRollups();

private:
    std::unique_ptr<RollupHost> rollups_;
    int mouseMessages_ = 0;
};

extern template class RollupPanel<IMtlParams>;
extern template class RollupPanel<Interface>;

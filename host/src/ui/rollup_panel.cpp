/*
 * Implements the rollup calls of a panel interface by passing them to a RollupHost that the panel
 * owns. StackRollupsIn creates that host and has to come before pages are added, deleted or
 * queried; DropRollups ends it.
 */
#include "hostapp/ui/rollup_panel.h"

#include "rollup_host.h"

template <class Base>
RollupPanel<Base>::RollupPanel() = default;

template <class Base>
RollupPanel<Base>::~RollupPanel() = default;

template <class Base>
void RollupPanel<Base>::StackRollupsIn(HWND container) {
    // Calling this again replaces the stack, and the old host destroys its pages as it goes.
    rollups_ = std::make_unique<RollupHost>(container);
}

template <class Base>
void RollupPanel<Base>::ClearRollups() {
    // Removes the pages but keeps the host, so new ones can be added straight away.
    if (rollups_) rollups_->Clear();
}

template <class Base>
void RollupPanel<Base>::DropRollups() {
    // The host's destructor destroys the frames, so this belongs before the container's own
    // destruction, as in MaterialEditor's destructor.
    rollups_.reset();
}

template <class Base>
int RollupPanel<Base>::RollupCount() const {
    return rollups_->Count();
}

template <class Base>
HWND RollupPanel<Base>::RollupDialog(int i) const {
    return rollups_->Dialog(i);
}

template <class Base>
MSTR RollupPanel<Base>::RollupTitle(int i) const {
    return rollups_->Title(i);
}

template <class Base>
int RollupPanel<Base>::RollupCategory(int i) const {
    return rollups_->Category(i);
}

template <class Base>
DWORD RollupPanel<Base>::RollupFlags(int i) const {
    return rollups_->Flags(i);
}

template <class Base>
HWND RollupPanel<Base>::AddRollupPage(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc,
                                      const MCHAR* title, LPARAM param, DWORD flags, int category) {
    return rollups_->Add(hInst, dlgTemplate, nullptr, dlgProc, title, param, flags, category);
}

template <class Base>
HWND RollupPanel<Base>::AddRollupPage(HINSTANCE hInst, DLGTEMPLATE* dlgTemplate, DLGPROC dlgProc,
                                      const MCHAR* title, LPARAM param, DWORD flags, int category) {
    return rollups_->Add(hInst, nullptr, dlgTemplate, dlgProc, title, param, flags, category);
}

template <class Base>
void RollupPanel<Base>::DeleteRollupPage(HWND hRollup) {
    // Expects the dialog handle that AddRollupPage returned; an unknown handle is ignored.
    rollups_->Delete(hRollup);
}

template <class Base>
void RollupPanel<Base>::RollupMouseMessage(HWND, UINT, WPARAM, LPARAM) {
    // The message is counted and has no other effect.
    ++mouseMessages_;
}

// The member definitions are visible only here, so a panel over another interface needs its own
// instantiation line to link.
template class RollupPanel<IMtlParams>;
template class RollupPanel<Interface>;

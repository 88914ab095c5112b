// The drag-and-drop engine and the editor panels' map and material managers.
#include "hostapp/ui/drag_and_drop.h"

#include "sdk/imtl.h"
#include "sdk/ref.h"
#include "control_state.h"
#include "slot_change.h"

#include <algorithm>
#include <vector>

namespace {

// The answer to the copy-or-instance question, which a real host asks the user.
DropChoice& TheDropChoice() {
    // One answer for the whole process, Instance until HostSetDropChoice changes it; it stays in
    // force for later drags too.
    static DropChoice choice = DropChoice::Instance;
    return choice;
}

}  // namespace

DADMgr* HostDADMgrOf(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    // The message is private to the button class, and another class could give the same number a
    // different meaning, so the class is checked before sending.
    if (!hostui::HasClass(hwnd, hostui::kCustButtonClass)) return nullptr;
    return reinterpret_cast<DADMgr*>(SendMessageW(hwnd, hostui::CCM_GET_DADMGR, 0, 0));
}

void HostSetDropChoice(DropChoice choice) { TheDropChoice() = choice; }
DropChoice HostDropChoice() { return TheDropChoice(); }

namespace {

DragResult& LastResult() {
    static DragResult last = DragResult::NotStarted;
    return last;
}

DragResult RunDrag(HWND from, HWND to, POINT pointInTo);

}  // namespace

DragResult HostLastDragResult() { return LastResult(); }
void HostResetLastDragResult() { LastResult() = DragResult::NotStarted; }

DragResult HostDragAndDrop(HWND from, HWND to, POINT pointInTo) {
    LastResult() = RunDrag(from, to, pointInTo);
    return LastResult();
}

namespace {

// Runs a whole drag in one call, without mouse input. The source is asked for type and object
// first, then the target for consent, and the copy is made last, so a refused or cancelled drag
// creates nothing.
DragResult RunDrag(HWND from, HWND to, POINT pointInTo) {
    DADMgr* source = HostDADMgrOf(from);
    if (!source) return DragResult::NotStarted;
    const POINT origin{0, 0};
    const SClass_ID type = source->GetDragType(from, origin);
    if (type == 0) return DragResult::NotStarted;
    DADMgr* target = HostDADMgrOf(to);
    // When one manager serves both ends it may handle the move itself; no object is then fetched
    // and OkToDrop is not asked.
    if (target && target == source && source->LetMeHandleLocalDAD()) {
        source->LocalDragAndDrop(from, to, pointInTo);
        return DragResult::Local;
    }
    ReferenceTarget* dragged = source->GetInstance(from, origin, type);
    // Dropping null would empty the target's slot and free what it held.
    if (!dragged) return DragResult::Empty;
    if (!target || !target->OkToDrop(dragged, from, to, pointInTo, type, FALSE))
        return DragResult::Refused;

    // A source that allows only copies bypasses the stored answer altogether, even when that
    // answer is Cancel.
    const DropChoice choice =
        source->CopyOnly(from, origin, type) ? DropChoice::Copy : TheDropChoice();
    if (choice == DropChoice::Cancel) return DragResult::Cancelled;
    if (choice == DropChoice::Instance) {
        target->Drop(dragged, to, pointInTo, type, source, FALSE);
        return DragResult::Dropped;
    }
    ReferenceTarget* copy = CloneRefHierarchy(dragged);
    if (!copy) return DragResult::Refused;
    target->Drop(copy, to, pointInTo, type, source, TRUE);
    // Drop may return without storing the copy, as PanelSlotDADMgr does for a slot it cannot find.
    // A copy that nothing references is deleted here; one that was taken stays.
    copy->MaybeAutoDelete();
    return DragResult::Dropped;
}

// Whether target is root or lies anywhere in root's references: dropping root there as
// an instance would make a loop, which the reference system refuses after the fact.
bool Holds(ReferenceTarget* root, ReferenceTarget* target) {
    std::vector<ReferenceTarget*> pending{root};
    std::vector<ReferenceTarget*> seen;
    while (!pending.empty()) {
        ReferenceTarget* t = pending.back();
        pending.pop_back();
        // Objects may be shared by several owners, so visited ones are skipped; this saves
        // repeated walks and ends the search even on a loop. Empty references come up as null and
        // are skipped too.
        if (!t || std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
        if (t == target) return true;
        seen.push_back(t);
        for (int i = 0, n = t->NumRefs(); i < n; ++i) pending.push_back(t->GetReference(i));
    }
    return false;
}

// A null object fits if the type does, since it stands for emptying the slot. Otherwise, with map
// A holding map B, dropping A into a slot of B is refused, because Holds finds B below A.
bool Fits(ReferenceTarget* dropThis, SClass_ID type, SClass_ID wanted, ParamDlg* dlg) {
    if (type != wanted || !dlg) return false;
    if (!dropThis) return true;
    return dropThis->SuperClassID() == wanted && !Holds(dropThis, dlg->GetThing());
}

}  // namespace

// The check for a material protects the cast to Mtl in GetInstance: a map has map slots but no
// material slots.
MtlBase* PanelSlotDADMgr::Owner() const {
    ReferenceTarget* thing = dlg_ ? dlg_->GetThing() : nullptr;
    if (!thing || (kind_ == MATERIAL_CLASS_ID && thing->SuperClassID() != MATERIAL_CLASS_ID))
        return nullptr;
    return static_cast<MtlBase*>(thing);
}

// A negative result means the window is none of the dialog's slots, or that there is no dialog.
int PanelSlotDADMgr::SlotOf(HWND hwnd) const {
    if (!dlg_) return -1;
    return kind_ == TEXMAP_CLASS_ID ? dlg_->FindSubTexFromHWND(hwnd)
                                    : dlg_->FindSubMtlFromHWND(hwnd);
}

// An empty slot has nothing to drag; letting it go elsewhere must not empty that slot.
SClass_ID PanelSlotDADMgr::GetDragType(HWND hwnd, POINT p) {
    return GetInstance(hwnd, p, kind_) ? kind_ : 0;
}

BOOL PanelSlotDADMgr::OkToDrop(ReferenceTarget* dropThis, HWND hfrom, HWND hto, POINT,
                               SClass_ID type, BOOL) {
    // Letting go over the button where the drag began is refused, as it would only put the slot's
    // own content back.
    if (hfrom == hto || !Fits(dropThis, type, kind_, dlg_)) return FALSE;
    return SlotOf(hto) >= 0 && Owner() ? TRUE : FALSE;
}

ReferenceTarget* PanelSlotDADMgr::GetInstance(HWND hwnd, POINT, SClass_ID) {
    MtlBase* owner = Owner();
    const int slot = SlotOf(hwnd);
    // GetDragType relies on this null: a missing owner, an unknown slot and an empty one all make
    // it report nothing to drag.
    if (!owner || slot < 0) return nullptr;
    if (kind_ == TEXMAP_CLASS_ID) return owner->GetSubTexmap(slot);
    return static_cast<Mtl*>(owner)->GetSubMtl(slot);
}

// Repeats the checks for owner, slot and type instead of relying on an earlier OkToDrop, and does
// nothing when one fails. A null object gets through and empties the slot.
void PanelSlotDADMgr::Drop(ReferenceTarget* dropThis, HWND hwnd, POINT, SClass_ID type, DADMgr*,
                           BOOL) {
    MtlBase* owner = Owner();
    const int slot = SlotOf(hwnd);
    if (!owner || slot < 0 || type != kind_) return;
    if (dropThis && dropThis->SuperClassID() != kind_) return;
    const bool material = kind_ == MATERIAL_CLASS_ID;
    hostui::ChangeSlot(owner, slot, material, static_cast<MtlBase*>(dropThis),
                       material ? _M("Drop Material") : _M("Drop Map"));
}

// Takes the same route as a drop of null, through ChangeSlot, but under its own label. A window
// that is no slot is ignored.
void PanelSlotDADMgr::ClearSlot(HWND hwnd) {
    MtlBase* owner = Owner();
    const int slot = SlotOf(hwnd);
    if (!owner || slot < 0) return;
    const bool material = kind_ == MATERIAL_CLASS_ID;
    hostui::ChangeSlot(owner, slot, material, nullptr,
                       material ? _M("Clear Material") : _M("Clear Map"));
}

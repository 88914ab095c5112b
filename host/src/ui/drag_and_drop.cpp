// The drag-and-drop engine and the editor panels' map and material managers.
#include "hostapp/drag_and_drop.h"

#include "sdk/imtl.h"
#include "sdk/ref.h"
#include "control_state.h"

#include <algorithm>
#include <vector>

namespace {

// The answer to the copy-or-instance question, which a real host asks the user.
DropChoice& TheDropChoice() {
    // One answer for the whole process, Instance until HostSetDropChoice changes it. Whoever
    // changes it for one drop should put the old value back, as ui_driver::DragAndDrop does.
    static DropChoice choice = DropChoice::Instance;
    return choice;
}

// The cast isn't checked, so the dialog must be editing a material or a map. MtlOf below tests the
// class id because it needs a material in particular.
MtlBase* ThingOf(ParamDlg* dlg) { return dlg ? static_cast<MtlBase*>(dlg->GetThing()) : nullptr; }

}  // namespace

DADMgr* HostDADMgrOf(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    // Only buttons of the host's own class are asked, since the private message would mean nothing
    // to another window class.
    if (!hostui::HasClass(hwnd, hostui::kCustButtonClass)) return nullptr;
    return reinterpret_cast<DADMgr*>(SendMessageW(hwnd, hostui::CCM_GET_DADMGR, 0, 0));
}

void HostSetDropChoice(DropChoice choice) { TheDropChoice() = choice; }
DropChoice HostDropChoice() { return TheDropChoice(); }

namespace {

DragResult& LastResult() {
    // Keeps the outcome of a drag that was started inside a window's message handling, where no
    // return value reaches the caller. ui_driver::DragAndDrop resets it, releases the button and
    // then reads it.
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

DragResult RunDrag(HWND from, HWND to, POINT pointInTo) {
    DADMgr* source = HostDADMgrOf(from);
    if (!source) return DragResult::NotStarted;
    const POINT origin{0, 0};
    const SClass_ID type = source->GetDragType(from, origin);
    // A zero type means that there is nothing to pick up, as the managers below answer for an
    // empty slot.
    if (type == 0) return DragResult::NotStarted;
    DADMgr* target = HostDADMgrOf(to);
    // When both buttons share one manager and it asks for local drags, it does the whole job.
    // OkToDrop, the copy question and Drop are then all skipped.
    if (target && target == source && source->LetMeHandleLocalDAD()) {
        source->LocalDragAndDrop(from, to, pointInTo);
        return DragResult::Local;
    }
    ReferenceTarget* dragged = source->GetInstance(from, origin, type);
    // Dropping null would empty the target's slot and free what it held.
    if (!dragged) return DragResult::Empty;
    if (!target || !target->OkToDrop(dragged, from, to, pointInTo, type, FALSE))
        return DragResult::Refused;

    // A source that only gives copies overrides the stored choice, even Cancel.
    const DropChoice choice =
        source->CopyOnly(from, origin, type) ? DropChoice::Copy : TheDropChoice();
    if (choice == DropChoice::Cancel) return DragResult::Cancelled;
    if (choice == DropChoice::Instance) {
        target->Drop(dragged, to, pointInTo, type, source, FALSE);
        return DragResult::Dropped;
    }
    // Clones the dragged object together with what it references, so later edits to the copy leave
    // the source alone.
    ReferenceTarget* copy = CloneRefHierarchy(dragged);
    if (!copy) return DragResult::Refused;
    target->Drop(copy, to, pointInTo, type, source, TRUE);
    // Drop may return without placing the copy, as TexDADMgr::Drop does for an unknown slot. This
    // call gives an unreferenced copy the chance to delete itself, so it must come after Drop.
    copy->MaybeAutoDelete();
    return DragResult::Dropped;
}

}  // namespace

namespace {

// Whether target is root or lies anywhere in root's references: dropping root there as
// an instance would make a loop, which the reference system refuses after the fact.
bool Holds(ReferenceTarget* root, ReferenceTarget* target) {
    std::vector<ReferenceTarget*> pending{root};
    std::vector<ReferenceTarget*> seen;
    while (!pending.empty()) {
        ReferenceTarget* t = pending.back();
        pending.pop_back();
        // Empty references are pushed as null and dropped here. The seen list keeps an object
        // shared by several parents from being walked twice and ends the walk if references loop.
        if (!t || std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
        // Tested before the references are followed, so a root that is itself the target counts as
        // held. With A referring to B and B to C, Holds(A, C) is true and Holds(C, A) is false.
        if (t == target) return true;
        seen.push_back(t);
        for (int i = 0, n = t->NumRefs(); i < n; ++i) pending.push_back(t->GetReference(i));
    }
    return false;
}

Mtl* MtlOf(ParamDlg* dlg) {
    ReferenceTarget* thing = dlg ? dlg->GetThing() : nullptr;
    // Gives null when the panel edits a map, since only materials have sub-material slots. The
    // class id check is what makes the downcast valid.
    return thing && thing->SuperClassID() == MATERIAL_CLASS_ID ? static_cast<Mtl*>(thing) : nullptr;
}

bool Fits(ReferenceTarget* dropThis, SClass_ID type, SClass_ID wanted, ParamDlg* dlg) {
    // Also refuses a missing dialog, so both OkToDrop methods can use dlg_ without a test of their
    // own once Fits has passed.
    if (type != wanted || !dlg) return false;
    if (!dropThis) return true;
    return dropThis->SuperClassID() == wanted && !Holds(dropThis, dlg->GetThing());
}

}  // namespace

// An empty slot has nothing to drag; letting it go elsewhere must not empty that slot.
SClass_ID TexDADMgr::GetDragType(HWND hwnd, POINT p) {
    return GetInstance(hwnd, p, TEXMAP_CLASS_ID) ? TEXMAP_CLASS_ID : 0;
}

BOOL TexDADMgr::OkToDrop(ReferenceTarget* dropThis, HWND hfrom, HWND hto, POINT, SClass_ID type,
                         BOOL) {
    if (hfrom == hto || !Fits(dropThis, type, TEXMAP_CLASS_ID, dlg_)) return FALSE;
    // The dialog translates the button's window to a slot number, and a negative number means that
    // the button isn't one of its map slots.
    return dlg_->FindSubTexFromHWND(hto) >= 0 && ThingOf(dlg_) ? TRUE : FALSE;
}

ReferenceTarget* TexDADMgr::GetInstance(HWND hwnd, POINT, SClass_ID) {
    MtlBase* thing = ThingOf(dlg_);
    const int slot = dlg_ ? dlg_->FindSubTexFromHWND(hwnd) : -1;
    // Null covers several cases alike: no dialog, nothing being edited, an unknown button or an
    // empty slot. GetDragType turns each of them into 0.
    return thing && slot >= 0 ? thing->GetSubTexmap(slot) : nullptr;
}

void TexDADMgr::Drop(ReferenceTarget* dropThis, HWND hwnd, POINT, SClass_ID type, DADMgr*, BOOL) {
    MtlBase* thing = ThingOf(dlg_);
    const int slot = dlg_ ? dlg_->FindSubTexFromHWND(hwnd) : -1;
    // Tests again what OkToDrop tested, because Drop can be called without it.
    if (!thing || slot < 0 || type != TEXMAP_CLASS_ID) return;
    // Guards the cast below. A null dropThis passes and goes on to SetSubTexmap as null, so
    // callers that don't mean that must stop earlier, as RunDrag does.
    if (dropThis && dropThis->SuperClassID() != TEXMAP_CLASS_ID) return;
    thing->SetSubTexmap(slot, static_cast<Texmap*>(dropThis));
}

SClass_ID MtlDADMgr::GetDragType(HWND hwnd, POINT p) {
    return GetInstance(hwnd, p, MATERIAL_CLASS_ID) ? MATERIAL_CLASS_ID : 0;
}

BOOL MtlDADMgr::OkToDrop(ReferenceTarget* dropThis, HWND hfrom, HWND hto, POINT, SClass_ID type,
                         BOOL) {
    if (hfrom == hto || !Fits(dropThis, type, MATERIAL_CLASS_ID, dlg_)) return FALSE;
    // Matches the map manager's test, but goes through MtlOf, so a panel that edits a map refuses
    // materials.
    return dlg_->FindSubMtlFromHWND(hto) >= 0 && MtlOf(dlg_) ? TRUE : FALSE;
}

ReferenceTarget* MtlDADMgr::GetInstance(HWND hwnd, POINT, SClass_ID) {
    Mtl* mtl = MtlOf(dlg_);
    const int slot = dlg_ ? dlg_->FindSubMtlFromHWND(hwnd) : -1;
    return mtl && slot >= 0 ? mtl->GetSubMtl(slot) : nullptr;
}

void MtlDADMgr::Drop(ReferenceTarget* dropThis, HWND hwnd, POINT, SClass_ID type, DADMgr*, BOOL) {
    Mtl* mtl = MtlOf(dlg_);
    const int slot = dlg_ ? dlg_->FindSubMtlFromHWND(hwnd) : -1;
    if (!mtl || slot < 0 || type != MATERIAL_CLASS_ID) return;
    // Guards the cast to Mtl. As with maps, null passes and is handed to the slot.
    if (dropThis && dropThis->SuperClassID() != MATERIAL_CLASS_ID) return;
    mtl->SetSubMtl(slot, static_cast<Mtl*>(dropThis));
}

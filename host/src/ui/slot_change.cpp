/*
 * Changes one sub-material or sub-map slot and records the change for undo. ChangeSlot notes the
 * old occupant, runs the owner's setter, reads back what the slot then holds and files a
 * SlotRecord if that differs. The record later swaps the two objects in either direction.
 */
#include "slot_change.h"

#include <hostapp/core/target_keeper.h>
#include <sdk/hold.h>

namespace hostui {
namespace {

enum Kept : int { kOwner, kBefore, kAfter, kKeptCount };

// Zero for an owner that is not a material, so ChangeSlot's range check stops it before the casts
// to Mtl below.
int SlotCount(MtlBase* owner, bool material) {
    if (!material) return owner->NumSubTexmaps();
    return owner->SuperClassID() == MATERIAL_CLASS_ID ? static_cast<Mtl*>(owner)->NumSubMtls() : 0;
}

ReferenceTarget* InSlot(MtlBase* owner, bool material, int slot) {
    if (!material) return owner->GetSubTexmap(slot);
    return static_cast<Mtl*>(owner)->GetSubMtl(slot);
}

// The casts are unchecked: target has to be an Mtl for a material slot and a Texmap otherwise, or
// null.
void PutInSlot(MtlBase* owner, bool material, int slot, ReferenceTarget* target) {
    if (material)
        static_cast<Mtl*>(owner)->SetSubMtl(slot, static_cast<Mtl*>(target));
    else
        owner->SetSubTexmap(slot, static_cast<Texmap*>(target));
}

class SlotRecord : public RestoreObj {
public:
    SlotRecord(MtlBase* owner, int slot, bool material, ReferenceTarget* before)
        : keeper_(kKeptCount), slot_(slot), material_(material) {
        keeper_.Keep(kOwner, owner);
        keeper_.Keep(kBefore, before);
    }
    void SetAfter(ReferenceTarget* after) { keeper_.Keep(kAfter, after); }

    void Restore(int) override { Move(kAfter, kBefore); }
    void Redo() override { Move(kBefore, kAfter); }
    MSTR Description() override { return MSTR(_M("Slot")); }

private:
    // Where `from` is now: the recorded slot, or the one a change outside the history (a
    // panel's Swap) moved it to; nothing happens when the owner no longer holds it.
    void Move(int from, int to) {
        // Null once the owner is gone, and then undo and redo do nothing.
        auto* owner = static_cast<MtlBase*>(keeper_.Kept(kOwner));
        if (!owner) return;
        ReferenceTarget* now = keeper_.Kept(from);
        const int n = SlotCount(owner, material_);
        // The recorded slot is tried first, then the others in order. If slot 0 was recorded and
        // its object now sits in slot 2, the loop ends with at = 2 and the replacement goes there.
        int at = slot_ < n && InSlot(owner, material_, slot_) == now ? slot_ : -1;
        for (int i = 0; at < 0 && i < n; ++i)
            if (InSlot(owner, material_, i) == now) at = i;
        if (at >= 0) PutInSlot(owner, material_, at, keeper_.Kept(to));
    }

    KeptTargets keeper_;
    int slot_;
    bool material_;
};

}  // namespace

void ChangeSlot(MtlBase* owner, int slot, bool material, MtlBase* target, const MCHAR* name) {
    if (!owner || slot < 0 || slot >= SlotCount(owner, material)) return;
    ReferenceTarget* before = InSlot(owner, material, slot);
    theHold.Begin();
    // Made before the change, so that the old object outlives its release by the owner.
    auto* record = new SlotRecord(owner, slot, material, before);
    PutInSlot(owner, material, slot, target);
    // Read back rather than assumed to be target, since the setter may refuse it. An unchanged
    // slot leaves no record.
    ReferenceTarget* after = InSlot(owner, material, slot);
    if (after == before) {
        delete record;
    } else {
        record->SetAfter(after);
        theHold.Put(record);
    }
    theHold.Accept(name);
}

}  // namespace hostui

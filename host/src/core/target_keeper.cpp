/*
 * Parks targets in the slots of a private reference maker, whose records count as dependents and
 * so hold off orphan deletion. Keep notes whether a target already had dependents. Slots change
 * without deleting, so Release alone decides from that note.
 */
#include <hostapp/core/target_keeper.h>

class KeptTargets::Holder : public ReferenceMaker {
public:
    explicit Holder(int count) : targets_(static_cast<std::size_t>(count), nullptr) {}
    int NumRefs() override { return static_cast<int>(targets_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? targets_[static_cast<std::size_t>(i)] : nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        // Even a deleted target needs nothing here: its deletion clears the slot through
        // SetReference.
        return REF_SUCCEED;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < NumRefs()) targets_[static_cast<std::size_t>(i)] = target;
    }

private:
    std::vector<ReferenceTarget*> targets_;
};

KeptTargets::KeptTargets(int count)
    : holder_(new Holder(count)), shared_(static_cast<std::size_t>(count), false) {}

KeptTargets::~KeptTargets() {
    // Slots are emptied first because DeleteMe would delete any target left without dependents,
    // even one its owner keeps.
    for (int i = 0; i < holder_->NumRefs(); ++i) Release(i);
    holder_->DeleteMe();
}

bool KeptTargets::Keep(int i, ReferenceTarget* target) {
    if (i < 0 || i >= holder_->NumRefs()) return false;
    if (holder_->GetReference(i) == target) return true;
    Release(i);
    // Read before ReplaceReference, which makes the holder itself a dependent.
    const bool shared = target && target->HasDependents();
    // A refusal leaves the slot empty, the previous target being already released.
    if (holder_->ReplaceReference(i, target, FALSE) != REF_SUCCEED) return false;
    shared_[static_cast<std::size_t>(i)] = shared;
    return true;
}

ReferenceTarget* KeptTargets::Kept(int i) const { return holder_->GetReference(i); }

void KeptTargets::Release(int i) {
    ReferenceTarget* t = holder_->GetReference(i);
    if (!t) return;
    holder_->ReplaceReference(i, nullptr, FALSE);
    if (shared_[static_cast<std::size_t>(i)]) t->MaybeAutoDelete();
}

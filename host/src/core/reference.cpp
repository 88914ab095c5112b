// The reference system: dependency records, replacement, deletion of orphans,
// change propagation and cloning through a remap.
#include <hostapp/check/check.h>
#include <sdk/ioapi.h>
#include <sdk/ref.h>

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

struct HostReferenceAccess {
    static void AddDependency(ReferenceMaker* maker, ReferenceTarget* target) {
        maker->held_.push_back(target);
        for (auto& d : target->dependents_) {
            if (d.maker == maker) {
                ++d.count;
                return;
            }
        }
        target->dependents_.push_back({maker, 1});
    }

    // Drops one slot's record; false when the maker held no record of target.
    static bool RemoveDependency(ReferenceMaker* maker, ReferenceTarget* target) {
        auto& held = maker->held_;
        // From the back: what was referenced last is mostly released first, so a maker
        // holding many targets (the scene loader's holder) finds each at once.
        auto h = std::find(held.rbegin(), held.rend(), target);
        if (h == held.rend()) return false;
        *h = held.back();
        held.pop_back();
        auto& deps = target->dependents_;
        for (auto d = deps.begin(); d != deps.end(); ++d) {
            if (d->maker != maker) continue;
            if (--d->count == 0) deps.erase(d);
            break;
        }
        return true;
    }

    // Drops every record between maker and target (all slots at once).
    static void ForgetPair(ReferenceMaker* maker, ReferenceTarget* target) {
        auto& held = maker->held_;
        held.erase(std::remove(held.begin(), held.end(), target), held.end());
        auto& deps = target->dependents_;
        deps.erase(
            std::remove_if(deps.begin(), deps.end(),
                           [&](const ReferenceTarget::Dependent& d) { return d.maker == maker; }),
            deps.end());
    }

    static bool IsDependent(const ReferenceTarget* target, const ReferenceMaker* maker) {
        for (const auto& d : target->dependents_) {
            if (d.maker == maker) return true;
        }
        return false;
    }

    // A target that has just lost its last dependent is deleted, unless it is already going
    // or is in the middle of notifying (then it goes when the notification ends).
    static void DeleteIfOrphan(ReferenceTarget* target) {
        if (!target->dependents_.empty() || target->deleting_) return;
        if (target->notifyDepth_ > 0) {
            target->deleteWhenIdle_ = true;
            return;
        }
        target->DeleteMe();
    }

    // Tells each dependent the target is going and clears the slots that point at it.
    static void DetachDependents(ReferenceTarget* target) {
        PartID part = PART_ALL;
        auto deps = target->dependents_;
        for (const auto& d : deps) {
            if (!IsDependent(target, d.maker)) continue;
            part = PART_ALL;
            d.maker->NotifyRefChanged(FOREVER, target, part, REFMSG_TARGET_DELETED, FALSE);
        }
        deps = target->dependents_;
        for (const auto& d : deps) {
            ReferenceMaker* m = d.maker;
            int n = m->NumRefs();
            for (int i = 0; i < n; ++i) {
                if (m->GetReference(i) == target) m->SetReference(i, nullptr);
            }
            ForgetPair(m, target);
        }
        target->dependents_.clear();
    }

    // True when target, or anything it references, is `maker`.
    static bool Reaches(ReferenceTarget* from, const ReferenceMaker* maker) {
        std::vector<ReferenceMaker*> stack{from};
        std::unordered_set<ReferenceMaker*> seen{from};
        while (!stack.empty()) {
            ReferenceMaker* m = stack.back();
            stack.pop_back();
            if (m == maker) return true;
            int n = m->NumRefs();
            for (int i = 0; i < n; ++i) {
                ReferenceTarget* r = m->GetReference(i);
                if (r && seen.insert(r).second) stack.push_back(r);
            }
        }
        return false;
    }

    struct NotifyCall {
        Interval changeInt;
        PartID partID;
        RefMessage message;
        SClass_ID sclass;
        BOOL propagate;
        NotifyDependentsOption option;
        std::unordered_set<ReferenceMaker*> reached;
    };

    static void Notify(ReferenceTarget* target, ReferenceTarget* hTarget, NotifyCall& call) {
        ++target->notifyDepth_;
        auto deps = target->dependents_;
        for (const auto& d : deps) {
            ReferenceMaker* m = d.maker;
            // Earlier dependents may have released or deleted this one.
            if (!IsDependent(target, m)) continue;
            if (!call.reached.insert(m).second) continue;
            if (call.sclass != NOTIFY_ALL && m->SuperClassID() != call.sclass) continue;
            PartID part = call.partID;
            RefResult r =
                m->NotifyRefChanged(call.changeInt, hTarget, part, call.message, call.propagate);
            bool optedOut = r == REF_STOP && call.option == REFNOTIFY_ALLOW_OPT_OUT;
            if (call.propagate && !optedOut && m->IsRefTarget() && IsDependent(target, m)) {
                auto* next = static_cast<ReferenceTarget*>(m);
                if (!next->deleting_) Notify(next, next, call);
            }
        }
        if (--target->notifyDepth_ == 0 && target->deleteWhenIdle_) {
            target->deleteWhenIdle_ = false;
            DeleteIfOrphan(target);
        }
    }
};

using Access = HostReferenceAccess;

ReferenceMaker::~ReferenceMaker() {
    // One record at a time: targets not yet released still count this maker as a
    // dependent, so a cascade started by an earlier orphan cannot delete them.
    while (!held_.empty()) {
        ReferenceTarget* t = held_.back();
        Access::RemoveDependency(this, t);
        Access::DeleteIfOrphan(t);
    }
}

RefResult ReferenceMaker::ReplaceReference(int which, RefTargetHandle newTarget, BOOL deleteOld) {
    if (which < 0 || which >= NumRefs()) return REF_FAIL;
    ReferenceTarget* old = GetReference(which);
    if (old == newTarget) return REF_SUCCEED;
    if (newTarget) {
        if (newTarget->deleting_) return REF_FAIL;
        if (IsRefTarget() && Access::Reaches(newTarget, this)) return REF_FAIL;
    }
    SetReference(which, newTarget);
    // The new record goes first: deleting the old target must not orphan the new one.
    if (newTarget) Access::AddDependency(this, newTarget);
    if (old && Access::RemoveDependency(this, old) && deleteOld) Access::DeleteIfOrphan(old);
    return REF_SUCCEED;
}

RefResult ReferenceMaker::DeleteReference(int which) {
    return ReplaceReference(which, nullptr, TRUE);
}

RefResult ReferenceMaker::DeleteAllRefsFromMe() {
    int n = NumRefs();
    for (int i = 0; i < n; ++i) {
        if (GetReference(i)) ReplaceReference(i, nullptr, TRUE);
    }
    // Records left over from pointers the maker moved or dropped on its own.
    while (!held_.empty()) {
        ReferenceTarget* t = held_.back();
        Access::RemoveDependency(this, t);
        Access::DeleteIfOrphan(t);
    }
    return REF_SUCCEED;
}

IOResult ReferenceMaker::Save(ISave*) { return IO_OK; }
IOResult ReferenceMaker::Load(ILoad*) { return IO_OK; }

void ReferenceMaker::DeleteMe() {
    if (IsRefTarget()) {
        auto* self = static_cast<ReferenceTarget*>(this);
        if (self->deleting_) return;
        if (self->notifyDepth_ > 0) {
            // Deleting now would pull the object out from under its own notification loop.
            Access::DetachDependents(self);
            self->deleteWhenIdle_ = true;
            return;
        }
        self->deleting_ = true;
        Access::DetachDependents(self);
    }
    DeleteAllRefsFromMe();
    DeleteThis();
}

ReferenceTarget::~ReferenceTarget() {
    // DeleteMe and orphaning wait for a notifying target to finish; one destroyed under its
    // own notification loop would leave that loop reading freed memory.
    DROX_CHECK_EQ(notifyDepth_, 0);
    deleting_ = true;
    Access::DetachDependents(this);
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partID,
                                            RefMessage message, SClass_ID sclass, BOOL propagate,
                                            RefTargetHandle hTarget,
                                            NotifyDependentsOption option) {
    Access::NotifyCall call{changeInt, partID, message, sclass, propagate, option, {}};
    Access::Notify(this, hTarget ? hTarget : this, call);
    return REF_SUCCEED;
}

RefTargetHandle ReferenceTarget::Clone(RemapDir&) { return nullptr; }
void ReferenceTarget::BaseClone(ReferenceTarget*, ReferenceTarget*, RemapDir&) {}

std::vector<ReferenceMaker*> ReferenceTarget::Dependents() const {
    std::vector<ReferenceMaker*> out;
    out.reserve(dependents_.size());
    for (const auto& d : dependents_) out.push_back(d.maker);
    return out;
}

bool ReferenceTarget::MaybeAutoDelete() {
    if (!dependents_.empty() || deleting_) return false;
    DeleteMe();
    return true;
}

namespace {

class HostRemapDir : public RemapDir, public HostHeapOperators {
public:
    RefTargetHandle CloneRef(RefTargetHandle oldTarget) override {
        if (!oldTarget) return nullptr;
        if (RefTargetHandle found = FindMapping(oldTarget)) return found;
        RefTargetHandle clone = oldTarget->Clone(*this);
        // Clone may have registered itself already; a second entry would be harmless.
        if (clone && !FindMapping(oldTarget)) AddEntry(oldTarget, clone);
        return clone;
    }
    RefTargetHandle FindMapping(RefTargetHandle oldTarget) override {
        auto it = map_.find(oldTarget);
        return it == map_.end() ? nullptr : it->second;
    }
    void AddEntry(RefTargetHandle oldTarget, RefTargetHandle newTarget) override {
        if (oldTarget) map_[oldTarget] = newTarget;
    }
    void DeleteThis() override { delete this; }

private:
    std::map<RefTargetHandle, RefTargetHandle> map_;
};

}  // namespace

RemapDir& NewRemapDir() { return *new HostRemapDir(); }

RefTargetHandle CloneRefHierarchy(RefTargetHandle target) {
    RemapDir& remap = NewRemapDir();
    RefTargetHandle clone = remap.CloneRef(target);
    remap.DeleteThis();
    return clone;
}

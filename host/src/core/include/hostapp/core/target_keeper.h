// KeptTargets: references a few targets so that the reference system keeps them for as long
// as it lives, as an undo record must keep what its change took out of a slot. A target
// deleted all the same (its holder deleting it outright) reads back as null.
// When it goes, each target is let go; one that others held when it was kept and that
// nothing holds any more is deleted, as its last holder would have deleted it. One that
// nothing else held when it was kept (a root some owner keeps outside the reference
// system) stays with that owner.
// Threads: user-interface thread only, like every change to references.
#pragma once
#include <sdk/ref.h>

#include <vector>

class HOST_APP_API KeptTargets {
public:
    explicit KeptTargets(int count);
    ~KeptTargets();
    KeptTargets(const KeptTargets&) = delete;
    KeptTargets& operator=(const KeptTargets&) = delete;

    // Holds target in place i (letting go what was there); false when the host refused it.
    bool Keep(int i, ReferenceTarget* target);
    ReferenceTarget* Kept(int i) const;

private:
    class Holder;
    void Release(int i);
    Holder* holder_;
    std::vector<bool> shared_;  // others held the target when it was kept
};

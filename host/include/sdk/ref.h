// The reference system: animatables, reference makers and targets.
//
// A maker stores its numbered references itself (NumRefs, GetReference, SetReference);
// the host records only which makers depend on each target, so a maker may exchange two
// of its reference pointers in place and stay consistent. ReplaceReference with delete-old
// deletes a target that loses its last dependent. Change messages travel from a target
// to its dependents through NotifyDependents.
//
// Threads: all mutation runs on the host's user-interface thread. GetReference and the
// read-only queries are safe from many threads while nothing writes.
#pragma once
#include "classid.h"
#include "heap.h"
#include "interval.h"
#include "types.h"
#include "wstr.h"
#include <vector>

class ReferenceTarget;
class ReferenceMaker;
class RemapDir;
class ISave;
class ILoad;
using RefTargetHandle = ReferenceTarget*;
using RefMakerHandle = ReferenceMaker*;

class HOST_API Animatable : public HostHeapOperators {
public:
    Animatable() = default;
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
    virtual ~Animatable() = default;

    // The object's class name into s, localised or not; empty by default.
    virtual void GetClassName(MSTR& s, bool localized) const {
        (void)localized;
        s = MSTR();
    }
    // The older form: asks for the localised name.
    virtual void GetClassName(MSTR& s) const { GetClassName(s, true); }
    // The class identity scene files store the object by; (0, 0) by default.
    virtual Class_ID ClassID() { return Class_ID(0, 0); }
    // The host base the object derives from; 0 by default.
    virtual SClass_ID SuperClassID() { return 0; }
    // The host deletes every object through this; a static object overrides it to do nothing.
    virtual void DeleteThis() { delete this; }

    // Sub-animatables shown in the track view; this host never walks them.
    virtual int NumSubs() { return 0; }
    // Sub-animatable i of NumSubs, null outside; the object keeps it.
    virtual Animatable* SubAnim(int i) {
        (void)i;
        return nullptr;
    }
    // Track-view name of SubAnim(i); empty outside the range.
    virtual MSTR SubAnimName(int i, bool localized) {
        (void)i;
        (void)localized;
        return MSTR();
    }
    // The older form: asks for the localised name.
    virtual MSTR SubAnimName(int i) { return SubAnimName(i, true); }
};

// What a reference slot may hold; the scene loader checks every reference it restores
// against it, so that a maker is never handed an object it cannot hold.
struct RefSlotKind {
    enum Holds : int {
        NOTHING = 0,     // no object: the slot is restored as none only
        SUPERCLASS = 1,  // an object of superClass, and of classID unless that is (0, 0)
        ANY = 2,         // any reference target: the maker tells them apart itself
    };
    Holds holds = NOTHING;
    SClass_ID superClass = 0;
    Class_ID classID = Class_ID(0, 0);
    bool required = false;  // none is refused
};

class HOST_API ReferenceMaker : public Animatable {
public:
    ReferenceMaker() = default;
    // Drops this maker from the dependents of everything it still references.
    ~ReferenceMaker() override;

    // How many numbered reference slots the maker has; asked whenever the host walks
    // references (rendering, saving, cloning, deleting).
    virtual int NumRefs() { return 0; }
    // The target in slot i (null when empty or out of range); the host keeps the maker as
    // its dependent, the maker does not own it. Safe from many threads while nothing writes.
    virtual RefTargetHandle GetReference(int i) {
        (void)i;
        return nullptr;
    }

    // Makes newTarget reference `which`: the old target is released and, with deleteOld,
    // deleted when nothing else depends on it. Answers REF_SUCCEED, or REF_FAIL for an
    // index out of range or a reference that would make a cycle.
    RefResult ReplaceReference(int which, RefTargetHandle newTarget, BOOL deleteOld = TRUE);
    // Empties slot which, as ReplaceReference(which, null) does.
    RefResult DeleteReference(int which);
    // Empties every slot through SetReference; called before the maker goes.
    RefResult DeleteAllRefsFromMe();

    // Message from a target this maker references, on the thread that sent it (the
    // user-interface thread). partID may carry a pointer for queries. Answers REF_SUCCEED,
    // or REF_STOP to keep a propagated message from going further.
    virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                       PartID& partID, RefMessage message, BOOL propagate) = 0;

    // Writes the maker's own chunks while a scene is saved; the host writes the references
    // itself. IO_OK by default.
    virtual IOResult Save(ISave* isave);
    // Reads back what Save wrote, right after Create(TRUE) and before any reference is
    // restored; anything but IO_OK fails the load. IO_OK by default.
    virtual IOResult Load(ILoad* iload);
    // Declares what reference i may hold. FALSE, the default, leaves it to the scene
    // loader, which derives it from a new object of the class: a slot its constructor
    // filled needs an object of that class; a sub-map or sub-material slot holds a texmap
    // or material or none; any other slot holds none.
    virtual BOOL GetRefSlotKind(int i, RefSlotKind& kind) {
        (void)i;
        (void)kind;
        return FALSE;
    }

    // TRUE for a ReferenceTarget, which others may reference.
    virtual BOOL IsRefTarget() { return FALSE; }
    // Deletes this maker the host's way: its references released first.
    void DeleteMe();

protected:
    // Called by the host alone (ReplaceReference, DeleteReference, teardown) with the new
    // target of slot i, or null: only stores the pointer; the host keeps the dependency records.
    virtual void SetReference(int i, RefTargetHandle target) {
        (void)i;
        (void)target;
    }

private:
    friend class ReferenceTarget;
    friend struct HostReferenceAccess;
    // Every target this maker currently holds, once per reference slot.
    std::vector<ReferenceTarget*> held_;
};

class HOST_API ReferenceTarget : public ReferenceMaker {
public:
    ReferenceTarget() = default;
    // Clears every reference that still points here, after telling its maker.
    ~ReferenceTarget() override;

    // A target: others may reference it.
    BOOL IsRefTarget() override { return TRUE; }

    // Sends message to every dependent whose superclass matches sclass (NOTIFY_ALL for
    // all); with propagate, dependents that are targets pass it on unless they answer
    // REF_STOP. A dependent is reached once per call even where references form a diamond.
    RefResult NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                               SClass_ID sclass = NOTIFY_ALL, BOOL propagate = TRUE,
                               RefTargetHandle hTarget = nullptr,
                               NotifyDependentsOption option = REFNOTIFY_ALLOW_OPT_OUT);

    // A copy of this target, which the caller owns; references are cloned through remap.
    // Null by default: the class cannot be copied. Asked when the user copies an object.
    virtual RefTargetHandle Clone(RemapDir& remap);
    // Copies what the host base keeps; called by Clone implementations of host classes.
    virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap);

    // Makers that hold a reference to this target, once per maker.
    std::vector<ReferenceMaker*> Dependents() const;
    bool HasDependents() const { return !dependents_.empty(); }

    // Deletes this target if nothing depends on it; answers whether it did.
    bool MaybeAutoDelete();

private:
    friend class ReferenceMaker;
    friend struct HostReferenceAccess;
    struct Dependent {
        ReferenceMaker* maker;
        int count;  // reference slots of the maker that point here
    };
    std::vector<Dependent> dependents_;
    int notifyDepth_ = 0;
    // Being torn down: never deleted a second time, never given new dependents.
    bool deleting_ = false;
    // Orphaned while its notification ran: deleted once that notification ends.
    bool deleteWhenIdle_ = false;
};

// Clones each target once: asking again for the same target hands back the same clone.
class HOST_API RemapDir {
public:
    virtual ~RemapDir() = default;
    // The clone of oldTarget, made on first request; null stays null.
    virtual RefTargetHandle CloneRef(RefTargetHandle oldTarget) = 0;
    // The clone already made of oldTarget, or null.
    virtual RefTargetHandle FindMapping(RefTargetHandle oldTarget) = 0;
    // Records newTarget as the clone of oldTarget; a Clone that registers itself early
    // lets references back to the original find the copy.
    virtual void AddEntry(RefTargetHandle oldTarget, RefTargetHandle newTarget) = 0;
    // Frees the remap; its clones belong to whoever took them.
    virtual void DeleteThis() = 0;
};

// A fresh remap for one cloning operation; DeleteThis frees it.
HOST_API RemapDir& NewRemapDir();
// Clones target and everything it references, each object once.
HOST_API RefTargetHandle CloneRefHierarchy(RefTargetHandle target);

// A reference target with a fixed number of slots that logs what it is told, and counts
// live instances so tests can see what the host deleted.
#pragma once
#include <sdk/ref.h>

#include <functional>
#include <utility>
#include <vector>

struct Told {
    ReferenceTarget* from;
    RefMessage message;
};

class TestRef : public ReferenceTarget {
public:
    static inline int live = 0;

    explicit TestRef(int slots = 2, SClass_ID sclass = REF_TARGET_CLASS_ID)
        : slots_(static_cast<size_t>(slots)), sclass_(sclass) {
        ++live;
    }
    ~TestRef() override {
        --live;
        if (onDestroy) onDestroy();
    }

    SClass_ID SuperClassID() override { return sclass_; }
    Class_ID ClassID() override { return Class_ID(0x7E570002u, 0); }
    int NumRefs() override { return static_cast<int>(slots_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? slots_[static_cast<size_t>(i)] : nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle h, PartID&, RefMessage m,
                               BOOL) override {
        told.push_back({h, m});
        if (onMessage) return onMessage(h, m);
        return answer;
    }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* c = new TestRef(NumRefs(), sclass_);
        for (int i = 0; i < NumRefs(); ++i) c->ReplaceReference(i, remap.CloneRef(GetReference(i)));
        return c;
    }
    // A maker may move its pointers about itself; the host keeps only who depends on whom.
    void SwapSlots(int a, int b) {
        std::swap(slots_[static_cast<size_t>(a)], slots_[static_cast<size_t>(b)]);
    }
    int Count(RefMessage m) const {
        int n = 0;
        for (const Told& t : told) n += t.message == m ? 1 : 0;
        return n;
    }

    std::vector<Told> told;
    RefResult answer = REF_SUCCEED;
    std::function<RefResult(ReferenceTarget*, RefMessage)> onMessage;
    std::function<void()> onDestroy;

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i >= 0 && i < NumRefs()) slots_[static_cast<size_t>(i)] = t;
    }

private:
    std::vector<ReferenceTarget*> slots_;
    SClass_ID sclass_;
};

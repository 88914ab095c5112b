// Holds objects as one extra dependent, so that releasing them one by one frees each
// exactly once whatever references they share. Threads: user-interface thread only.
#pragma once
#include <sdk/ref.h>

#include <vector>

class ObjectHolder : public ReferenceMaker {
public:
    // Last slot first, so that each release finds its record at the end of the list.
    ~ObjectHolder() override {
        for (int i = NumRefs() - 1; i >= 0; --i) DeleteReference(i);
        DeleteAllRefsFromMe();
    }
    int Add(ReferenceTarget* t) {
        slots_.push_back(nullptr);
        int i = static_cast<int>(slots_.size()) - 1;
        ReplaceReference(i, t, FALSE);
        return i;
    }
    // Lets go of slot i without deleting its target, which then belongs to the caller.
    void Release(int i) { ReplaceReference(i, nullptr, FALSE); }
    int NumRefs() override { return static_cast<int>(slots_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? slots_[static_cast<size_t>(i)] : nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_DONTCARE;
    }

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i >= 0 && i < NumRefs()) slots_[static_cast<size_t>(i)] = t;
    }

private:
    std::vector<ReferenceTarget*> slots_;
};

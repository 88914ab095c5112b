// RefPtr<T>: the sole owner of a host object that nothing else owns yet: one just made, or
// one a caller keeps for itself. Resetting or destroying it deletes the object the host's
// way, through DeleteMe, which first releases what the object references (freeing what only
// it held) and clears the references others still hold to it; plain delete would do
// neither. An object handed to a maker through ReplaceReference belongs to the reference
// system from then on: release() it, or keep a plain pointer. MakeRef<T>(args) makes one.
//
// Threads: user-interface thread only, like every change to references.
#pragma once
#include <sdk/export.h>
#include <sdk/ref.h>

#include <memory>
#include <utility>

struct HOST_APP_API RefDeleter {
    void operator()(ReferenceMaker* m) const {
        if (m) m->DeleteMe();
    }
};

template <class T>
using RefPtr = std::unique_ptr<T, RefDeleter>;

template <class T, class... Args>
RefPtr<T> MakeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// RefPtr<T>: owns a host object the host's way. DeleteMe releases its references first,
// which plain delete would not.
#pragma once
#include <sdk/ref.h>

#include <memory>

struct RefDeleter {
    void operator()(ReferenceMaker* m) const {
        if (m) m->DeleteMe();
    }
};

template <class T>
using RefPtr = std::unique_ptr<T, RefDeleter>;

// Narrowing a reference the host hands a plug-in to the kind its slot holds, judged by the
// object's own superclass answer: an object of another kind gives null and is never downcast.
// Threads: any; reads nothing but the object's answer.
#pragma once
#include <sdk/ref.h>

namespace drox {

template <class T>
T* AsRefKind(RefTargetHandle target, SClass_ID kind) {
    return target && target->SuperClassID() == kind ? static_cast<T*>(target) : nullptr;
}

}  // namespace drox

// Class descriptors: what a plug-in library tells the host about its one class, and the
// five entry points every plug-in library exports.
//
// A descriptor is a constant-initialised static of its library; the host never deletes it.
// Threads: descriptor queries run on the user-interface thread.
#pragma once
#include "classid.h"
#include "types.h"
#include "wstr.h"

class FPInterface;

class ClassDesc {
public:
    constexpr ClassDesc() = default;
    ClassDesc(const ClassDesc&) = delete;
    ClassDesc& operator=(const ClassDesc&) = delete;
    virtual ~ClassDesc() { delete[] interfaces_; }

    virtual int IsPublic() = 0;
    // A new object of the class (or the library's one static object); null when the
    // host heap cannot supply it.
    virtual void* Create(BOOL loading = FALSE) = 0;
    virtual const MCHAR* ClassName() = 0;
    virtual const MCHAR* NonLocalizedClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const MCHAR* Category() = 0;

    virtual BOOL OkToCreate() { return TRUE; }
    virtual const MCHAR* InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }
    virtual int NumInterfaces() { return numInterfaces_; }
    virtual FPInterface* GetInterfaceAt(int i) {
        return i >= 0 && i < numInterfaces_ ? interfaces_[i] : nullptr;
    }

private:
    // The published function interfaces; this host publishes none.
    FPInterface** interfaces_ = nullptr;
    int numInterfaces_ = 0;
};

// The host's name of the 3D-map category of the material browser.
HOST_API extern const MCHAR* const TEXMAP_CAT_3D;

// The five entry points, as the host looks them up by name.
extern "C" {
using LibDescriptionFn = const MCHAR* (*)();
using LibNumberClassesFn = int (*)();
using LibClassDescFn = ClassDesc* (*)(int);
using LibVersionFn = ULONG (*)();
using CanAutoDeferFn = int (*)();
}

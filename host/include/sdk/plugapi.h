// Class descriptors: what a plug-in library tells the host about its one class, the optional
// interfaces a descriptor publishes, and the five entry points every plug-in library exports.
//
// A descriptor is a constant-initialised static of its library; the host never deletes it.
// Threads: descriptor queries run on the user-interface thread.
#pragma once
#include "classid.h"
#include "types.h"
#include "wstr.h"

// Names a published interface: two 32-bit words, chosen once, like a class ID.
class Interface_ID {
public:
    constexpr Interface_ID() = default;
    constexpr Interface_ID(ULONG a, ULONG b) : a_(a), b_(b) {}
    constexpr ULONG PartA() const { return a_; }
    constexpr ULONG PartB() const { return b_; }
    constexpr bool operator==(const Interface_ID&) const = default;

private:
    ULONG a_ = 0;
    ULONG b_ = 0;
};

// An optional interface a class descriptor publishes (sdk/paramdesc.h has one): the host
// finds it by its ID and casts it to the interface that ID names. Owned by the library and
// alive while it is loaded; user-interface thread.
class HOST_API FPInterface {
public:
    virtual ~FPInterface() = default;
    // Which interface this is.
    virtual Interface_ID GetID() = 0;
};

class HOST_API ClassDesc {
public:
    constexpr ClassDesc() = default;
    ClassDesc(const ClassDesc&) = delete;
    ClassDesc& operator=(const ClassDesc&) = delete;
    virtual ~ClassDesc() { delete[] interfaces_; }

    // Whether the class shows in the host's browsers; read once, when the library loads.
    virtual int IsPublic() = 0;
    // A new object of the class (or the library's one static object), which the host then
    // owns and ends with DeleteThis; null when the host heap cannot supply it. loading is
    // TRUE when the scene loader asks, which then fills the object in from the file.
    virtual void* Create(BOOL loading = FALSE) = 0;
    // The name users see; a class asked for by name matches it or NonLocalizedClassName.
    // Read once at load and copied.
    virtual const MCHAR* ClassName() = 0;
    // The name in every language; read once at load and copied.
    virtual const MCHAR* NonLocalizedClassName() = 0;
    // Which host base the objects derive from (MATERIAL_CLASS_ID, TEXMAP_CLASS_ID, ...);
    // with ClassID the key the host files and finds the class by.
    virtual SClass_ID SuperClassID() = 0;
    // The class's identity in scene files; fixed for good once files exist.
    virtual Class_ID ClassID() = 0;
    // The browser category; null for none. Read once at load and copied.
    virtual const MCHAR* Category() = 0;

    // Whether Create may be called now; this host never asks.
    virtual BOOL OkToCreate() { return TRUE; }
    // A script name for the class; null for none. This host never asks.
    virtual const MCHAR* InternalName() { return nullptr; }
    // The library's module handle; this host never asks (the frame keeps hInstance).
    virtual HINSTANCE HInstance() { return nullptr; }
    // Published interfaces: none by default. A class publishes one by answering these two
    // (a library's interfaces are constant-initialised statics, as its descriptor is); the
    // host asks for them through GetInterface, after the library has loaded.
    virtual int NumInterfaces() { return numInterfaces_; }
    // Interface i of NumInterfaces, null outside; the descriptor keeps it.
    virtual FPInterface* GetInterfaceAt(int i) {
        return i >= 0 && i < numInterfaces_ ? interfaces_[i] : nullptr;
    }
    // The published interface with that ID, or null.
    FPInterface* GetInterface(Interface_ID id) {
        for (int i = 0; i < NumInterfaces(); ++i)
            if (FPInterface* fp = GetInterfaceAt(i); fp && fp->GetID() == id) return fp;
        return nullptr;
    }

private:
    // The interfaces published through the base's own table; this host fills it for none.
    FPInterface** interfaces_ = nullptr;
    int numInterfaces_ = 0;
};

// The host's name of the 3D-map category of the material browser ("3D Maps"); host-owned.
HOST_API extern const MCHAR* const TEXMAP_CAT_3D;

// The five entry points, as the host looks them up by name.
extern "C" {
// The library's description; read once, after LibVersion, and copied.
using LibDescriptionFn = const MCHAR* (*)();
// How many descriptors LibClassDesc hands out; the host asks for each from 0 up.
using LibNumberClassesFn = int (*)();
// Descriptor i, owned by the library; null refuses the whole library.
using LibClassDescFn = ClassDesc* (*)(int);
// Asked first: a word of another release or API number makes the host refuse the
// library without calling anything else in it.
using LibVersionFn = ULONG (*)();
// 1: the host may load the library only once its class is first needed.
using CanAutoDeferFn = int (*)();
}

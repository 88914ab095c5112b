// The host's directory of creatable classes: the descriptors of loaded plug-ins and of the
// host's own classes (parameter blocks, coordinates and output stages, the standard material,
// the bitmap map). The scene loader creates objects through it by superclass and class ID.
//
// A host class registers itself at the host library's static initialisation with a
// HostClassRegistrar next to its descriptor:
//     static MyClassDesc myDesc;
//     static HostClassRegistrar myDescRegistrar(&myDesc);
// The directory is built on first use, so registrars in any translation unit are safe.
//
// Threads: user-interface thread only (static initialisation included).
#pragma once
#include <sdk/export.h>
#include <sdk/plugapi.h>

#include <vector>

// Adds a descriptor; a second descriptor with the same identity replaces the first.
HOST_APP_API void RegisterClassDesc(ClassDesc* cd);
HOST_APP_API void UnregisterClassDesc(ClassDesc* cd);
// The descriptor of (superclass, class ID), or null.
HOST_APP_API ClassDesc* FindClassDesc(SClass_ID superClass, Class_ID id);
// Matches the localised or the non-localised class name.
HOST_APP_API ClassDesc* FindClassDescByName(const MCHAR* className);
// In registration order.
HOST_APP_API std::vector<ClassDesc*> AllClassDescs();

// Registers a static descriptor for as long as the registrar lives.
class HOST_APP_API HostClassRegistrar {
public:
    explicit HostClassRegistrar(ClassDesc* cd) : cd_(cd) { RegisterClassDesc(cd_); }
    ~HostClassRegistrar() { UnregisterClassDesc(cd_); }
    HostClassRegistrar(const HostClassRegistrar&) = delete;
    HostClassRegistrar& operator=(const HostClassRegistrar&) = delete;

private:
    ClassDesc* cd_;
};

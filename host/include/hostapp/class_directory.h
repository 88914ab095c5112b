// The host's directory of creatable classes: the descriptors of loaded plug-ins and of the
// host's own classes (parameter blocks, coordinates and output stages, the standard material,
// the bitmap map). The scene loader creates objects through it by superclass and class ID.
//
// Threads: user-interface thread only.
#pragma once
#include <maxsdk/plugapi.h>

#include <vector>

// Adds a descriptor; a second descriptor with the same identity replaces the first.
HOST_API void RegisterClassDesc(ClassDesc* cd);
HOST_API void UnregisterClassDesc(ClassDesc* cd);
// The descriptor of (superclass, class ID), or null.
HOST_API ClassDesc* FindClassDesc(SClass_ID superClass, Class_ID id);
HOST_API ClassDesc* FindClassDescByName(const MCHAR* className);
HOST_API std::vector<ClassDesc*> AllClassDescs();

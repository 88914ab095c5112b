// What the host library exports; a header of its own, so that marking a declaration brings
// in nothing else. HOST_API marks the SDK: the classes, functions and data a plug-in may
// use, and all a plug-in can link against. HOST_APP_API marks the host application's own
// interface (the hostapp/ headers), which the host's programs and tests use from the same
// library; a plug-in's link surface lacks it. Everything else stays inside the library.
// HOST_BUILDING_LIBRARY is defined while the library itself is compiled.
#pragma once

#if defined(_WIN32)
#if defined(HOST_BUILDING_LIBRARY)
#define HOST_API __declspec(dllexport)
#else
#define HOST_API
#endif
#else
#define HOST_API __attribute__((visibility("default")))
#endif
#define HOST_APP_API HOST_API

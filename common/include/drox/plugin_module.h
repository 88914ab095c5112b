// The module frame every plug-in library is built on: its module handle, its library
// entry point and its five exported entry points.
//
// The frame defines the five exports; each library supplies the two answers that differ,
// PluginLibraryDescription and PluginLibraryClassDesc. The module handle is stored once, at
// process attach, before the host calls any export.
// Threads: the exports are called from the host's user-interface thread.
#pragma once
#include <sdk/plugapi.h>

// Unmangled names with the platform's default calling convention, visible to the host's
// loader; everything else in a plug-in library stays local to it.
#if defined(_WIN32)
#define DROX_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define DROX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// This library's own instance handle; null until process attach.
extern HINSTANCE hInstance;

// Supplied by each library.
const MCHAR* PluginLibraryDescription();
ClassDesc* PluginLibraryClassDesc();

DROX_PLUGIN_EXPORT const MCHAR* LibDescription();
DROX_PLUGIN_EXPORT int LibNumberClasses();
// The library's descriptor for index 0, null for every other index.
DROX_PLUGIN_EXPORT ClassDesc* LibClassDesc(int i);
DROX_PLUGIN_EXPORT ULONG LibVersion();
DROX_PLUGIN_EXPORT int CanAutoDefer();

// On Windows the C runtime's startup code calls it; on Linux the host's loader looks it up.
#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#else
DROX_PLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#endif

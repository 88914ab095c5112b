/*
 * Stores the library's module handle at load time and answers the host's exported queries, passing
 * on the two whose answers differ between libraries.
 */
#include <drox/plugin_module.h>

HINSTANCE hInstance = nullptr;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        hInstance = instance;
        // Nothing here works per thread, so the thread attach and detach calls are switched off.
        DisableThreadLibraryCalls(instance);
    }
    // Static objects are torn down by the library's ordinary exit processing.
    return TRUE;
}

const MCHAR* LibDescription() { return PluginLibraryDescription(); }

int LibNumberClasses() { return 1; }

ClassDesc* LibClassDesc(int i) { return i == 0 ? PluginLibraryClassDesc() : nullptr; }

ULONG LibVersion() { return HOST_VERSION_WORD; }

int CanAutoDefer() { return 1; }

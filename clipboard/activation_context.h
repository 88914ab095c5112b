// The library's own activation context, around the calls that make its image list and
// its floater: on Windows the context of the manifest the library carries (resource 2,
// which names the Common Controls it is built for), made and activated for the scope and
// released after it; elsewhere nothing. Without a usable manifest the scope does nothing.
// Threads: the user-interface thread.
#pragma once
#include <windows.h>

class LibraryActivationScope {
public:
    LibraryActivationScope();
    ~LibraryActivationScope();
    LibraryActivationScope(const LibraryActivationScope&) = delete;
    LibraryActivationScope& operator=(const LibraryActivationScope&) = delete;

private:
#ifdef _WIN32
    HANDLE context = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie = 0;
    bool active = false;
#endif
};

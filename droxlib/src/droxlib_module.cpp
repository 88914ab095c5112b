#include "droxlib_module.h"

#ifndef _WIN32
#include <resource_registry.h>
#endif

namespace droxlib {

// Asked by address rather than kept from DllMain, so it holds on both platforms and
// needs no entry-point routine of its own.
HINSTANCE ModuleHandle() {
#ifdef _WIN32
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ModuleHandle), &module);
    return module;
#else
    return HostModuleHandleOfAddress(reinterpret_cast<const void*>(&ModuleHandle));
#endif
}

}  // namespace droxlib

/*
 * Looks up strings in the library's own resources through LoadStringW, turning its zero count into
 * a null pointer.
 */
#include <drox/plugin_module.h>
#include <drox/resource_string.h>

namespace {
MCHAR buffer[DROX_RESOURCE_STRING_LENGTH];
}

const MCHAR* GetResourceString(int id) {
    if (hInstance == nullptr) return nullptr;
    const int copied =
        LoadStringW(hInstance, static_cast<UINT>(id), buffer, DROX_RESOURCE_STRING_LENGTH);
    return copied > 0 ? buffer : nullptr;
}

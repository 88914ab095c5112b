#include <drox/plugin_module.h>
#include <drox/resource_string.h>

namespace {
MCHAR buffer[kResourceStringBufferLength];
}

const MCHAR* GetResourceString(int id) {
    if (hInstance == nullptr) return nullptr;
    const int copied =
        LoadStringW(hInstance, static_cast<UINT>(id), buffer, kResourceStringBufferLength);
    return copied > 0 ? buffer : nullptr;
}

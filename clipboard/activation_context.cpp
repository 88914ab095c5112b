/*
 * The constructor works in steps and gives up at the first that fails, leaving the members to
 * record how far it got. The destructor undoes just those steps, deactivating before it releases
 * the handle.
 */
#include "activation_context.h"

#ifdef _WIN32
#include <drox/plugin_module.h>

#include "resource.h"

LibraryActivationScope::LibraryActivationScope() {
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(hInstance, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut short, so it cannot name the module.
    if (length == 0 || length >= MAX_PATH) return;
    ACTCTXW description{};
    description.cbSize = sizeof description;
    description.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    description.lpSource = path;
    description.hModule = hInstance;
    description.lpResourceName = MAKEINTRESOURCEW(IDR_ISOLATION_MANIFEST);
    context = CreateActCtxW(&description);
    if (context == INVALID_HANDLE_VALUE) return;
    active = ActivateActCtx(context, &cookie) != FALSE;
}

LibraryActivationScope::~LibraryActivationScope() {
    if (active) DeactivateActCtx(0, cookie);
    if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
}
#else
// The Linux build has one set of controls: there is no context to enter.
LibraryActivationScope::LibraryActivationScope() = default;
LibraryActivationScope::~LibraryActivationScope() = default;
#endif

/*
 * Loads a module on construction and releases it on Unload or destruction, through the Windows
 * loader or dlopen. A failed load leaves both handles null.
 */
#include "fixture_modules.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <resource_registry.h>
#endif

namespace restest {

FixtureModule::FixtureModule(const char* file) {
#ifdef _WIN32
    HMODULE module = LoadLibraryA(file);
    handle_ = module;
    instance_ = module;
#else
    // RTLD_LOCAL keeps each module's symbols out of global lookup.
    handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    // The dlopen handle is not the instance handle that LoadStringW expects, so it is translated.
    instance_ = handle_ ? HostModuleHandleOf(handle_) : nullptr;
#endif
}

FixtureModule::~FixtureModule() { Unload(); }

void FixtureModule::Unload() {
    if (handle_ == nullptr) return;
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
    // Clearing the handle makes a second Unload, including the destructor's, do nothing.
    handle_ = nullptr;
}

const void* FixtureModule::ExportAddress() const {
    if (handle_ == nullptr) return nullptr;
#ifdef _WIN32
    return reinterpret_cast<const void*>(
        GetProcAddress(static_cast<HMODULE>(handle_), "FixtureModuleName"));
#else
    return dlsym(handle_, "FixtureModuleName");
#endif
}

std::u16string Units(const WCHAR* text, int count) {
    std::u16string out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<char16_t>(text[i]));
    return out;
}

}  // namespace restest

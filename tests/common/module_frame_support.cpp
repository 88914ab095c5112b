/*
 * Builds library paths from the host's default plug-in folder and wraps the platform's load,
 * lookup and unload calls, so that tests need no platform branches for them.
 */
#include "module_frame_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace frametest {

std::filesystem::path PluginFile(const std::string& name) {
    return DefaultPluginFolder() / (name + kPluginLibrarySuffix);
}

std::filesystem::path FixtureFile(const std::string& name) {
    return DefaultPluginFolder().parent_path() / "module_frame_fixtures" /
           (name + kPluginLibrarySuffix);
}

std::u16string Units(const MCHAR* text) {
    std::u16string out;
    // A null pointer gives an empty string, the same as empty text.
    for (; text && *text; ++text) out.push_back(static_cast<char16_t>(*text));
    return out;
}

ResidentLibrary::ResidentLibrary(const std::filesystem::path& file) {
#if defined(_WIN32)
    handle_ = LoadLibraryW(file.c_str());
#else
    // RTLD_NOW resolves functions at load, so an unresolved one gives a null handle here instead
    // of failing at its first call.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

ResidentLibrary::~ResidentLibrary() {
    if (handle_ == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

void* ResidentLibrary::symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

}  // namespace frametest

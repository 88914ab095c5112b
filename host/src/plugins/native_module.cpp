#include "native_module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <resource_registry.h>
#include <unistd.h>
#endif

#include <system_error>

namespace plugins {

#if defined(_WIN32)

namespace {
std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = n && text ? std::string(text, n) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}
}  // namespace

NativeModule OpenNativeModule(const std::filesystem::path& file, std::string& reason) {
    // No message boxes for files the loader rejects: the caller reports them.
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE module = LoadLibraryW(file.c_str());
    const DWORD code = GetLastError();
    SetThreadErrorMode(oldMode, nullptr);
    if (module == nullptr) {
        reason = SystemMessage(code);
        return {};
    }
    return {module, module};
}

void* NativeModuleExport(const NativeModule& module, const char* name) {
    if (module.handle == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module.handle), name));
}

void CloseNativeModule(NativeModule& module) {
    if (module.handle) FreeLibrary(static_cast<HMODULE>(module.handle));
    module = {};
}

std::filesystem::path RunningProgramFile() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

#else

namespace {
using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);
}

NativeModule OpenNativeModule(const std::filesystem::path& file, std::string& reason) {
    std::error_code ec;
    // A name without a slash would send dlopen searching the library path.
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    const std::string name = (ec ? file : absolute).string();
    // The platform loader notifies a library once, when it is first mapped.
    void* already = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    void* handle = already ? already : dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        reason = error ? error : "unknown error";
        return {};
    }
    NativeModule module{handle, HostModuleHandleOf(handle)};
    if (already == nullptr) {
        if (auto dllMain = reinterpret_cast<DllMainFn>(dlsym(handle, "DllMain"))) {
            dllMain(module.instance, DLL_PROCESS_ATTACH, nullptr);
        }
    }
    return module;
}

// dlsym also searches the library's dependencies; only the library's own symbols count.
void* NativeModuleExport(const NativeModule& module, const char* name) {
    if (module.handle == nullptr) return nullptr;
    void* symbol = dlsym(module.handle, name);
    if (symbol == nullptr || HostModuleHandleOfAddress(symbol) != module.instance) return nullptr;
    return symbol;
}

// No detach notification: whether this closes the last reference is not known here, and
// the library's static objects are torn down by its own exit processing either way.
void CloseNativeModule(NativeModule& module) {
    if (module.handle) dlclose(module.handle);
    module = {};
}

std::filesystem::path RunningProgramFile() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self;
}

#endif

}  // namespace plugins

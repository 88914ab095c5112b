// The platform's part of loading a plug-in library: open it as the platform's loader
// would (the library's DllMain hears of the process attach), look up exports, close it.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>

namespace plugins {

struct NativeModule {
    void* handle = nullptr;
    HINSTANCE instance = nullptr;
};

// On failure the module's handle is null and reason says why (on Windows, which library it
// imports is missing, when that is why).
NativeModule OpenNativeModule(const std::filesystem::path& file, std::string& reason);
void* NativeModuleExport(const NativeModule& module, const char* name);
void CloseNativeModule(NativeModule& module);

// The running program's own file.
std::filesystem::path RunningProgramFile();

}  // namespace plugins

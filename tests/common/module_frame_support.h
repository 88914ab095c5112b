// Where the test finds the built plug-ins and fixture libraries, and a way to keep a
// library resident independently of the host's loader.
#pragma once
#include <hostapp/plugins/plugin_library.h>

#include <filesystem>
#include <string>

namespace frametest {

// "Grainfield" -> bin/plugins/Grainfield.so (or .dll).
std::filesystem::path PluginFile(const std::string& name);
// "frame_fixture" -> bin/module_frame_fixtures/frame_fixture.so (or .dll).
std::filesystem::path FixtureFile(const std::string& name);

std::u16string Units(const MCHAR* text);
inline std::u16string Units(const WStr& text) { return Units(text.data()); }

// A library opened with the platform's own call, bypassing the host's loader.
class ResidentLibrary {
public:
    explicit ResidentLibrary(const std::filesystem::path& file);
    ~ResidentLibrary();
    ResidentLibrary(const ResidentLibrary&) = delete;
    ResidentLibrary& operator=(const ResidentLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    void* handle() const { return handle_; }
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

}  // namespace frametest

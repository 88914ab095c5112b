// Loads the resource fixture modules the way the host loads plug-ins, on either
// platform, and hands out their module handles.
#pragma once
#include <windows.h>

#include <string>

namespace restest {

class FixtureModule {
public:
    explicit FixtureModule(const char* file);
    ~FixtureModule();
    FixtureModule(const FixtureModule&) = delete;
    FixtureModule& operator=(const FixtureModule&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    HINSTANCE Instance() const { return instance_; }
    // The address of the module's one export.
    const void* ExportAddress() const;
    void* Handle() const { return handle_; }
    void Unload();

private:
    void* handle_ = nullptr;
    HINSTANCE instance_ = nullptr;
};

// A loaded string, as UTF-16 code units.
std::u16string Units(const WCHAR* text, int count);

}  // namespace restest

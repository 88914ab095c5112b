// Plug-in libraries: one loaded by path, its five entry points read once, its classes
// entered in the class directory; unloaded when the PluginLibrary object goes.
//
// Loading never throws and never takes the process down for a bad file: a missing file,
// a file that is no loadable library, a library without the plug-in entry points or one
// built for another host generation yields an error that names the file, and so does one
// whose entry point or descriptor operation throws (the error names the call).
// The host accepts a library whose version word carries this host's release number and
// API number (bits 16-31 and 8-15); the SDK revision (bits 0-7) may differ, since
// revisions of one API keep its binary interface.
// Every text the library answers with is copied at once: libraries may hand their texts
// out of one buffer that the next query overwrites.
// On Linux the file is checked before it is mapped: an ELF shared object of this machine
// whose header tables and loadable segments lie inside the file (a cut-short library would
// otherwise fault inside the system loader). On Windows the system loader refuses such
// files itself.
// Threads: user-interface thread only.
#pragma once
#include <sdk/export.h>
#include <sdk/plugapi.h>
#include <sdk/wstr.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
inline constexpr const char* kPluginLibrarySuffix = ".dll";
#else
inline constexpr const char* kPluginLibrarySuffix = ".so";
#endif

constexpr ULONG VersionWordRelease(ULONG word) { return word >> 16; }
constexpr ULONG VersionWordApi(ULONG word) { return (word >> 8) & 0xFF; }
constexpr ULONG VersionWordSdkRevision(ULONG word) { return word & 0xFF; }
constexpr bool IsCompatibleVersionWord(ULONG word) {
    return VersionWordRelease(word) == HOST_RELEASE && VersionWordApi(word) == HOST_API_NUMBER;
}

// What a descriptor said at load time.
struct HOST_APP_API PluginClassInfo {
    ClassDesc* desc = nullptr;
    WStr className;
    WStr nonLocalizedClassName;
    std::optional<WStr> category;  // empty when the descriptor answered null
    SClass_ID superClassID = 0;
    Class_ID classID;
    int isPublic = 0;
    // The descriptor already in the class directory under the same superclass and class
    // ID when the library loaded: that one keeps the ID, and this class is not entered.
    ClassDesc* takenBy = nullptr;
};

class HOST_APP_API PluginLibrary {
public:
    // Withdraws the classes from the class directory, then unloads the library.
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::filesystem::path& File() const { return file_; }
    HINSTANCE ModuleHandle() const { return instance_; }
    const WStr& Description() const { return description_; }
    ULONG VersionWord() const { return versionWord_; }
    int NumClasses() const { return static_cast<int>(classes_.size()); }
    int CanAutoDefer() const { return canAutoDefer_; }
    const std::vector<PluginClassInfo>& Classes() const { return classes_; }
    // The library's exported function of that name, or null.
    void* FindExport(const char* name) const;

private:
    friend struct PluginLibraryLoader;
    PluginLibrary() = default;

    std::filesystem::path file_;
    void* module_ = nullptr;
    HINSTANCE instance_ = nullptr;
    WStr description_;
    ULONG versionWord_ = 0;
    int canAutoDefer_ = 0;
    std::vector<PluginClassInfo> classes_;
    bool registered_ = false;
};

enum class PluginLoadError {
    None,
    MissingFile,
    NotLoadable,    // no library the platform can load
    NotAPlugin,     // a library without any of the five entry points
    MissingExport,  // some of the five, not all
    WrongVersion,   // built for another host generation
    BadClassTable,  // a class count below zero or absurdly high, or a null descriptor
    Threw,          // an entry point or descriptor operation let an exception out
};

struct HOST_APP_API PluginLoadResult {
    std::unique_ptr<PluginLibrary> library;  // null on failure
    PluginLoadError error = PluginLoadError::None;
    std::string message;  // one line, naming the file; empty on success

    explicit operator bool() const { return library != nullptr; }
};

HOST_APP_API PluginLoadResult LoadPluginLibrary(const std::filesystem::path& file) noexcept;

// The libraries a host runs with. A library that fails to load is reported and skipped;
// the others load. Unloading tears down first what BeforeUnload registered (the host's
// user interface, which holds plug-in panels and objects), last registered first, and
// then unloads the libraries in reverse load order, so none goes while code or objects
// of it may still run.
class HOST_APP_API PluginSet {
public:
    PluginSet() = default;
    ~PluginSet() { UnloadAll(); }
    PluginSet(const PluginSet&) = delete;
    PluginSet& operator=(const PluginSet&) = delete;

    // Loads the libraries of folder in name order; one line for each library skipped and
    // for each class skipped because an earlier library's class has its ID.
    std::vector<std::string> LoadFolder(const std::filesystem::path& folder);
    // false with the one-line reason when the library fails to load; the lines of classes
    // skipped for a taken class ID are added to skippedClasses.
    bool Load(const std::filesystem::path& file, std::string* error,
              std::vector<std::string>* skippedClasses = nullptr);
    void BeforeUnload(std::function<void()> teardown);
    void UnloadAll();

    int NumLibraries() const { return static_cast<int>(libraries_.size()); }
    const PluginLibrary& Library(int i) const { return *libraries_[static_cast<size_t>(i)]; }

private:
    std::vector<std::unique_ptr<PluginLibrary>> libraries_;  // in load order
    std::vector<std::function<void()>> teardowns_;
};

// The build's plug-in folder: "plugins" beside the running program.
HOST_APP_API std::filesystem::path DefaultPluginFolder();
// The plug-in libraries (files with the platform's library suffix) in a folder, sorted;
// empty when the folder is missing.
HOST_APP_API std::vector<std::filesystem::path> FindPluginLibraries(
    const std::filesystem::path& folder);
// A path as UTF-8, for messages.
HOST_APP_API std::string PathToUtf8(const std::filesystem::path& file);

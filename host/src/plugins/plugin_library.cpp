/*
 * Loads plug-in libraries, checks them, enters their classes in the class directory and undoes all
 * of it on unload. A file goes from LoadPluginLibrary to PluginLibraryLoader::Load, which opens
 * it, finds its entry points, reads its answers and only then registers classes, so a refused
 * library has entered none. Steps report through a Refusal, and questions to entry points and
 * class descriptors go through Ask, which lets no exception out. PluginSet keeps the libraries in
 * load order; UnloadAll first runs the teardowns, then releases the libraries, both newest first.
 */
#include <hostapp/core/class_directory.h>
#include <hostapp/plugins/plugin_library.h>

#include "native_module.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <system_error>

namespace {

// More classes than any library could sensibly publish: the count is garbage.
constexpr int kMaxClassesPerLibrary = 10000;

// FindEntryPoints casts by position, entry[0] to entry[4], so the order here must match its casts:
// a name moved alone would be called through another function's type.
constexpr std::array<const char*, 5> kEntryPoints = {"LibDescription", "LibNumberClasses",
                                                     "LibClassDesc", "LibVersion", "CanAutoDefer"};

std::string Hex(ULONG word) {
    // The text takes at most 11 of the 16 bytes for a 32-bit word: "0x", eight digits and the
    // terminator. 0x2A becomes 0x0000002A.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(word));
    return text;
}

PluginLoadResult Failure(const std::filesystem::path& file, PluginLoadError error,
                         const std::string& reason) {
    PluginLoadResult result;
    result.error = error;
    result.message = PathToUtf8(file) + ": " + reason;
    return result;
}

WStr Copy(const MCHAR* text) { return WStr(text); }

// Why a step of the load refuses the library; no error when it does not.
struct Refusal {
    PluginLoadError error = PluginLoadError::None;
    std::string reason;
    // True means refused, the opposite sense of PluginLoadResult, which tests true on success.
    explicit operator bool() const { return error != PluginLoadError::None; }
};

// The answer of call(), or the refusal naming `name` when it lets an exception out; the
// host asks a library nothing more after that. The exception is done with here, while the
// library is loaded: its type information, its destructor and (on Windows, where each
// library carries its own C++ runtime) the runtime that threw it live in the library, and
// closing the library with the exception still on its way faults.
template <class Answer, class Call>
Refusal Ask(const char* name, Call&& call, Answer& answer) noexcept {
    try {
        answer = call();
        return {};
    } catch (const std::exception& e) {
        // Building the text can itself run out of memory, and an exception leaving this noexcept
        // function would end the program. The inner try lets that case fall through to the last
        // return, which has the error but no reason.
        try {
            return {PluginLoadError::Threw, std::string(name) + " threw an exception: " + e.what()};
        } catch (...) {
        }
    } catch (...) {
        try {
            return {PluginLoadError::Threw, std::string(name) + " threw an exception"};
        } catch (...) {
        }
    }
    return {PluginLoadError::Threw, {}};
}

struct EntryPoints {
    LibDescriptionFn description = nullptr;
    LibNumberClassesFn numberClasses = nullptr;
    LibClassDescFn classDesc = nullptr;
    LibVersionFn version = nullptr;
    CanAutoDeferFn canAutoDefer = nullptr;
};

// All five entry points, or the refusal of a library that lacks some or all of them.
Refusal FindEntryPoints(const plugins::NativeModule& module, EntryPoints& out) {
    // Every name is looked up before judging, so the message lists all that are missing: a library
    // with only LibVersion and LibClassDesc is told "LibDescription, LibNumberClasses,
    // CanAutoDefer".
    std::array<void*, kEntryPoints.size()> entry{};
    std::string missing;
    for (size_t i = 0; i < kEntryPoints.size(); ++i) {
        entry[i] = plugins::NativeModuleExport(module, kEntryPoints[i]);
        if (entry[i] == nullptr)
            missing += (missing.empty() ? "" : ", ") + std::string(kEntryPoints[i]);
    }
    // No entry point at all marks an ordinary library, reported as NotAPlugin; one with some of
    // them is a plug-in lacking exports, reported as MissingExport.
    if (std::none_of(entry.begin(), entry.end(), [](void* e) { return e != nullptr; })) {
        return {PluginLoadError::NotAPlugin,
                "not a plug-in library: it exports none of the plug-in entry points"};
    }
    if (!missing.empty())
        return {PluginLoadError::MissingExport, "not a plug-in library: missing export " + missing};
    // Nothing is written to out until all five are found, so a refusal leaves its pointers null.
    out.description = reinterpret_cast<LibDescriptionFn>(entry[0]);
    out.numberClasses = reinterpret_cast<LibNumberClassesFn>(entry[1]);
    out.classDesc = reinterpret_cast<LibClassDescFn>(entry[2]);
    out.version = reinterpret_cast<LibVersionFn>(entry[3]);
    out.canAutoDefer = reinterpret_cast<CanAutoDeferFn>(entry[4]);
    return {};
}

std::string WrongVersionReason(ULONG word) {
    return "built for host release " + std::to_string(VersionWordRelease(word)) + ", API " +
           std::to_string(VersionWordApi(word)) + " (version word " + Hex(word) +
           "); this host is release " + std::to_string(HOST_RELEASE) + ", API " +
           std::to_string(HOST_API_NUMBER);
}

}  // namespace

struct PluginLibraryLoader {
    static PluginLoadResult Load(const std::filesystem::path& file);
    static Refusal ReadAnswers(PluginLibrary& library, const EntryPoints& entry);
    static Refusal ReadClasses(PluginLibrary& library, const EntryPoints& entry);
    static void EnterClasses(PluginLibrary& library);
};

PluginLoadResult PluginLibraryLoader::Load(const std::filesystem::path& file) {
    // The error_code overloads keep a file system error from throwing; ec is not read, the
    // returned answers decide.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return Failure(file, PluginLoadError::MissingFile, "no such file");
    if (std::filesystem::is_directory(file, ec)) {
        return Failure(file, PluginLoadError::NotLoadable, "cannot be loaded: is a folder");
    }

    std::string reason;
    plugins::NativeModule module = plugins::OpenNativeModule(file, reason);
    if (module.handle == nullptr)
        return Failure(file, PluginLoadError::NotLoadable, "cannot be loaded: " + reason);

    // From here on the library must be closed on every way out.
    std::unique_ptr<PluginLibrary> library(new PluginLibrary());
    library->file_ = file;
    library->module_ = module.handle;
    library->instance_ = module.instance;

    EntryPoints entry;
    Refusal refusal = FindEntryPoints(module, entry);
    if (!refusal) refusal = ReadAnswers(*library, entry);
    // The reason is text held by the host and is copied into the result before the unique_ptr
    // closes the library on return, so the message outlives the library.
    if (refusal) return Failure(file, refusal.error, refusal.reason);
    EnterClasses(*library);

    PluginLoadResult result;
    result.library = std::move(library);
    return result;
}

// What the library says of itself and of its classes, each text copied at once.
Refusal PluginLibraryLoader::ReadAnswers(PluginLibrary& library, const EntryPoints& entry) {
    ULONG word = 0;
    if (Refusal r = Ask("LibVersion", entry.version, word)) return r;
    // A library of another generation may differ in every other entry point: ask it nothing more.
    if (!IsCompatibleVersionWord(word))
        return {PluginLoadError::WrongVersion, WrongVersionReason(word)};
    library.versionWord_ = word;
    // The text is copied inside the asked call, so an exception from the entry point or from the
    // copying is reported under this name, and the library's pointer is not kept.
    if (Refusal r = Ask(
            "LibDescription", [&] { return Copy(entry.description()); }, library.description_))
        return r;
    if (Refusal r = Ask("CanAutoDefer", entry.canAutoDefer, library.canAutoDefer_)) return r;
    return ReadClasses(library, entry);
}

// Stops at the first refusal. Classes already read stay in classes_ but are not registered yet, so
// they simply go with the library when Load gives up.
Refusal PluginLibraryLoader::ReadClasses(PluginLibrary& library, const EntryPoints& entry) {
    int count = 0;
    if (Refusal r = Ask("LibNumberClasses", entry.numberClasses, count)) return r;
    // Zero passes and gives a library without classes; 10000 is still accepted, -1 and 10001 are
    // refused before any descriptor is asked for.
    if (count < 0 || count > kMaxClassesPerLibrary)
        return {PluginLoadError::BadClassTable, "reports " + std::to_string(count) + " classes"};
    for (int i = 0; i < count; ++i) {
        ClassDesc* cd = nullptr;
        if (Refusal r = Ask(
                "LibClassDesc", [&] { return entry.classDesc(i); }, cd))
            return r;
        // The index counts from zero: "class descriptor 2 of 3" is the last one.
        if (cd == nullptr) {
            return {PluginLoadError::BadClassTable, "class descriptor " + std::to_string(i) +
                                                        " of " + std::to_string(count) +
                                                        " is null"};
        }
        PluginClassInfo info;
        info.desc = cd;
        // Each later question is put only while r holds no refusal, so the first exception ends
        // the questioning and one check after the last question covers them all.
        Refusal r = Ask(
            "ClassName", [&] { return Copy(cd->ClassName()); }, info.className);
        if (!r)
            r = Ask(
                "NonLocalizedClassName", [&] { return Copy(cd->NonLocalizedClassName()); },
                info.nonLocalizedClassName);
        if (!r)
            r = Ask(
                "Category",
                [&] {
                    // A null category is kept as nullopt, distinct from an empty text.
                    const MCHAR* category = cd->Category();
                    return category ? std::optional<WStr>(Copy(category)) : std::nullopt;
                },
                info.category);
        if (!r)
            r = Ask(
                "SuperClassID", [&] { return cd->SuperClassID(); }, info.superClassID);
        if (!r)
            r = Ask(
                "ClassID", [&] { return cd->ClassID(); }, info.classID);
        if (!r)
            r = Ask(
                "IsPublic", [&] { return cd->IsPublic(); }, info.isPublic);
        if (r) return r;
        library.classes_.push_back(std::move(info));
    }
    return {};
}

// The first class entered under an ID keeps it: a later library cannot take over the
// objects and scenes that name it.
void PluginLibraryLoader::EnterClasses(PluginLibrary& library) {
    for (PluginClassInfo& info : library.classes_) {
        // Each class is registered before the next is looked up, so the rule also holds between
        // two classes of one library. A descriptor already held under its own ID is not a clash.
        ClassDesc* held = FindClassDesc(info.superClassID, info.classID);
        if (held && held != info.desc)
            info.takenBy = held;
        else
            RegisterClassDesc(info.desc);
    }
    // Tells the destructor that the classes without takenBy are in the directory and have to be
    // taken out again.
    library.registered_ = true;
}

// The classes leave the directory before the module closes, since their descriptors belong to the
// library and would dangle afterwards. A class with takenBy was not entered: that ID is another
// descriptor's. The members are destroyed after this body, with the library already closed, so
// classes_ must hold nothing whose destruction needs the library's code.
PluginLibrary::~PluginLibrary() {
    if (registered_) {
        for (const PluginClassInfo& info : classes_)
            if (!info.takenBy) UnregisterClassDesc(info.desc);
    }
    plugins::NativeModule module{module_, instance_};
    plugins::CloseNativeModule(module);
}

// Null when there is no such export. The pointer is good only while this library is loaded.
void* PluginLibrary::FindExport(const char* name) const {
    return plugins::NativeModuleExport(plugins::NativeModule{module_, instance_}, name);
}

PluginLoadResult LoadPluginLibrary(const std::filesystem::path& file) noexcept {
    try {
        return PluginLibraryLoader::Load(file);
    } catch (const std::exception& e) {
        try {
            return Failure(file, PluginLoadError::NotLoadable,
                           std::string("cannot be loaded: ") + e.what());
        } catch (...) {
        }
    } catch (...) {
    }
    // Reached for an exception not derived from std::exception, or when building the message
    // failed. The message stays empty, and PluginSet::Load puts a text of its own in its place.
    PluginLoadResult result;
    result.error = PluginLoadError::NotLoadable;
    return result;
}

// The list mixes files that did not load with single classes left unused in files that did; one
// bad file does not stop the rest.
std::vector<std::string> PluginSet::LoadFolder(const std::filesystem::path& folder) {
    std::vector<std::string> skipped;
    for (const auto& file : FindPluginLibraries(folder)) {
        std::string error;
        if (!Load(file, &error, &skipped)) skipped.push_back(error);
    }
    return skipped;
}

// On false the set is unchanged. Both error and skippedClasses may be null, and then nothing is
// reported through them.
bool PluginSet::Load(const std::filesystem::path& file, std::string* error,
                     std::vector<std::string>* skippedClasses) {
    PluginLoadResult loaded = LoadPluginLibrary(file);
    if (!loaded) {
        if (error)
            *error =
                loaded.message.empty() ? PathToUtf8(file) + ": cannot be loaded" : loaded.message;
        return false;
    }
    // Runs before the new library joins libraries_, so the search for the holder sees only those
    // loaded earlier; if none of them lists the descriptor, the holder stays "the host".
    for (const PluginClassInfo& info : loaded.library->Classes()) {
        if (!info.takenBy || !skippedClasses) continue;
        std::string holder = "the host";
        for (const auto& earlier : libraries_)
            for (const PluginClassInfo& other : earlier->Classes())
                if (other.desc == info.takenBy) holder = PathToUtf8(earlier->File());
        skippedClasses->push_back(PathToUtf8(file) + ": class \"" + info.className.ToUTF8() +
                                  "\" (class ID " + Hex(info.classID.PartA()) + ", " +
                                  Hex(info.classID.PartB()) + ") is not used: " + holder +
                                  ", loaded first, has a class with that ID and keeps it");
    }
    libraries_.push_back(std::move(loaded.library));
    return true;
}

void PluginSet::BeforeUnload(std::function<void()> teardown) {
    // An empty function is dropped here because calling one in UnloadAll would throw
    // std::bad_function_call.
    if (teardown) teardowns_.push_back(std::move(teardown));
}

void PluginSet::UnloadAll() {
    while (!teardowns_.empty()) {
        // Taken off the list before it runs, so a teardown may add another, which then runs next,
        // and none runs twice. It is also destroyed before any library closes, while code it
        // refers to is still loaded.
        std::function<void()> teardown = std::move(teardowns_.back());
        teardowns_.pop_back();
        teardown();
    }
    while (!libraries_.empty()) libraries_.pop_back();
}

std::filesystem::path DefaultPluginFolder() {
    const std::filesystem::path program = plugins::RunningProgramFile();
    // Without a known program path the folder is relative to the current directory.
    return program.empty() ? std::filesystem::path("plugins") : program.parent_path() / "plugins";
}

// A folder that is missing or cannot be read gives an empty list, not an error. Subfolders are not
// searched.
std::vector<std::filesystem::path> FindPluginLibraries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // Kept apart from ec, so a file whose type cannot be read is passed over without ending
        // the walk.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && it->path().extension() == kPluginLibrarySuffix)
            files.push_back(it->path());
    }
    // Directory order is unspecified. Sorting fixes the load order, and with it which library
    // keeps a class ID that two of them publish.
    std::sort(files.begin(), files.end());
    return files;
}

std::string PathToUtf8(const std::filesystem::path& file) {
    // In C++20 u8string gives char8_t text, so the bytes are copied unchanged into a plain string.
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

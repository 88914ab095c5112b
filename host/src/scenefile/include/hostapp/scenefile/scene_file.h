// Scene files: a chunked binary format and the object graph stored in it.
//
// A chunk is a 16-bit ID, a 32-bit content length and the content (raw bytes, nested
// chunks, or both); every number is little-endian. A scene is one top-level chunk holding a
// header, one chunk per object (its class identity, its references as indices into the
// file's object table or -1 for none, and the chunks its own Save wrote) and the root list.
//
// Loading creates each object through the class directory with Create(TRUE), calls its
// Load, restores its references through ReplaceReference (delete-old, so what a
// constructor made is freed), then runs the post-load callbacks by priority. Damaged,
// truncated or hostile input gives an error result and frees everything made on the way.
// Objects of classes the directory does not know are skipped: references to them load as
// none, they are counted in skippedObjects, and their classes are listed in missingClasses
// with the name and library the file recorded for them (SCENE_OBJECT_ORIGIN_CHUNK; files
// from before it name neither). A scene loaded with missing classes no longer holds what
// it could not load, so saving it again would drop those objects for good: callers refuse.
//
// Every restored reference is checked against what its slot may hold (RefSlotKind: the
// maker's declaration, or what a fresh object of its class shows): an object of the wrong
// kind, or none where the object needs one (its parameter block or a stage its
// constructor made), fails the load with one line naming the object and the slot. None in
// a map or sub-material slot, also where the file's object there was skipped, loads as a
// missing map or sub-material, whose step the owner leaves out.
//
// Limits: a file holds at most SCENE_MAX_OBJECTS objects, and no chain of references is
// longer than SCENE_MAX_REFERENCE_DEPTH objects; chunks nest at most 256 deep; a file on
// disk is at most SCENE_MAX_FILE_BYTES. A render scene's own limits are in render/scene.h.
// Memory running out during a load fails it with "out of memory".
//
// Threads: user-interface thread only.
#pragma once
#include <sdk/export.h>
#include <sdk/ioapi.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

// Chunks of the scene frame. An object's own chunks live inside SCENE_OBJECT_DATA_CHUNK.
constexpr USHORT_ID SCENE_CHUNK = 0x5344;
constexpr USHORT_ID SCENE_HEADER_CHUNK = 0x0001;
constexpr USHORT_ID SCENE_OBJECT_CHUNK = 0x0010;
constexpr USHORT_ID SCENE_OBJECT_CLASS_CHUNK = 0x0011;
constexpr USHORT_ID SCENE_OBJECT_REFS_CHUNK = 0x0012;
constexpr USHORT_ID SCENE_OBJECT_DATA_CHUNK = 0x0013;
// The class's name and the file name of the library it came from, UTF-8, a zero byte
// between; either may be empty. Only for messages: the IDs alone identify the class.
constexpr USHORT_ID SCENE_OBJECT_ORIGIN_CHUNK = 0x0014;
constexpr USHORT_ID SCENE_ROOTS_CHUNK = 0x0020;
constexpr std::uint32_t SCENE_MAGIC = 0x53585244;  // "DRXS"
constexpr std::uint32_t SCENE_FORMAT_VERSION = 1;

// Far more objects than a scene this host writes holds; each costs memory before the
// file is known to be sound.
constexpr std::size_t SCENE_MAX_OBJECTS = 20000;
// Materials, maps and sub-maps update, shade and free their references by recursion:
// a chain of this many objects fits the smallest thread stack the host renders on.
constexpr std::uint32_t SCENE_MAX_REFERENCE_DEPTH = 100;
// Far larger than the object limit fills.
constexpr std::uintmax_t SCENE_MAX_FILE_BYTES = std::uintmax_t{256} << 20;

// Writes chunks into memory.
class HOST_APP_API MemorySave : public ISave {
public:
    void BeginChunk(USHORT_ID id) override;
    void EndChunk() override;
    // Appends nbytes; *nwritten (when given) is the count written.
    IOResult Write(const void* buf, ULONG nbytes, ULONG* nwritten) override;
    // UTF-16LE code units followed by a zero unit.
    IOResult WriteWString(const MCHAR* s) override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // True once every chunk begun has ended and none outgrew its 32-bit length.
    bool Complete() const { return open_.empty() && !failed_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> open_;
    bool failed_ = false;
};

// Reads chunks from memory it does not own (the bytes must outlive it) and keeps the
// post-load callbacks registered while reading.
class HOST_APP_API MemoryLoad : public ILoad {
public:
    MemoryLoad(const std::uint8_t* data, std::size_t size);
    // Deletes the callbacks that never ran.
    ~MemoryLoad() override;
    MemoryLoad(const MemoryLoad&) = delete;
    MemoryLoad& operator=(const MemoryLoad&) = delete;

    // IO_ERROR for a chunk header that is cut short or runs past its parent.
    IOResult OpenChunk() override;
    USHORT_ID CurChunkID() override;
    IOResult CloseChunk() override;
    // Copies what is left when fewer than nbytes remain, and answers IO_ERROR.
    IOResult Read(void* buf, ULONG nbytes, ULONG* nread) override;
    // The rest of the open chunk as UTF-16LE, up to the first zero unit.
    IOResult ReadWStringChunk(MSTR& s) override;
    ULONG CurChunkLength() override;
    void RegisterPostLoadCallback(PostLoadCallback* cb) override;
    void SetObsolete() override { obsolete_ = true; }

    bool Obsolete() const { return obsolete_; }
    // A one-line reason to refuse the whole scene, from a post-load callback (a block no
    // known layout describes) or a host object's Load at a limit ("scene: 257 lights, the
    // limit is 256"); the first is kept, and the loader reports it.
    void Refuse(std::string why) {
        if (refusal_.empty()) refusal_ = std::move(why);
    }
    const std::string& Refusal() const { return refusal_; }
    // A value no scene may hold (a NaN or an infinity) that an object's Load met, as the
    // index of the value in holder and a phrase ("holds NaN"). Refused once references are
    // restored, when the object holding holder can name the value; the first is kept.
    struct UnfitValue {
        ReferenceTarget* holder = nullptr;
        int index = 0;
        std::string what;
    };
    void NoteUnfitValue(ReferenceTarget* holder, int index, std::string what) {
        if (!unfit_.holder) unfit_ = {holder, index, std::move(what)};
    }
    const UnfitValue& Unfit() const { return unfit_; }
    // A parameter-block converter judged slot refNum of target: its layout is settled.
    void MarkConverted(ReferenceTarget* target, int refNum) { converted_.insert({target, refNum}); }
    bool Converted(ReferenceTarget* target, int refNum) const {
        return converted_.count({target, refNum}) != 0;
    }
    // True once a damaged chunk structure was met.
    bool Corrupt() const { return corrupt_; }
    // Runs the pending callbacks by priority (lower first, registration order among
    // equals), each once; callbacks registered meanwhile run after, in a later round.
    void RunPostLoadCallbacks();
    int NumPendingCallbacks() const { return static_cast<int>(pending_.size()); }

    // For the scene loader: fences an object's Load inside the open chunk, so it cannot
    // close chunks it did not open; EndObject closes what it left open.
    std::size_t BeginObject();
    void EndObject(std::size_t fence);

private:
    struct Open {
        USHORT_ID id;
        std::size_t begin;
        std::size_t end;
    };
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::vector<Open> open_;
    std::size_t fence_ = 0;
    std::vector<PostLoadCallback*> pending_;
    std::unordered_set<PostLoadCallback*> pendingSet_;
    std::string refusal_;
    UnfitValue unfit_;
    std::set<std::pair<ReferenceTarget*, int>> converted_;
    bool obsolete_ = false;
    bool corrupt_ = false;
};

struct HOST_APP_API SceneSaveResult {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error;  // UTF-8, empty on success
};

class ObjectHolder;

// The roots a load made, owned: destroying it, or Clear, deletes each root that nothing
// else references, and with it whatever only the roots reference, each object once however
// the roots share objects. It counts as a dependent of every root it holds, so a root
// handed on to a maker through ReplaceReference stays until that maker lets go too, and a
// root deleted meanwhile reads as null. Move-only.
class HOST_APP_API SceneRoots {
public:
    SceneRoots();
    // Takes roots over (null entries allowed): they belong to it, and to whatever else
    // references them, from here on.
    explicit SceneRoots(const std::vector<ReferenceTarget*>& roots);
    ~SceneRoots();
    SceneRoots(SceneRoots&& other) noexcept;
    SceneRoots& operator=(SceneRoots&& other) noexcept;
    SceneRoots(const SceneRoots&) = delete;
    SceneRoots& operator=(const SceneRoots&) = delete;

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Root i, or null past the end.
    ReferenceTarget* operator[](std::size_t i) const;
    // The roots in order, for iterating or saving them again.
    std::vector<ReferenceTarget*> List() const;
    void Clear();

private:
    std::unique_ptr<ObjectHolder> holder_;
};

// A class the file's objects need and the class directory lacks.
struct HOST_APP_API MissingClass {
    SClass_ID superClassID = 0;
    Class_ID classID;
    std::string className;  // as the file recorded it, UTF-8; empty when it did not
    std::string library;    // the library's file name, likewise
    int objects = 0;        // how many of the file's objects are of it
};
// One phrase for a list of them: class "Grainfield" (texture map) from Grainfield.so, ...
HOST_APP_API std::string DescribeMissingClasses(const std::vector<MissingClass>& missing);

struct HOST_APP_API SceneLoadResult {
    bool ok = false;
    // Empty on failure. A root of a skipped class, or saved as none, is null.
    SceneRoots roots;
    bool obsolete = false;  // some loaded data was converted or repaired
    int skippedObjects = 0;
    std::vector<MissingClass> missingClasses;  // in the order the file first needs them
    std::string error;                         // UTF-8, empty on success
};

// The file name of the library a class came from, for the file to record; empty for the
// host's own classes or when unknown.
class ClassDesc;
using ClassLibraryName = std::function<std::string(const ClassDesc*)>;

// Stores roots (null entries allowed) and everything they reference, each object once,
// with each class's name and, when libraryOf is given, its library.
HOST_APP_API SceneSaveResult SaveScene(const std::vector<ReferenceTarget*>& roots,
                                       const ClassLibraryName& libraryOf = {});
HOST_APP_API SceneSaveResult SaveSceneFile(const std::filesystem::path& path,
                                           const std::vector<ReferenceTarget*>& roots,
                                           const ClassLibraryName& libraryOf = {});
HOST_APP_API SceneLoadResult LoadScene(const std::uint8_t* data, std::size_t size);
HOST_APP_API SceneLoadResult LoadScene(const std::vector<std::uint8_t>& bytes);
HOST_APP_API SceneLoadResult LoadSceneFile(const std::filesystem::path& path);

// The chunked scene-file format: ISave writes nested chunks, ILoad reads them back.
// A chunk is a 16-bit ID and a length; objects are stored by class identity with their
// references. After the whole file is read the loader runs the registered post-load
// callbacks in order of priority (lower first; registration order among equals).
//
// Threads: user-interface thread only.
#pragma once
#include "heap.h"
#include "iparamb.h"
#include "types.h"
#include "ref.h"

#include <cstdint>

using ChunkID = USHORT_ID;

// Scene files store every multi-byte word least significant byte first, on every platform.
inline std::uint32_t ReadLE32(const unsigned char* b) {
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
           (std::uint32_t{b[3]} << 24);
}
inline void WriteLE32(std::uint32_t v, unsigned char* b) {
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
}

class HOST_API ISave {
public:
    virtual ~ISave() = default;
    // Opens a chunk id inside the current one; what is written until EndChunk is its content.
    virtual void BeginChunk(USHORT_ID id) = 0;
    // Closes the innermost open chunk, writing its length.
    virtual void EndChunk() = 0;
    // Appends nbytes of buf to the open chunk; *nwritten gets how many were written.
    virtual IOResult Write(const void* buf, ULONG nbytes, ULONG* nwritten) = 0;
    // Writes a UTF-16 string, counted, with its terminating zero.
    virtual IOResult WriteWString(const MCHAR* s) = 0;
};

class PostLoadCallback;

class HOST_API ILoad {
public:
    virtual ~ILoad() = default;
    // Opens the next chunk at the current level: IO_OK, or IO_END when there is none.
    virtual IOResult OpenChunk() = 0;
    // The ID of the chunk OpenChunk opened.
    virtual USHORT_ID CurChunkID() = 0;
    // Closes the open chunk, skipping what was not read of it.
    virtual IOResult CloseChunk() = 0;
    // Reads nbytes of the open chunk; IO_ERROR when fewer are left.
    virtual IOResult Read(void* buf, ULONG nbytes, ULONG* nread) = 0;
    // Reads the open chunk as a string WriteWString wrote; IO_ERROR for a damaged one.
    virtual IOResult ReadWStringChunk(MSTR& s) = 0;
    // Bytes of the open chunk's content.
    virtual ULONG CurChunkLength() = 0;
    // The loader owns the callback from here and runs it once after the whole file;
    // registering the same pending callback twice runs it once.
    virtual void RegisterPostLoadCallback(PostLoadCallback* cb) = 0;
    // Marks the file as holding obsolete data that was converted on load.
    virtual void SetObsolete() = 0;
};

// Allocated with new: the loader calls proc once and never touches the callback again
// (it deletes itself there); a callback the loader never runs, because the load failed,
// is deleted by the loader.
class HOST_API PostLoadCallback : public HostHeapOperators {
public:
    virtual ~PostLoadCallback() = default;
    // Runs once; a callback that owns itself deletes itself here.
    virtual void proc(ILoad* iload) = 0;
    // When the callback runs among the others: lower first; 0 for block converters.
    virtual int Priority() { return 5; }
};

// Converts a loaded block of an older layout in reference refNum of target to the current
// layout, matching parameters by ID (points become colours); a current block is left alone.
class HOST_API ParamBlockPLCB : public PostLoadCallback {
public:
    // Registered while target loads; keeps the pointers, which must outlive the load.
    ParamBlockPLCB(ParamVersionDesc* oldVersions, int count, ParamVersionDesc* current,
                   ReferenceTarget* target, int refNum);
    // Converts the block and then deletes this callback.
    void proc(ILoad* iload) override;
    // First of all callbacks, so later ones see the current layout.
    int Priority() override { return 0; }

private:
    ParamVersionDesc* versions_;
    int count_;
    ParamVersionDesc* current_;
    ReferenceTarget* target_;
    int refNum_;
};

// Scene-file chunks of the host's own materials and maps: the base data of MtlBase in its
// chunk, and chunks of one 32-bit word.
#pragma once
#include <sdk/imtl.h>
#include <sdk/ioapi.h>

#include <cstdint>

namespace mtl_chunks {

constexpr USHORT_ID BASE_CHUNK = 0x4000;

inline IOResult WriteWordChunk(ISave* isave, USHORT_ID id, std::uint32_t v) {
    unsigned char b[4];
    WriteLE32(v, b);
    ULONG written = 0;
    isave->BeginChunk(id);
    IOResult res = isave->Write(b, 4, &written);
    isave->EndChunk();
    return res;
}

inline IOResult ReadWord(ILoad* iload, std::uint32_t& v) {
    unsigned char b[4] = {};
    ULONG read = 0;
    IOResult res = iload->Read(b, 4, &read);
    if (res == IO_OK) v = ReadLE32(b);
    return res;
}

// The MtlBase part of m, whatever m's own Save does.
inline IOResult SaveBaseChunk(ISave* isave, MtlBase& m) {
    isave->BeginChunk(BASE_CHUNK);
    IOResult res = m.MtlBase::Save(isave);
    isave->EndChunk();
    return res;
}

}  // namespace mtl_chunks

// Scene-file chunks of the host's own materials and maps: the base data of MtlBase in its
// chunk, and little-endian 32-bit words.
#pragma once
#include <sdk/imtl.h>
#include <sdk/ioapi.h>

#include <cstdint>

namespace mtl_chunks {

constexpr USHORT_ID BASE_CHUNK = 0x4000;

inline IOResult WriteWordChunk(ISave* isave, USHORT_ID id, std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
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
    if (res == IO_OK)
        v = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
            (std::uint32_t{b[3]} << 24);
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

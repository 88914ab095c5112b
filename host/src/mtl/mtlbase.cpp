/*
 * Keeps the name, flags and gbufID_ that materials and maps share, and moves them to and from
 * scene-file chunks. Save gives each its own chunk and Load finds them by id, so their order does
 * not matter. SetName notifies dependents; assignment and Load change the fields silently.
 */
#include <sdk/imtl.h>

#include <mtl/mtl_chunks.h>

using mtl_chunks::ReadWord;
using mtl_chunks::WriteWordChunk;

MtlBase& MtlBase::operator=(const MtlBase& from) {
    name_ = from.name_;
    mtlFlags_ = from.mtlFlags_;
    gbufID_ = from.gbufID_;
    return *this;
}

MSTR MtlBase::GetFullName(bool localized) {
    MSTR className;
    GetClassName(className, localized);
    return name_ + MSTR(_M(" (")) + className + MSTR(_M(")"));
}

IOResult MtlBase::Save(ISave* isave) {
    // With a null name no chunk is written, and a later Load leaves name_ as it was.
    if (!name_.isNull()) {
        isave->BeginChunk(MTLBASE_NAME_CHUNK);
        IOResult res = isave->WriteWString(name_.data());
        isave->EndChunk();
        if (res != IO_OK) return res;
    }
    if (IOResult res = WriteWordChunk(isave, MTLBASE_FLAGS_CHUNK, mtlFlags_); res != IO_OK)
        return res;
    return WriteWordChunk(isave, MTLBASE_GBUF_CHUNK, static_cast<std::uint32_t>(gbufID_));
}

IOResult MtlBase::Load(ILoad* iload) {
    while (iload->OpenChunk() == IO_OK) {
        IOResult res = IO_OK;
        std::uint32_t v = 0;
        switch (iload->CurChunkID()) {
            case MTLBASE_NAME_CHUNK: {
                MSTR s;
                res = iload->ReadWStringChunk(s);
                if (res == IO_OK) name_ = s;
                break;
            }
            case MTLBASE_FLAGS_CHUNK:
                res = ReadWord(iload, v);
                if (res == IO_OK) mtlFlags_ = v;
                break;
            case MTLBASE_GBUF_CHUNK:
                res = ReadWord(iload, v);
                if (res == IO_OK) gbufID_ = static_cast<int>(v);
                break;
            default: break;
        }
        // The chunk is closed before an error returns, so nesting stays balanced; unknown ids are
        // skipped here too.
        iload->CloseChunk();
        if (res != IO_OK) return res;
    }
    return IO_OK;
}

float Texmap::EvalMono(ShadeContext& sc) {
    AColor c = EvalColor(sc);
    // Plain mean without alpha: (0.9, 0.3, 0) gives 0.4.
    return (c.r + c.g + c.b) / 3.0f;
}

void MtlBase::SetName(const MSTR& n) {
    name_ = n;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

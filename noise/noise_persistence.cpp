// Saving and loading a Noise: its own chunks, the older block layouts it converts, and the
// post-load repair of Levels.
#include "noise.h"

#include <sdk/ioapi.h>

#include <cstdint>
#include <new>

namespace {

ParamBlockDescID descVer1[] = {
    {TYPE_FLOAT, nullptr, TRUE, 0},
    {TYPE_POINT3, nullptr, TRUE, 1},
    {TYPE_POINT3, nullptr, TRUE, 2},
};
ParamBlockDescID descVer2[] = {
    {TYPE_FLOAT, nullptr, TRUE, 0},
    {TYPE_POINT3, nullptr, TRUE, 1},
    {TYPE_POINT3, nullptr, TRUE, 2},
    {TYPE_FLOAT, nullptr, TRUE, 3},
};

// The converter keeps pointers to these until it has run, so they live for the program.
ParamVersionDesc oldVersions[] = {
    ParamVersionDesc(descVer1, 3, 1),
    ParamVersionDesc(descVer2, 4, 2),
};
constexpr int NUM_OLD_VERSIONS = 2;
ParamVersionDesc curVersion(noiseParamDesc, NOISE_NUM_PARAMS, NOISE_PB_VERSION);

class NoisePostLoad : public PostLoadCallback {
public:
    explicit NoisePostLoad(Noise* n) : noise(n) {}
    ~NoisePostLoad() override = default;
    void proc(ILoad* iload) override {
        if (noise->RepairLevels()) iload->SetObsolete();
        delete this;
    }
    int Priority() override { return 5; }

private:
    Noise* noise;
};

}  // namespace

IOResult Noise::Save(ISave* isave) {
    isave->BeginChunk(NOISE_BASE_CHUNK);
    if (IOResult res = MtlBase::Save(isave); res != IO_OK) return res;
    isave->EndChunk();

    unsigned char word[4];
    WriteLE32(static_cast<std::uint32_t>(noiseType), word);
    ULONG written = 0;
    isave->BeginChunk(NOISE_TYPE_CHUNK);
    isave->Write(word, 4, &written);
    isave->EndChunk();

    isave->BeginChunk(NOISE_FORMAT_MARKER_CHUNK);
    isave->EndChunk();

    if (lockToWorld) {
        isave->BeginChunk(NOISE_WORLD_LOCK_CHUNK);
        isave->EndChunk();
    }
    return IO_OK;
}

IOResult Noise::Load(ILoad* iload) {
    if (auto* converter = new (std::nothrow)
            ParamBlockPLCB(oldVersions, NUM_OLD_VERSIONS, &curVersion, this, NOISE_REF_PBLOCK))
        iload->RegisterPostLoadCallback(converter);
    if (auto* repair = new (std::nothrow) NoisePostLoad(this))
        iload->RegisterPostLoadCallback(repair);

    while (iload->OpenChunk() == IO_OK) {
        IOResult res = IO_OK;
        switch (iload->CurChunkID()) {
            case NOISE_TURBULENCE_FLAG_CHUNK: noiseType = NOISE_TURBULENCE; break;
            case NOISE_TYPE_CHUNK: {
                unsigned char word[4] = {};
                ULONG read = 0;
                res = iload->Read(word, 4, &read);
                if (res == IO_OK) noiseType = static_cast<int>(ReadLE32(word));
                break;
            }
            case NOISE_FORMAT_MARKER_CHUNK: break;
            case NOISE_WORLD_LOCK_CHUNK: lockToWorld = 1; break;
            case NOISE_BASE_CHUNK: res = MtlBase::Load(iload); break;
            default: break;
        }
        iload->CloseChunk();
        if (res != IO_OK) return res;
    }
    return IO_OK;
}

bool Noise::RepairLevels() {
    if (!pblock) return false;
    float v = 0.0f;
    Interval scratch = FOREVER;
    pblock->GetValue(NOISE_PB_LEVELS, 0, v, scratch);
    if (v >= 1.0f) return false;
    pblock->SetValue(NOISE_PB_LEVELS, 0, 1.0f);
    return true;
}

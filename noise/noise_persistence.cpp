// Saving and loading a Noise: its own chunks, the older block layouts it converts, and the
// post-load repairs of Levels and of the thresholds of converted blocks.
#include "noise.h"

#include <sdk/ioapi.h>

#include <cstdint>
#include <iterator>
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
    ParamVersionDesc(descVer1, static_cast<int>(std::size(descVer1)), 1),
    ParamVersionDesc(descVer2, static_cast<int>(std::size(descVer2)), 2),
};
constexpr int NUM_OLD_VERSIONS = static_cast<int>(std::size(oldVersions));
ParamVersionDesc curVersion(noiseParamDesc, NOISE_NUM_PARAMS, NOISE_PB_VERSION);

class NoisePostLoad : public PostLoadCallback {
public:
    explicit NoisePostLoad(Noise* n) : noise(n) {}
    ~NoisePostLoad() override = default;
    void proc(ILoad* iload) override {
        bool repaired = RepairHighThreshold();
        if (noise->RepairLevels()) repaired = true;
        if (repaired) iload->SetObsolete();
        delete this;
    }
    int Priority() override { return 5; }

    // The version of the block as the file held it, noted by the converter before it runs.
    DWORD loadedVersion = NOISE_PB_VERSION;

private:
    // Layouts 1 and 2 have no HighThreshold, and the converter starts it at 0, which
    // flattens the pattern to Color 2; such a block starts from the default instead.
    bool RepairHighThreshold() {
        if (loadedVersion != 1 && loadedVersion != 2) return false;
        IParamBlock* pb = noise->GetParamBlock();
        if (!pb || pb->GetVersion() != NOISE_PB_VERSION) return false;
        pb->SetValue(NOISE_PB_HIGH_THRESHOLD, 0, 1.0f);
        return true;
    }

    Noise* noise;
};

// The host's converter for reference 1, which first tells the repair what layout it found;
// the repair runs later (higher priority number) and cannot see the replaced block.
class NoiseBlockConverter : public ParamBlockPLCB {
public:
    NoiseBlockConverter(Noise* n, NoisePostLoad* r)
        : ParamBlockPLCB(oldVersions, NUM_OLD_VERSIONS, &curVersion, n, NOISE_REF_PBLOCK),
          noise(n),
          repair(r) {}
    void proc(ILoad* iload) override {
        if (IParamBlock* pb = noise->GetParamBlock(); pb && repair)
            repair->loadedVersion = pb->GetVersion();
        ParamBlockPLCB::proc(iload);  // disposes of this object
    }

private:
    Noise* noise;
    NoisePostLoad* repair;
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
    // Made first so that the converter can report to it; registered after the converter.
    auto* repair = new (std::nothrow) NoisePostLoad(this);
    if (auto* converter = new (std::nothrow) NoiseBlockConverter(this, repair))
        iload->RegisterPostLoadCallback(converter);
    if (repair) iload->RegisterPostLoadCallback(repair);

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

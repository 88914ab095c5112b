// Saving and loading a Noise: its own chunks, the older block layouts it converts, and the
// post-load repair of Levels.
#include "noise.h"

#include <cstdint>
#include <new>

namespace {

constexpr USHORT_ID BASE_CHUNK = 0x4000;
constexpr USHORT_ID NOISE_TYPE_CHUNK = 0x1010;
constexpr USHORT_ID FORMAT_MARKER_CHUNK = 0x2001;
constexpr USHORT_ID WORLD_LOCK_CHUNK = 0x3001;
constexpr USHORT_ID TURBULENCE_FLAG_CHUNK = 0x1000;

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
    explicit NoisePostLoad(Noise* n) : noise_(n) {}
    ~NoisePostLoad() override = default;
    void proc(ILoad* iload) override {
        if (noise_->RepairLevels()) iload->SetObsolete();
        delete this;
    }
    int Priority() override { return 5; }

private:
    Noise* noise_;
};

}  // namespace

IOResult Noise::Save(ISave* isave) {
    isave->BeginChunk(BASE_CHUNK);
    if (IOResult res = MtlBase::Save(isave); res != IO_OK) return res;
    isave->EndChunk();

    const auto bits = static_cast<std::uint32_t>(type);
    const unsigned char word[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    ULONG written = 0;
    isave->BeginChunk(NOISE_TYPE_CHUNK);
    isave->Write(word, 4, &written);
    isave->EndChunk();

    isave->BeginChunk(FORMAT_MARKER_CHUNK);
    isave->EndChunk();

    if (lockToWorld) {
        isave->BeginChunk(WORLD_LOCK_CHUNK);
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
            case TURBULENCE_FLAG_CHUNK: type = NOISE_TURBULENCE; break;
            case NOISE_TYPE_CHUNK: {
                unsigned char word[4] = {};
                ULONG read = 0;
                res = iload->Read(word, 4, &read);
                if (res == IO_OK)
                    type = static_cast<int>(std::uint32_t{word[0]} | (std::uint32_t{word[1]} << 8) |
                                            (std::uint32_t{word[2]} << 16) |
                                            (std::uint32_t{word[3]} << 24));
                break;
            }
            case FORMAT_MARKER_CHUNK: break;
            case WORLD_LOCK_CHUNK: lockToWorld = 1; break;
            case BASE_CHUNK: res = MtlBase::Load(iload); break;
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

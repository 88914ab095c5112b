// The host's coordinates stage: object XYZ, world XYZ or one UVW channel, then offset and tiling.
#include <hostapp/class_directory.h>
#include <hostapp/texture_stages.h>

#include "../core/host_class_desc.h"
#include "pblock_stage.h"

namespace {

using namespace mtl_chunks;

constexpr USHORT_ID COORD_TYPE_CHUNK = 0x0100;
constexpr USHORT_ID MAP_CHANNEL_CHUNK = 0x0110;
constexpr int MAX_MAP_CHANNEL = 99;

ParamBlockDescID xyzGenDesc[] = {
    {TYPE_POINT3, nullptr, TRUE, XYZGEN_PB_OFFSET},
    {TYPE_POINT3, nullptr, TRUE, XYZGEN_PB_TILING},
};

class StdXYZGen : public PBlockStage<XYZGen> {
public:
    StdXYZGen() {
        keepsPointForm_ = true;
        Reset();
    }

    void GetClassName(MSTR& s, bool) const override { s = _M("Coordinates"); }
    Class_ID ClassID() override { return STD_XYZGEN_CLASS_ID; }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new (std::nothrow) StdXYZGen();
        if (!copy) return nullptr;
        CloneBaseInto(*copy, remap);
        copy->pointForm_.coordType = pointForm_.coordType;
        copy->pointForm_.mapChannel = pointForm_.mapChannel;
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        IOResult res = mtl_chunks::SaveBaseChunk(isave, *this);
        if (res != IO_OK) return res;
        if ((res = WriteWordChunk(isave, COORD_TYPE_CHUNK,
                                  static_cast<std::uint32_t>(pointForm_.coordType))) != IO_OK)
            return res;
        return WriteWordChunk(isave, MAP_CHANNEL_CHUNK,
                              static_cast<std::uint32_t>(pointForm_.mapChannel));
    }

    IOResult Load(ILoad* iload) override {
        while (iload->OpenChunk() == IO_OK) {
            IOResult res = IO_OK;
            std::uint32_t v = 0;
            switch (iload->CurChunkID()) {
                case BASE_CHUNK: res = MtlBase::Load(iload); break;
                case COORD_TYPE_CHUNK:
                    if ((res = ReadWord(iload, v)) == IO_OK) SetCoordSystem(static_cast<int>(v));
                    break;
                case MAP_CHANNEL_CHUNK:
                    if ((res = ReadWord(iload, v)) == IO_OK) SetMapChannel(static_cast<int>(v));
                    break;
                default: break;
            }
            iload->CloseChunk();
            if (res != IO_OK) return res;
        }
        return IO_OK;
    }

    ULONG Requirements(int) override {
        return pointForm_.coordType == XYZ_UVW ? MTLREQ_UV : MTLREQ_XYZ;
    }
    void MappingsRequired(int, BitArray& mapreq, BitArray&) override {
        const int channel = pointForm_.mapChannel;
        if (pointForm_.coordType != XYZ_UVW) return;
        if (mapreq.GetSize() <= channel) mapreq.SetSize(channel + 1);
        mapreq.Set(channel);
    }

    void Update(TimeValue t, Interval& valid) override {
        if (!ivalid_.InInterval(t)) {
            ivalid_ = FOREVER;
            XYZGenPointForm& f = pointForm_;
            pblock_->GetValue(XYZGEN_PB_OFFSET, t, f.offset, ivalid_);
            pblock_->GetValue(XYZGEN_PB_TILING, t, f.tiling, ivalid_);
            f.identity =
                f.offset == Point3(0.0f, 0.0f, 0.0f) && f.tiling == Point3(1.0f, 1.0f, 1.0f);
        }
        valid &= ivalid_;
    }

    void Reset() override {
        ReplaceReference(0, CreateParameterBlock(xyzGenDesc, 2, 1));
        pointForm_ = XYZGenPointForm();
        if (pblock_) pblock_->SetValue(XYZGEN_PB_TILING, 0, pointForm_.tiling);
        ivalid_.SetEmpty();
    }

    // p from the form texmaps may read instead; the derivative asked for after it.
    void GetXYZ(ShadeContext& sc, Point3& p, Point3& dp) override {
        const XYZGenPointForm& f = pointForm_;
        p = f.Point(sc);
        Point3 dsrc;
        switch (f.coordType) {
            case XYZ_WORLD: dsrc = sc.VectorTo(sc.DP(), REF_WORLD); break;
            case XYZ_UVW: dsrc = sc.DUVW(f.mapChannel); break;
            default: dsrc = sc.DPObj(); break;
        }
        dp = f.identity ? dsrc : dsrc * f.tiling;
    }

    void SetCoordSystem(int type) override {
        pointForm_.coordType = (type == XYZ_WORLD || type == XYZ_UVW) ? type : XYZ_OBJECT;
    }
    int GetCoordSystem() override { return pointForm_.coordType; }
    void SetMapChannel(int channel) override { pointForm_.mapChannel = ClampedChannel(channel); }
    int GetMapChannel() override { return pointForm_.mapChannel; }

protected:
    const MCHAR* ParamName(int index) const override {
        return index == XYZGEN_PB_OFFSET ? _M("Offset") : _M("Tiling");
    }

private:
    static int ClampedChannel(int channel) {
        return channel < 0 ? 0 : (channel > MAX_MAP_CHANNEL ? MAX_MAP_CHANNEL : channel);
    }
};

HostClassDesc<StdXYZGen> xyzGenClassDesc(_M("Coordinates"), XYZGEN_CLASS_ID, STD_XYZGEN_CLASS_ID);

// The scene loader recreates stages by class identity.
HostClassRegistrar xyzGenClassDescRegistrar(&xyzGenClassDesc);

}  // namespace

XYZGen* GetNewDefaultXYZGen() { return new (std::nothrow) StdXYZGen(); }

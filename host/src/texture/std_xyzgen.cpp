// The host's coordinates stage: object XYZ, world XYZ or one UVW channel, then offset and tiling.
#include <hostapp/class_directory.h>
#include <hostapp/texture_stages.h>
#include <maxsdk/imtl.h>
#include <maxsdk/iparamb.h>

#include "stage_io.h"

namespace {

using namespace texture_stage_io;

constexpr USHORT_ID COORD_TYPE_CHUNK = 0x0100;
constexpr USHORT_ID MAP_CHANNEL_CHUNK = 0x0110;
constexpr int MAX_MAP_CHANNEL = 99;

ParamBlockDescID xyzGenDesc[] = {
    {TYPE_POINT3, nullptr, TRUE, XYZGEN_PB_OFFSET},
    {TYPE_POINT3, nullptr, TRUE, XYZGEN_PB_TILING},
};

class StdXYZGen : public XYZGen {
public:
    StdXYZGen() { Reset(); }

    void GetClassName(MSTR& s, bool) const override { s = _M("Coordinates"); }
    Class_ID ClassID() override { return STD_XYZGEN_CLASS_ID; }

    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
    MSTR SubAnimName(int i, bool) override { return i == 0 ? MSTR(_M("Parameters")) : MSTR(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }

    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message,
                               BOOL) override {
        switch (message) {
            case REFMSG_CHANGE:
                ivalid_.SetEmpty();
                break;
            case REFMSG_GET_PARAM_DIM:
                reinterpret_cast<GetParamDim*>(partID)->dim = defaultDim;
                return REF_STOP;
            case REFMSG_GET_PARAM_NAME_LOCALIZED:
            case REFMSG_GET_PARAM_NAME_NONLOCALIZED: {
                auto* gpn = reinterpret_cast<GetParamName*>(partID);
                gpn->name = gpn->index == XYZGEN_PB_OFFSET ? _M("Offset") : _M("Tiling");
                return REF_STOP;
            }
            default:
                break;
        }
        return REF_SUCCEED;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new (std::nothrow) StdXYZGen();
        if (!copy) return nullptr;
        *static_cast<MtlBase*>(copy) = *this;
        copy->ReplaceReference(0, remap.CloneRef(pblock_));
        copy->coordType_ = coordType_;
        copy->mapChannel_ = mapChannel_;
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        isave->BeginChunk(BASE_CHUNK);
        IOResult res = MtlBase::Save(isave);
        isave->EndChunk();
        if (res != IO_OK) return res;
        if ((res = WriteWordChunk(isave, COORD_TYPE_CHUNK, static_cast<std::uint32_t>(coordType_))) != IO_OK)
            return res;
        return WriteWordChunk(isave, MAP_CHANNEL_CHUNK, static_cast<std::uint32_t>(mapChannel_));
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

    ULONG Requirements(int) override { return coordType_ == XYZ_UVW ? MTLREQ_UV : MTLREQ_XYZ; }
    void MappingsRequired(int, BitArray& mapreq, BitArray&) override {
        if (coordType_ != XYZ_UVW) return;
        if (mapreq.GetSize() <= mapChannel_) mapreq.SetSize(mapChannel_ + 1);
        mapreq.Set(mapChannel_);
    }

    void Update(TimeValue t, Interval& valid) override {
        if (!ivalid_.InInterval(t)) {
            ivalid_ = FOREVER;
            pblock_->GetValue(XYZGEN_PB_OFFSET, t, offset_, ivalid_);
            pblock_->GetValue(XYZGEN_PB_TILING, t, tiling_, ivalid_);
            identity_ = offset_ == Point3(0.0f, 0.0f, 0.0f) && tiling_ == Point3(1.0f, 1.0f, 1.0f);
        }
        valid &= ivalid_;
    }

    void Reset() override {
        ReplaceReference(0, CreateParameterBlock(xyzGenDesc, 2, 1));
        offset_ = Point3(0.0f, 0.0f, 0.0f);
        tiling_ = Point3(1.0f, 1.0f, 1.0f);
        identity_ = true;
        if (pblock_) pblock_->SetValue(XYZGEN_PB_TILING, 0, tiling_);
        coordType_ = XYZ_OBJECT;
        mapChannel_ = 1;
        ivalid_.SetEmpty();
    }

    Interval Validity(TimeValue t) override {
        Interval v = FOREVER;
        Update(t, v);
        return ivalid_;
    }
    // The editor rollup of the stage is not built yet.
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }

    void GetXYZ(ShadeContext& sc, Point3& p, Point3& dp) override {
        Point3 src, dsrc;
        switch (coordType_) {
            case XYZ_WORLD:
                src = sc.PointTo(sc.P(), REF_WORLD);
                dsrc = sc.VectorTo(sc.DP(), REF_WORLD);
                break;
            case XYZ_UVW:
                src = sc.UVW(mapChannel_);
                dsrc = sc.DUVW(mapChannel_);
                break;
            default:
                src = sc.PObj();
                dsrc = sc.DPObj();
                break;
        }
        if (identity_) {
            p = src;
            dp = dsrc;
            return;
        }
        p = (src + offset_) * tiling_;
        dp = dsrc * tiling_;
    }

    void SetCoordSystem(int type) override {
        coordType_ = (type == XYZ_WORLD || type == XYZ_UVW) ? type : XYZ_OBJECT;
    }
    int GetCoordSystem() override { return coordType_; }
    void SetMapChannel(int channel) override {
        mapChannel_ = channel < 0 ? 0 : (channel > MAX_MAP_CHANNEL ? MAX_MAP_CHANNEL : channel);
    }
    int GetMapChannel() override { return mapChannel_; }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) pblock_ = static_cast<IParamBlock*>(target);
    }

private:
    IParamBlock* pblock_ = nullptr;
    Point3 offset_;
    Point3 tiling_{1.0f, 1.0f, 1.0f};
    bool identity_ = true;  // offset 0 and tiling 1: the source point as it is
    int coordType_ = XYZ_OBJECT;
    int mapChannel_ = 1;
    Interval ivalid_;
};

class StdXYZGenClassDesc : public ClassDesc {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return new (std::nothrow) StdXYZGen(); }
    const MCHAR* ClassName() override { return _M("Coordinates"); }
    const MCHAR* NonLocalizedClassName() override { return _M("Coordinates"); }
    SClass_ID SuperClassID() override { return XYZGEN_CLASS_ID; }
    Class_ID ClassID() override { return STD_XYZGEN_CLASS_ID; }
    const MCHAR* Category() override { return _M(""); }
};

StdXYZGenClassDesc xyzGenClassDesc;

// The scene loader recreates stages by class identity.
HostClassRegistrar xyzGenClassDescRegistrar(&xyzGenClassDesc);

}  // namespace

XYZGen* GetNewDefaultXYZGen() { return new (std::nothrow) StdXYZGen(); }

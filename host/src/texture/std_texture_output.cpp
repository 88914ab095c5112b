// The host's output stage: output amount, RGB level and offset, invert.
#include <hostapp/class_directory.h>
#include <hostapp/texture_stages.h>
#include <maxsdk/imtl.h>
#include <maxsdk/iparamb.h>

#include "stage_io.h"

namespace {

using namespace texture_stage_io;

constexpr USHORT_ID INVERT_CHUNK = 0x0100;

ParamBlockDescID texOutDesc[] = {
    {TYPE_FLOAT, nullptr, TRUE, TEXOUT_PB_OUTPUT_AMOUNT},
    {TYPE_FLOAT, nullptr, TRUE, TEXOUT_PB_RGB_LEVEL},
    {TYPE_FLOAT, nullptr, TRUE, TEXOUT_PB_RGB_OFFSET},
};

class StdTexOut : public TextureOutput {
public:
    StdTexOut() { Reset(); }

    void GetClassName(MSTR& s, bool) const override { s = _M("Output"); }
    Class_ID ClassID() override { return STD_TEXOUT_CLASS_ID; }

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
                switch (gpn->index) {
                    case TEXOUT_PB_OUTPUT_AMOUNT: gpn->name = _M("Output Amount"); break;
                    case TEXOUT_PB_RGB_LEVEL: gpn->name = _M("RGB Level"); break;
                    case TEXOUT_PB_RGB_OFFSET: gpn->name = _M("RGB Offset"); break;
                    default: break;
                }
                return REF_STOP;
            }
            default:
                break;
        }
        return REF_SUCCEED;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new (std::nothrow) StdTexOut();
        if (!copy) return nullptr;
        *static_cast<MtlBase*>(copy) = *this;
        copy->ReplaceReference(0, remap.CloneRef(pblock_));
        copy->invert_ = invert_;
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        isave->BeginChunk(BASE_CHUNK);
        IOResult res = MtlBase::Save(isave);
        isave->EndChunk();
        if (res != IO_OK) return res;
        if (invert_) {
            isave->BeginChunk(INVERT_CHUNK);
            isave->EndChunk();
        }
        return IO_OK;
    }

    IOResult Load(ILoad* iload) override {
        while (iload->OpenChunk() == IO_OK) {
            IOResult res = IO_OK;
            switch (iload->CurChunkID()) {
                case BASE_CHUNK: res = MtlBase::Load(iload); break;
                case INVERT_CHUNK: invert_ = TRUE; break;
                default: break;
            }
            iload->CloseChunk();
            if (res != IO_OK) return res;
        }
        return IO_OK;
    }

    void Update(TimeValue t, Interval& valid) override {
        if (!ivalid_.InInterval(t)) {
            ivalid_ = FOREVER;
            pblock_->GetValue(TEXOUT_PB_OUTPUT_AMOUNT, t, amount_, ivalid_);
            pblock_->GetValue(TEXOUT_PB_RGB_LEVEL, t, level_, ivalid_);
            pblock_->GetValue(TEXOUT_PB_RGB_OFFSET, t, offset_, ivalid_);
            passThrough_ = amount_ == 1.0f && level_ == 1.0f && offset_ == 0.0f;
        }
        valid &= ivalid_;
    }

    void Reset() override {
        ReplaceReference(0, CreateParameterBlock(texOutDesc, 3, 1));
        amount_ = 1.0f;
        level_ = 1.0f;
        offset_ = 0.0f;
        passThrough_ = true;
        if (pblock_) {
            pblock_->SetValue(TEXOUT_PB_OUTPUT_AMOUNT, 0, amount_);
            pblock_->SetValue(TEXOUT_PB_RGB_LEVEL, 0, level_);
        }
        invert_ = FALSE;
        ivalid_.SetEmpty();
    }

    Interval Validity(TimeValue t) override {
        Interval v = FOREVER;
        Update(t, v);
        return ivalid_;
    }
    // The editor rollup of the stage is not built yet.
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }

    // The default settings leave every value as it is; shading skips the arithmetic then.
    AColor Filter(AColor c) override {
        if (passThrough_ && !invert_) return c;
        return {Channel(c.r), Channel(c.g), Channel(c.b), c.a};
    }
    float Filter(float f) override { return passThrough_ && !invert_ ? f : Channel(f); }
    Point3 Filter(Point3 p) override {
        if (passThrough_) return invert_ ? -p : p;
        return invert_ ? -(p * amount_) : p * amount_;
    }

    float GetOutputLevel(TimeValue t) override {
        float v = amount_;
        Interval iv = FOREVER;
        pblock_->GetValue(TEXOUT_PB_OUTPUT_AMOUNT, t, v, iv);
        return v;
    }
    void SetOutputLevel(TimeValue t, float v) override {
        amount_ = v;
        passThrough_ = amount_ == 1.0f && level_ == 1.0f && offset_ == 0.0f;
        pblock_->SetValue(TEXOUT_PB_OUTPUT_AMOUNT, t, v);
    }
    void SetInvert(BOOL on) override { invert_ = on ? TRUE : FALSE; }
    BOOL GetInvert() override { return invert_; }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) pblock_ = static_cast<IParamBlock*>(target);
    }

private:
    float Channel(float x) const { return ((invert_ ? 1.0f - x : x) * level_ + offset_) * amount_; }

    IParamBlock* pblock_ = nullptr;
    float amount_ = 1.0f;
    float level_ = 1.0f;
    float offset_ = 0.0f;
    BOOL invert_ = FALSE;
    bool passThrough_ = true;  // amount 1, level 1, offset 0
    Interval ivalid_;
};

class StdTexOutClassDesc : public ClassDesc {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return new (std::nothrow) StdTexOut(); }
    const MCHAR* ClassName() override { return _M("Output"); }
    const MCHAR* NonLocalizedClassName() override { return _M("Output"); }
    SClass_ID SuperClassID() override { return TEXOUTPUT_CLASS_ID; }
    Class_ID ClassID() override { return STD_TEXOUT_CLASS_ID; }
    const MCHAR* Category() override { return _M(""); }
};

StdTexOutClassDesc texOutClassDesc;

// The scene loader recreates stages by class identity.
HostClassRegistrar texOutClassDescRegistrar(&texOutClassDesc);

}  // namespace

TextureOutput* GetNewDefaultTextureOutput() { return new (std::nothrow) StdTexOut(); }

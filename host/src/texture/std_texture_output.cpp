// The host's output stage: output amount, RGB level and offset, invert.
#include <hostapp/core/class_directory.h>
#include <hostapp/texture/texture_stages.h>

#include <core/host_class_desc.h>
#include <sdk/paramdesc.h>
#include "pblock_stage.h"

#include <iterator>

namespace {

using mtl_chunks::BASE_CHUNK;

// The chunk has no payload: its presence means invert is on, so Save leaves it out when invert is
// off.
constexpr USHORT_ID INVERT_CHUNK = 0x0100;

// Reset passes the count of these rows as a literal 3, so a new row needs that number raised too.
ParamBlockDescID texOutDesc[] = {
    {TYPE_FLOAT, nullptr, TRUE, TEXOUT_PB_OUTPUT_AMOUNT},
    {TYPE_FLOAT, nullptr, TRUE, TEXOUT_PB_RGB_LEVEL},
    {TYPE_FLOAT, nullptr, TRUE, TEXOUT_PB_RGB_OFFSET},
};

enum TexOutPanelId : int {
    IDC_TEXOUT_INVERT = 2101,
    IDC_TEXOUT_AMOUNT_EDIT = 2110,
    IDC_TEXOUT_AMOUNT_SPIN = 2111,
    IDC_TEXOUT_LEVEL_EDIT = 2112,
    IDC_TEXOUT_LEVEL_SPIN = 2113,
    IDC_TEXOUT_OFFSET_EDIT = 2114,
    IDC_TEXOUT_OFFSET_SPIN = 2115,
};

// Invert, output amount, RGB level and RGB offset.
class TexOutPanel : public StagePanel {
public:
    // Each row ties a spinner and its edit box to one block parameter; the 0 stands where the
    // coordinates panel passes an axis. Invert isn't in the block, so LoadOwnControls and
    // OwnCommand handle it. The ranges are repeated in TEXOUT_PARAMS and must change together.
    TexOutPanel(IMtlParams* ip, TextureOutput* stage)
        : StagePanel(ip, stage,
                     {{IDC_TEXOUT_AMOUNT_SPIN, IDC_TEXOUT_AMOUNT_EDIT, TEXOUT_PB_OUTPUT_AMOUNT, 0,
                       0.0f, 1.0e6f, 0.01f, _M("Output Amount")},
                      {IDC_TEXOUT_LEVEL_SPIN, IDC_TEXOUT_LEVEL_EDIT, TEXOUT_PB_RGB_LEVEL, 0, 0.0f,
                       100.0f, 0.01f, _M("RGB Level")},
                      {IDC_TEXOUT_OFFSET_SPIN, IDC_TEXOUT_OFFSET_EDIT, TEXOUT_PB_RGB_OFFSET, 0,
                       -100.0f, 100.0f, 0.01f, _M("RGB Offset")}}) {}

    bool Build() {
        StageTemplate t(217, 60);
        // An auto check box flips itself before it reports the click, so OwnCommand reads the new
        // state from it.
        t.Control(IDC_TEXOUT_INVERT, _M("Button"), BS_AUTOCHECKBOX | WS_TABSTOP, 8, 4, 60, 10,
                  _M("Invert"));
        t.Label(_M("Output Amount:"), 4, 21, 70, 8);
        t.EditSpinner(IDC_TEXOUT_AMOUNT_EDIT, IDC_TEXOUT_AMOUNT_SPIN, 78, 20, 36);
        t.Label(_M("RGB Level:"), 4, 35, 70, 8);
        t.EditSpinner(IDC_TEXOUT_LEVEL_EDIT, IDC_TEXOUT_LEVEL_SPIN, 78, 34, 36);
        t.Label(_M("RGB Offset:"), 4, 49, 70, 8);
        t.EditSpinner(IDC_TEXOUT_OFFSET_EDIT, IDC_TEXOUT_OFFSET_SPIN, 78, 48, 36);
        return AddPage(t.Get(), _M("Output"));
    }

protected:
    void LoadOwnControls() override {
        CheckDlgButton(
            Page(), IDC_TEXOUT_INVERT,
            static_cast<TextureOutput*>(Stage())->GetInvert() ? BST_CHECKED : BST_UNCHECKED);
    }
    void OwnCommand(int id, int) override {
        if (id != IDC_TEXOUT_INVERT) return;
        auto* out = static_cast<TextureOutput*>(Stage());
        ChangeSetting(
            _M("Invert"), out->GetInvert() ? 1 : 0,
            IsDlgButtonChecked(Page(), id) == BST_CHECKED ? 1 : 0,
            [](MtlBase* stage, int v) { static_cast<TextureOutput*>(stage)->SetInvert(v != 0); });
    }
};

// The three amounts live in the parameter block and can be animated. Update copies them for one
// time into amount_, level_ and offset_, and the Filter overloads read those copies, so Update has
// to run for a time before Filter is called for it. Invert is kept outside the block, which is why
// Clone, Save and Load deal with it by hand.
class StdTexOut : public PBlockStage<TextureOutput> {
public:
    StdTexOut() { Reset(); }

    void GetClassName(MSTR& s, bool) const override { s = _M("Output"); }
    Class_ID ClassID() override { return STD_TEXOUT_CLASS_ID; }

    // The constructor's Reset leaves the copy's interval empty, so the cached amounts are not
    // copied here; the copy's first Update reads them from its block.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new (std::nothrow) StdTexOut();
        if (!copy) return nullptr;
        CloneBaseInto(*copy, remap);
        copy->SetInvert(invert_);
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        IOResult res = mtl_chunks::SaveBaseChunk(isave, *this);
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
                case INVERT_CHUNK: SetInvert(TRUE); break;
                default: break;
            }
            // Closed before res is examined, so that a failed read still leaves the open and close
            // calls paired.
            iload->CloseChunk();
            if (res != IO_OK) return res;
        }
        return IO_OK;
    }

    void Update(TimeValue t, Interval& valid) override {
        if (!ivalid_.InInterval(t)) {
            // Starts as all time because each GetValue narrows the interval to where its value
            // holds. If the level is animated and the other two are constant, the result is the
            // level's interval.
            ivalid_ = FOREVER;
            pblock_->GetValue(TEXOUT_PB_OUTPUT_AMOUNT, t, amount_, ivalid_);
            pblock_->GetValue(TEXOUT_PB_RGB_LEVEL, t, level_, ivalid_);
            pblock_->GetValue(TEXOUT_PB_RGB_OFFSET, t, offset_, ivalid_);
            Decide();
        }
        // Done on a cache hit as well, since the caller's interval must shrink whether or not the
        // values were read again.
        valid &= ivalid_;
    }

    void Reset() override {
        ReplaceReference(0, CreateParameterBlock(texOutDesc, 3, 1));
        amount_ = 1.0f;
        level_ = 1.0f;
        offset_ = 0.0f;
        invert_ = FALSE;
        Decide();
        // Amount and level default to 1 and have to be written into the new block; offset's
        // default is 0 and is not written.
        if (pblock_) {
            pblock_->SetValue(TEXOUT_PB_OUTPUT_AMOUNT, 0, amount_);
            pblock_->SetValue(TEXOUT_PB_RGB_LEVEL, 0, level_);
        }
        // Makes the next Update read the new block, whatever time it asks for.
        ivalid_.SetEmpty();
    }

    // The default settings leave every value as it is; shading skips the arithmetic then.
    AColor Filter(AColor c) override {
        if (passThrough_ && !invert_) return c;
        return {Channel(c.r), Channel(c.g), Channel(c.b), c.a};
    }
    float Filter(float f) override { return passThrough_ && !invert_ ? f : Channel(f); }
    // A vector is inverted by reversing it, not by taking it from 1, and level and offset don't
    // touch it. With amount 2 and invert on, (0.2, 0, 0) becomes (-0.4, 0, 0).
    Point3 Filter(Point3 p) override {
        if (passThrough_) return invert_ ? -p : p;
        return invert_ ? -(p * amount_) : p * amount_;
    }

    // Reads the block at t because amount_ belongs to the time of the last Update; the local
    // interval is dropped, so the cache stays as it was.
    float GetOutputLevel(TimeValue t) override {
        float v = amount_;
        Interval iv = FOREVER;
        pblock_->GetValue(TEXOUT_PB_OUTPUT_AMOUNT, t, v, iv);
        return v;
    }
    void SetOutputLevel(TimeValue t, float v) override {
        amount_ = v;
        Decide();
        pblock_->SetValue(TEXOUT_PB_OUTPUT_AMOUNT, t, v);
    }
    // Sends no change message, so a caller that edits a live stage must do that itself, as
    // SetOwnValue does.
    void SetInvert(BOOL on) override {
        invert_ = on ? TRUE : FALSE;
        Decide();
    }
    BOOL GetInvert() override { return invert_; }

protected:
    const MCHAR* ParamName(int index) const override {
        switch (index) {
            case TEXOUT_PB_OUTPUT_AMOUNT: return _M("Output Amount");
            case TEXOUT_PB_RGB_LEVEL: return _M("RGB Level");
            case TEXOUT_PB_RGB_OFFSET: return _M("RGB Offset");
            default: return nullptr;
        }
    }
    StagePanel* MakePanel(HWND, IMtlParams* ip) override {
        return MakeStagePanel<TexOutPanel>(ip, this);
    }

private:
    // Has to run after each change to the cached amounts or invert_. passThrough_ leaves invert
    // out because the Point3 Filter tests the two apart.
    void Decide() {
        passThrough_ = amount_ == 1.0f && level_ == 1.0f && offset_ == 0.0f;
        identity_ = passThrough_ && !invert_;
    }
    // Invert comes first, then level, offset and amount, so the amount scales the offset too. With
    // invert on, level 2, offset 0.1 and amount 0.5, an input of 0.25 becomes 0.75, 1.5, 1.6 and
    // finally 0.8. Nothing is clamped.
    float Channel(float x) const { return ((invert_ ? 1.0f - x : x) * level_ + offset_) * amount_; }

    float amount_ = 1.0f;
    float level_ = 1.0f;
    float offset_ = 0.0f;
    BOOL invert_ = FALSE;
    bool passThrough_ = true;  // amount 1, level 1, offset 0
};

// What a tool may set on the stage by name, with the ranges of the rollup's spinners.
constexpr int TEXOUT_OWN_INVERT = 0;
constexpr const MCHAR* kOnOutput = _M("on the Output rollup");

constexpr ParamDesc FloatParam(const MCHAR* name, int index, double low, double high, float d) {
    return {name, PARAM_DESC_FLOAT, 0, index,    low, high, {d, 0.0f, 0.0f},
            TRUE, nullptr,          0, kOnOutput};
}
constexpr ParamDesc InvertParam() {
    return {_M("Invert"),
            PARAM_DESC_SWITCH,
            PARAM_DESC_OWN_VALUE,
            TEXOUT_OWN_INVERT,
            0,
            1,
            {0.0f, 0.0f, 0.0f},
            FALSE,
            nullptr,
            0,
            kOnOutput};
}
constexpr ParamDesc TEXOUT_PARAMS[] = {
    FloatParam(_M("OutputAmount"), TEXOUT_PB_OUTPUT_AMOUNT, 0.0, 1.0e6, 1.0f),
    FloatParam(_M("RGBLevel"), TEXOUT_PB_RGB_LEVEL, 0.0, 100.0, 1.0f),
    FloatParam(_M("RGBOffset"), TEXOUT_PB_RGB_OFFSET, -100.0, 100.0, 0.0f),
    InvertParam(),
};

class TexOutParamDescription : public ParamDescTable {
public:
    constexpr TexOutParamDescription() : ParamDescTable(TEXOUT_PARAMS) {}
    BOOL GetOwnValue(ReferenceTarget* object, int index, int& value) override {
        TextureOutput* out = Stage(object);
        if (!out || index != TEXOUT_OWN_INVERT) return FALSE;
        value = out->GetInvert() ? 1 : 0;
        return TRUE;
    }
    BOOL SetOwnValue(ReferenceTarget* object, int index, int value) override {
        TextureOutput* out = Stage(object);
        if (!out || index != TEXOUT_OWN_INVERT || (value != 0 && value != 1)) return FALSE;
        out->SetInvert(value);
        out->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        return TRUE;
    }

private:
    // The class id is compared before the cast because static_cast checks nothing at run time;
    // null and objects of other classes give nullptr.
    static TextureOutput* Stage(ReferenceTarget* object) {
        return object && object->ClassID() == STD_TEXOUT_CLASS_ID
                   ? static_cast<TextureOutput*>(object)
                   : nullptr;
    }
};

TexOutParamDescription texOutParams;

StageClassDesc<StdTexOut> texOutClassDesc(_M("Output"), TEXOUTPUT_CLASS_ID, STD_TEXOUT_CLASS_ID,
                                          &texOutParams);

// The scene loader recreates stages by class identity.
HostClassRegistrar texOutClassDescRegistrar(&texOutClassDesc);

}  // namespace

TextureOutput* GetNewDefaultTextureOutput() { return new (std::nothrow) StdTexOut(); }

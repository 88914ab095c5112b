// The host's coordinates stage: object XYZ, world XYZ or one UVW channel, then offset and tiling.
#include <hostapp/core/class_directory.h>
#include <hostapp/texture/texture_stages.h>

#include <core/host_class_desc.h>
#include <sdk/paramdesc.h>
#include "pblock_stage.h"

#include <iterator>

namespace {

using namespace mtl_chunks;

constexpr USHORT_ID COORD_TYPE_CHUNK = 0x0100;
constexpr USHORT_ID MAP_CHANNEL_CHUNK = 0x0110;
constexpr int MAX_MAP_CHANNEL = 99;

// Reset passes 2 as the count of these rows, so keep the two in step.
ParamBlockDescID xyzGenDesc[] = {
    {TYPE_POINT3, nullptr, TRUE, XYZGEN_PB_OFFSET},
    {TYPE_POINT3, nullptr, TRUE, XYZGEN_PB_TILING},
};

enum XYZGenPanelId : int {
    IDC_XYZ_SOURCE = 2001,
    IDC_XYZ_CHANNEL_EDIT = 2002,
    IDC_XYZ_CHANNEL_SPIN = 2003,
    IDC_XYZ_OFFSET_EDIT = 2010,  // X, Y, Z: edit 2010 + 2k, spinner 2011 + 2k
    // Numbered like the offset ids, so tiling takes 2020 to 2025 and stays clear of offset's 2010
    // to 2015.
    IDC_XYZ_TILING_EDIT = 2020,
};

// Source, map channel, and offset and tiling per axis.
class XYZGenPanel : public StagePanel {
public:
    // Bindings has to be static: it runs before the StagePanel base is constructed.
    XYZGenPanel(IMtlParams* ip, XYZGen* stage) : StagePanel(ip, stage, Bindings()) {}

    bool Build() {
        StageTemplate t(217, 74);
        t.Label(_M("Source:"), 4, 6, 60, 8);
        // The height of 50 includes the dropped-down list, not just the closed box.
        t.Control(IDC_XYZ_SOURCE, _M("ComboBox"), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 68, 4,
                  110, 50);
        t.Label(_M("Map Channel:"), 4, 21, 60, 8);
        t.EditSpinner(IDC_XYZ_CHANNEL_EDIT, IDC_XYZ_CHANNEL_SPIN, 68, 20, 24);
        const MCHAR* axes[] = {_M("X"), _M("Y"), _M("Z")};
        for (int k = 0; k < 3; ++k) t.Label(axes[k], static_cast<short>(68 + 44 * k), 34, 30, 8);
        t.Label(_M("Offset:"), 4, 45, 60, 8);
        t.Label(_M("Tiling:"), 4, 59, 60, 8);
        for (int k = 0; k < 3; ++k) {
            const auto x = static_cast<short>(68 + 44 * k);
            t.EditSpinner(IDC_XYZ_OFFSET_EDIT + 2 * k, IDC_XYZ_OFFSET_EDIT + 2 * k + 1, x, 44, 30);
            t.EditSpinner(IDC_XYZ_TILING_EDIT + 2 * k, IDC_XYZ_TILING_EDIT + 2 * k + 1, x, 58, 30);
        }
        return AddPage(t.Get(), _M("Coordinates"));
    }

protected:
    void InitOwnControls() override {
        // The channel is an integer the stage keeps outside the block, so it gets its spinner here
        // and not through Bindings.
        ReleaseISpinner(SetupIntSpinner(Page(), IDC_XYZ_CHANNEL_SPIN, IDC_XYZ_CHANNEL_EDIT, 1,
                                        MAX_MAP_CHANNEL, 1));
    }
    void LoadOwnControls() override {
        auto* xyz = static_cast<XYZGen*>(Stage());
        const HWND list = GetDlgItem(Page(), IDC_XYZ_SOURCE);
        // Emptied first, or a second load would add the three entries again.
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (const MCHAR* item : {_M("Object XYZ"), _M("World XYZ"), _M("Explicit Map Channel")})
            SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // The value is used directly as a list position, and OwnCommand turns the position back
        // into a value, so the entries must stay in the order of the XYZ_ constants.
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(xyz->GetCoordSystem()), 0);
        if (ISpinnerControl* s = GetISpinner(GetDlgItem(Page(), IDC_XYZ_CHANNEL_SPIN))) {
            // FALSE keeps the spinner from reporting this as a user's change, which would come
            // back through OwnSpinner.
            s->SetValue(xyz->GetMapChannel(), FALSE);
            ReleaseISpinner(s);
        }
    }
    void OwnCommand(int id, int code) override {
        if (id != IDC_XYZ_SOURCE || code != CBN_SELCHANGE) return;
        const auto sel = static_cast<int>(SendDlgItemMessageW(Page(), id, CB_GETCURSEL, 0, 0));
        auto* xyz = static_cast<XYZGen*>(Stage());
        if (sel < 0) return;
        ChangeSetting(_M("Source"), xyz->GetCoordSystem(), sel, [](MtlBase* stage, int v) {
            static_cast<XYZGen*>(stage)->SetCoordSystem(v);
        });
    }
    void OwnSpinner(int spinId) override {
        if (spinId != IDC_XYZ_CHANNEL_SPIN) return;
        ISpinnerControl* s = GetISpinner(GetDlgItem(Page(), spinId));
        if (!s) return;
        const int channel = s->GetIVal();
        ReleaseISpinner(s);
        auto* xyz = static_cast<XYZGen*>(Stage());
        ChangeSetting(_M("Map Channel"), xyz->GetMapChannel(), channel,
                      [](MtlBase* stage, int v) { static_cast<XYZGen*>(stage)->SetMapChannel(v); });
    }
    const MCHAR* OwnSpinnerName(int id) const override {
        return id == IDC_XYZ_CHANNEL_SPIN || id == IDC_XYZ_CHANNEL_EDIT ? _M("Map Channel")
                                                                        : _M("Parameter Change");
    }

private:
    static std::vector<Binding> Bindings() {
        std::vector<Binding> b;
        // For k = 1 this binds spinner 2013 and edit 2012 to the Y offset, and spinner 2023 and
        // edit 2022 to the Y tiling. The ids must follow the same arithmetic as in Build.
        for (int k = 0; k < 3; ++k) {
            b.push_back({IDC_XYZ_OFFSET_EDIT + 2 * k + 1, IDC_XYZ_OFFSET_EDIT + 2 * k,
                         XYZGEN_PB_OFFSET, k, -1.0e6f, 1.0e6f, 0.01f, _M("Offset")});
            b.push_back({IDC_XYZ_TILING_EDIT + 2 * k + 1, IDC_XYZ_TILING_EDIT + 2 * k,
                         XYZGEN_PB_TILING, k, -1.0e6f, 1.0e6f, 0.01f, _M("Tiling")});
        }
        return b;
    }
};

// The methods share pointForm_. Its offset, tiling and identity are derived from the parameter
// block and refreshed by Update, which has to run for a time before GetXYZ is called for it. Its
// source and map channel are not in the block, so they can't be animated, and Clone, Save and Load
// carry them by hand.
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
        // Offset and tiling are left out because they belong to the block; the copy's empty
        // interval makes its first Update fetch them.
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

    // Values go through the setters, so a file can't bring in an out-of-range one: a channel of
    // 150 becomes 99, and an unknown source becomes XYZ_OBJECT. A word that fails to read leaves
    // the setting alone, and its error is returned once the chunk is closed. Unknown chunks are
    // passed over.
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
        // Object and world coordinates come from the point itself and need no map channel.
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
            // Exact comparison is enough: a tiling of 1.0001 just takes the full arithmetic. The
            // source plays no part, so SetCoordSystem needs no recalculation.
            f.identity =
                f.offset == Point3(0.0f, 0.0f, 0.0f) && f.tiling == Point3(1.0f, 1.0f, 1.0f);
        }
        valid &= ivalid_;
    }

    void Reset() override {
        ReplaceReference(0, CreateParameterBlock(xyzGenDesc, 2, 1));
        // Replacing the whole form also puts the source and map channel back to their defaults.
        // Tiling is then written to the block from that same form, so the two agree.
        pointForm_ = XYZGenPointForm();
        if (pblock_) pblock_->SetValue(XYZGEN_PB_TILING, 0, pointForm_.tiling);
        ivalid_.SetEmpty();
    }

    // p from the form texmaps may read instead; the derivative asked for after it.
    void GetXYZ(ShadeContext& sc, Point3& p, Point3& dp) override {
        const XYZGenPointForm& f = pointForm_;
        p = f.Point(sc);
        Point3 dsrc;
        // These cases must pick the same source as Point does, or the derivative would belong to
        // other coordinates than p.
        switch (f.coordType) {
            case XYZ_WORLD: dsrc = sc.VectorTo(sc.DP(), REF_WORLD); break;
            case XYZ_UVW: dsrc = sc.DUVW(f.mapChannel); break;
            default: dsrc = sc.DPObj(); break;
        }
        // The offset is constant across the surface and drops out of the derivative; tiling scales
        // it per axis. A tiling of 4 turns a step of 0.01 into 0.04 whatever the offset.
        dp = f.identity ? dsrc : dsrc * f.tiling;
    }

    // Unknown types fall back to XYZ_OBJECT here, where SetOwnValue refuses them. Like
    // SetMapChannel, this sends no change message.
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
    StagePanel* MakePanel(HWND, IMtlParams* ip) override {
        return MakeStagePanel<XYZGenPanel>(ip, this);
    }

private:
    // Keeps the channel in 0 to 99: -3 becomes 0 and 150 becomes 99. Zero is accepted here
    // although the spinner and ChannelParam start at 1, so a stage can hold a channel outside the
    // spinner's range.
    static int ClampedChannel(int channel) {
        return channel < 0 ? 0 : (channel > MAX_MAP_CHANNEL ? MAX_MAP_CHANNEL : channel);
    }
};

// What a tool may set on the stage by name: the block's offset and tiling, and the source
// and map channel the stage keeps itself, with the ranges of the rollup's controls.
enum XYZGenOwnValue : int { XYZGEN_OWN_SOURCE = 0, XYZGEN_OWN_CHANNEL = 1 };
// The position in this list is the source's value, as in the panel's list, so both must keep the
// same order.
constexpr const MCHAR* XYZ_SOURCES[] = {_M("Object XYZ"), _M("World XYZ"),
                                        _M("Explicit Map Channel")};
constexpr const MCHAR* kOnCoordinates = _M("on the Coordinates rollup");

constexpr ParamDesc PointParam(const MCHAR* name, int index, float d) {
    return {name, PARAM_DESC_POINT3, 0, index,         -1.0e6, 1.0e6, {d, d, d},
            TRUE, nullptr,           0, kOnCoordinates};
}
constexpr ParamDesc SourceParam() {
    // A list: no range, only its entries.
    return {_M("Source"),
            PARAM_DESC_CHOICE,
            PARAM_DESC_OWN_VALUE,
            XYZGEN_OWN_SOURCE,
            -PARAM_DESC_NO_LIMIT,
            PARAM_DESC_NO_LIMIT,
            {XYZ_OBJECT, 0.0f, 0.0f},
            FALSE,
            XYZ_SOURCES,
            static_cast<int>(std::size(XYZ_SOURCES)),
            kOnCoordinates};
}
constexpr ParamDesc ChannelParam() {
    return {_M("MapChannel"),
            PARAM_DESC_INT,
            PARAM_DESC_OWN_VALUE,
            XYZGEN_OWN_CHANNEL,
            1,
            MAX_MAP_CHANNEL,
            {1.0f, 0.0f, 0.0f},
            FALSE,
            nullptr,
            0,
            kOnCoordinates};
}
constexpr ParamDesc XYZGEN_PARAMS[] = {
    PointParam(_M("Offset"), XYZGEN_PB_OFFSET, 0.0f),
    PointParam(_M("Tiling"), XYZGEN_PB_TILING, 1.0f),
    SourceParam(),
    ChannelParam(),
};

class XYZGenParamDescription : public ParamDescTable {
public:
    constexpr XYZGenParamDescription() : ParamDescTable(XYZGEN_PARAMS) {}
    BOOL GetOwnValue(ReferenceTarget* object, int index, int& value) override {
        XYZGen* xyz = Stage(object);
        if (!xyz || (index != XYZGEN_OWN_SOURCE && index != XYZGEN_OWN_CHANNEL)) return FALSE;
        value = index == XYZGEN_OWN_SOURCE ? xyz->GetCoordSystem() : xyz->GetMapChannel();
        return TRUE;
    }
    // Out-of-range values are refused and the stage stays as it was, so a channel of 150 returns
    // FALSE where SetMapChannel would store 99. The source test needs XYZ_OBJECT to be the lowest
    // constant and XYZ_UVW the highest.
    BOOL SetOwnValue(ReferenceTarget* object, int index, int value) override {
        XYZGen* xyz = Stage(object);
        if (!xyz) return FALSE;
        if (index == XYZGEN_OWN_SOURCE && value >= XYZ_OBJECT && value <= XYZ_UVW)
            xyz->SetCoordSystem(value);
        else if (index == XYZGEN_OWN_CHANNEL && value >= 1 && value <= MAX_MAP_CHANNEL)
            xyz->SetMapChannel(value);
        else
            return FALSE;
        // The setters send nothing, so dependents would not hear of the new value without this.
        xyz->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        return TRUE;
    }

private:
    static XYZGen* Stage(ReferenceTarget* object) {
        return object && object->ClassID() == STD_XYZGEN_CLASS_ID ? static_cast<XYZGen*>(object)
                                                                  : nullptr;
    }
};

XYZGenParamDescription xyzGenParams;

// Defined after xyzGenParams and before the registrar, which takes its address; objects in one
// file are constructed from top to bottom.
StageClassDesc<StdXYZGen> xyzGenClassDesc(_M("Coordinates"), XYZGEN_CLASS_ID, STD_XYZGEN_CLASS_ID,
                                          &xyzGenParams);

// The scene loader recreates stages by class identity.
HostClassRegistrar xyzGenClassDescRegistrar(&xyzGenClassDesc);

}  // namespace

XYZGen* GetNewDefaultXYZGen() { return new (std::nothrow) StdXYZGen(); }

// NullMtl, the "Utility Material": wraps an optional sub-material and lays a base colour
// and transparency, bump, displacement, IOR, faceting, ray-level visibility and the
// renderer requests (two-sided, wire, face map, supersample) over it.
//
// References: 0 parameter block, 1 bump map, 2 displacement map, 3 colour map,
// 4 transparency map, 5 sub-material. Amounts are fractions (the panel shows percent).
//
// Threads: construction, Reset, Update, the setters and the notifications run on the
// user-interface thread; Shade, EvalDisplacement and the colour queries run on many
// render threads at once and only read the cache filled by the last Update.
#pragma once
#include <sdk/imtl.h>
#include <sdk/iparamb.h>

class NullMtlDlg;

class NullMtl : public Mtl {
public:
    // Parameter-block indices; each parameter's ID equals its index.
    enum ParamIndex : int {
        PB_SUBMTL_ON = 0,
        PB_SUBMTL_AMOUNT = 1,
        PB_TWO_SIDED = 2,
        PB_FACE_MAP = 3,
        PB_FACETED = 4,
        PB_SUPER_SAMPLE = 5,
        PB_RT_SHADOWS = 6,
        PB_WIRE = 7,
        PB_WIRE_SIZE = 8,
        PB_WIRE_UNITS = 9,
        PB_IOR_ON = 10,
        PB_IOR = 11,
        PB_BUMP_ON = 12,
        PB_BUMP_AMOUNT = 13,
        PB_DISPLACEMENT_ON = 14,
        PB_DISPLACEMENT_AMOUNT = 15,
        PB_COLOR_ON = 16,
        PB_COLOR_AMOUNT = 17,
        PB_COLOR = 18,
        PB_TRANS_ON = 19,
        PB_TRANS_AMOUNT = 20,
        PB_TRANSPARENCY = 21,
        PB_PRE_MULTIPLY = 22,
        PB_RAY_LEVEL_LOW = 23,
        PB_RAY_LEVEL_HIGH = 24,
        PB_RAY_LEVEL_INVERT = 25,
        PB_OUT_OF_BOUNDS_MODE = 26,
        PB_COUNT = 27,
    };
    enum RefIndex : int {
        REF_PBLOCK = 0,
        REF_BUMP_MAP = 1,
        REF_DISPLACEMENT_MAP = 2,
        REF_COLOR_MAP = 3,
        REF_TRANSPARENCY_MAP = 4,
        REF_SUB_MATERIAL = 5,
        REF_COUNT = 6,
    };
    static constexpr DWORD kParamBlockVersion = 1;
    static constexpr Class_ID kClassID{0x624d6fc7, 0x11b75ec3};

    // The loading flag is ignored: a material created for loading starts from Reset too.
    explicit NullMtl(BOOL loading);
    ~NullMtl() override = default;

    // Identity.
    void GetClassName(MSTR& s, bool localized) const override;
    using Animatable::GetClassName;
    Class_ID ClassID() override { return kClassID; }

    // References and sub-anims.
    int NumRefs() override { return REF_COUNT; }
    RefTargetHandle GetReference(int i) override;
    int NumSubs() override { return NumRefs(); }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i, bool localized) override;
    using Animatable::SubAnimName;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;

    // Sub-maps and the sub-material.
    int NumSubTexmaps() override { return 4; }
    Texmap* GetSubTexmap(int i) override;
    void SetSubTexmap(int i, Texmap* m) override;
    int NumSubMtls() override { return 1; }
    Mtl* GetSubMtl(int i) override { return i == 0 ? SubMaterial : nullptr; }
    void SetSubMtl(int i, Mtl* m) override;

    // Life cycle and the renderer's preparation.
    void Reset() override;
    void Update(TimeValue t, Interval& valid) override;
    Interval Validity(TimeValue t) override;
    ULONG Requirements(int subMtlNum) override;
    ULONG LocalRequirements(int subMtlNum) override { return Requirements(subMtlNum); }
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;

    // Shading (render threads).
    void Shade(ShadeContext& sc) override;
    float EvalDisplacement(ShadeContext& sc) override;
    Interval DisplacementValidity(TimeValue t) override;
    ::Color GetAmbient(int mtlNum, BOOL backFace) override;
    ::Color GetDiffuse(int mtlNum, BOOL backFace) override;
    ::Color GetSpecular(int mtlNum, BOOL backFace) override;
    float GetShininess(int mtlNum, BOOL backFace) override;
    float GetShinStr(int mtlNum, BOOL backFace) override;
    float GetXParency(int mtlNum, BOOL backFace) override;
    float WireSize(int mtlNum, BOOL backFace) override;
    // Accepted and ignored: the material's colours are its own parameters.
    void SetAmbient(::Color, TimeValue) override {}
    void SetDiffuse(::Color, TimeValue) override {}
    void SetSpecular(::Color, TimeValue) override {}
    void SetShininess(float, TimeValue) override {}

    // True when a sub-material is present and asks for two-sided rendering.
    bool SubMtlIsTwoSided();
    // Tells every dependent the whole material changed.
    void BroadcastChange();

    IParamBlock* GetParamBlock() const { return pblock; }

    // Parameter access for the editor panel. A getter reads the block at t, narrows
    // valid, stores the cache field and returns it; a setter stores the cache field and
    // then the block at t.
    int GetSubMtlOn(TimeValue t, Interval& valid) {
        return ReadInt(PB_SUBMTL_ON, SubMtlOn, t, valid);
    }
    void SetSubMtlOn(int v, TimeValue t) { WriteInt(PB_SUBMTL_ON, SubMtlOn, v, t); }
    float GetSubMtlAmount(TimeValue t, Interval& valid) {
        return ReadFloat(PB_SUBMTL_AMOUNT, SubMtlAmount, t, valid);
    }
    void SetSubMtlAmount(float v, TimeValue t) { WriteFloat(PB_SUBMTL_AMOUNT, SubMtlAmount, v, t); }
    int GetTwoSided(TimeValue t, Interval& valid) {
        return ReadInt(PB_TWO_SIDED, TwoSided, t, valid);
    }
    void SetTwoSided(int v, TimeValue t) { WriteInt(PB_TWO_SIDED, TwoSided, v, t); }
    int GetFaceMap(TimeValue t, Interval& valid) { return ReadInt(PB_FACE_MAP, FaceMap, t, valid); }
    void SetFaceMap(int v, TimeValue t) { WriteInt(PB_FACE_MAP, FaceMap, v, t); }
    int GetFaceted(TimeValue t, Interval& valid) { return ReadInt(PB_FACETED, Faceted, t, valid); }
    void SetFaceted(int v, TimeValue t) { WriteInt(PB_FACETED, Faceted, v, t); }
    int GetSuperSample(TimeValue t, Interval& valid) {
        return ReadInt(PB_SUPER_SAMPLE, SuperSample, t, valid);
    }
    void SetSuperSample(int v, TimeValue t) { WriteInt(PB_SUPER_SAMPLE, SuperSample, v, t); }
    int GetRTShadows(TimeValue t, Interval& valid) {
        return ReadInt(PB_RT_SHADOWS, RTShadows, t, valid);
    }
    void SetRTShadows(int v, TimeValue t) { WriteInt(PB_RT_SHADOWS, RTShadows, v, t); }
    int GetWire(TimeValue t, Interval& valid) { return ReadInt(PB_WIRE, Wire, t, valid); }
    void SetWire(int v, TimeValue t) { WriteInt(PB_WIRE, Wire, v, t); }
    float GetWireSize(TimeValue t, Interval& valid) {
        return ReadFloat(PB_WIRE_SIZE, WireSizeValue, t, valid);
    }
    void SetWireSize(float v, TimeValue t) { WriteFloat(PB_WIRE_SIZE, WireSizeValue, v, t); }
    int GetWireUnits(TimeValue t, Interval& valid) {
        return ReadInt(PB_WIRE_UNITS, WireUnits, t, valid);
    }
    void SetWireUnits(int v, TimeValue t) { WriteInt(PB_WIRE_UNITS, WireUnits, v, t); }
    int GetIOROn(TimeValue t, Interval& valid) { return ReadInt(PB_IOR_ON, IOROn, t, valid); }
    void SetIOROn(int v, TimeValue t) { WriteInt(PB_IOR_ON, IOROn, v, t); }
    float GetIOR(TimeValue t, Interval& valid) { return ReadFloat(PB_IOR, IOR, t, valid); }
    void SetIOR(float v, TimeValue t) { WriteFloat(PB_IOR, IOR, v, t); }
    int GetBumpOn(TimeValue t, Interval& valid) { return ReadInt(PB_BUMP_ON, BumpOn, t, valid); }
    void SetBumpOn(int v, TimeValue t) { WriteInt(PB_BUMP_ON, BumpOn, v, t); }
    float GetBumpAmount(TimeValue t, Interval& valid) {
        return ReadFloat(PB_BUMP_AMOUNT, BumpAmount, t, valid);
    }
    void SetBumpAmount(float v, TimeValue t) { WriteFloat(PB_BUMP_AMOUNT, BumpAmount, v, t); }
    int GetDisplacementOn(TimeValue t, Interval& valid) {
        return ReadInt(PB_DISPLACEMENT_ON, DisplacementOn, t, valid);
    }
    void SetDisplacementOn(int v, TimeValue t) {
        WriteInt(PB_DISPLACEMENT_ON, DisplacementOn, v, t);
    }
    float GetDisplacementAmount(TimeValue t, Interval& valid) {
        return ReadFloat(PB_DISPLACEMENT_AMOUNT, DisplacementAmount, t, valid);
    }
    void SetDisplacementAmount(float v, TimeValue t) {
        WriteFloat(PB_DISPLACEMENT_AMOUNT, DisplacementAmount, v, t);
    }
    int GetColorOn(TimeValue t, Interval& valid) { return ReadInt(PB_COLOR_ON, ColorOn, t, valid); }
    void SetColorOn(int v, TimeValue t) { WriteInt(PB_COLOR_ON, ColorOn, v, t); }
    float GetColorAmount(TimeValue t, Interval& valid) {
        return ReadFloat(PB_COLOR_AMOUNT, ColorAmount, t, valid);
    }
    void SetColorAmount(float v, TimeValue t) { WriteFloat(PB_COLOR_AMOUNT, ColorAmount, v, t); }
    ::Color GetColor(TimeValue t, Interval& valid) { return ReadColor(PB_COLOR, Color, t, valid); }
    void SetColor(::Color v, TimeValue t) { WriteColor(PB_COLOR, Color, v, t); }
    int GetTransOn(TimeValue t, Interval& valid) { return ReadInt(PB_TRANS_ON, TransOn, t, valid); }
    void SetTransOn(int v, TimeValue t) { WriteInt(PB_TRANS_ON, TransOn, v, t); }
    float GetTransAmount(TimeValue t, Interval& valid) {
        return ReadFloat(PB_TRANS_AMOUNT, TransAmount, t, valid);
    }
    void SetTransAmount(float v, TimeValue t) { WriteFloat(PB_TRANS_AMOUNT, TransAmount, v, t); }
    ::Color GetTransparency(TimeValue t, Interval& valid) {
        return ReadColor(PB_TRANSPARENCY, Transparency, t, valid);
    }
    void SetTransparency(::Color v, TimeValue t) {
        WriteColor(PB_TRANSPARENCY, Transparency, v, t);
    }
    int GetPreMultiply(TimeValue t, Interval& valid) {
        return ReadInt(PB_PRE_MULTIPLY, PreMultiply, t, valid);
    }
    void SetPreMultiply(int v, TimeValue t) { WriteInt(PB_PRE_MULTIPLY, PreMultiply, v, t); }
    int GetRayLevelLow(TimeValue t, Interval& valid) {
        return ReadInt(PB_RAY_LEVEL_LOW, RayLevelLow, t, valid);
    }
    void SetRayLevelLow(int v, TimeValue t) { WriteInt(PB_RAY_LEVEL_LOW, RayLevelLow, v, t); }
    int GetRayLevelHigh(TimeValue t, Interval& valid) {
        return ReadInt(PB_RAY_LEVEL_HIGH, RayLevelHigh, t, valid);
    }
    void SetRayLevelHigh(int v, TimeValue t) { WriteInt(PB_RAY_LEVEL_HIGH, RayLevelHigh, v, t); }
    int GetRayLevelInvert(TimeValue t, Interval& valid) {
        return ReadInt(PB_RAY_LEVEL_INVERT, RayLevelInvert, t, valid);
    }
    void SetRayLevelInvert(int v, TimeValue t) {
        WriteInt(PB_RAY_LEVEL_INVERT, RayLevelInvert, v, t);
    }
    int GetOutOfBoundsMode(TimeValue t, Interval& valid) {
        return ReadInt(PB_OUT_OF_BOUNDS_MODE, OutOfBoundsMode, t, valid);
    }
    void SetOutOfBoundsMode(int v, TimeValue t) {
        WriteInt(PB_OUT_OF_BOUNDS_MODE, OutOfBoundsMode, v, t);
    }

    // The open editor panel, set by CreateParamDlg and cleared by the panel.
    NullMtlDlg* GetOpenPanel() const { return openPanel; }
    void SetOpenPanel(NullMtlDlg* dlg) { openPanel = dlg; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    int ReadInt(int index, int& field, TimeValue t, Interval& valid);
    float ReadFloat(int index, float& field, TimeValue t, Interval& valid);
    ::Color ReadColor(int index, ::Color& field, TimeValue t, Interval& valid);
    void WriteInt(int index, int& field, int v, TimeValue t);
    void WriteFloat(int index, float& field, float v, TimeValue t);
    void WriteColor(int index, ::Color& field, ::Color v, TimeValue t);

    // One pass over the maps, the sub-material and every parameter at t into the cache.
    void ReadEverything(TimeValue t, Interval& valid);
    // Asks the open panel to reload, or marks the reload as owed while the material is
    // in the middle of its own update or reset.
    void RequestPanelReload();
    void ReloadOpenPanel();
    void RunOwedPanelReload();

    // Active: switch on, amount neither zero nor NaN, reference present. Inline, as
    // Shade asks for every sample.
    static bool AmountLive(float amount) { return amount != 0.0f && amount == amount; }
    bool BumpActive() const { return BumpOn && AmountLive(BumpAmount) && BumpMap; }
    bool DisplacementActive() const {
        return DisplacementOn && AmountLive(DisplacementAmount) && DisplacementMap;
    }
    bool ColorMapActive() const { return ColorOn && AmountLive(ColorAmount) && ColorMap; }
    bool TransMapActive() const { return TransOn && AmountLive(TransAmount) && TransparencyMap; }
    bool SubMtlActive() const { return SubMtlOn && AmountLive(SubMtlAmount) && SubMaterial; }

    IParamBlock* pblock = nullptr;
    Texmap* BumpMap = nullptr;
    Texmap* DisplacementMap = nullptr;
    Texmap* ColorMap = nullptr;
    Texmap* TransparencyMap = nullptr;
    Mtl* SubMaterial = nullptr;

    int TwoSided = 0;
    int Wire = 0;
    int FaceMap = 0;
    int Faceted = 0;
    int SuperSample = 0;
    int BumpOn = 0;
    int ColorOn = 0;
    int TransOn = 0;
    int SubMtlOn = 0;
    int RayLevelInvert = 0;
    int PreMultiply = 0;
    float BumpAmount = 0.0f;
    float ColorAmount = 0.0f;
    float TransAmount = 0.0f;
    float SubMtlAmount = 0.0f;
    int RayLevelLow = 0;
    int RayLevelHigh = 0;
    int OutOfBoundsMode = 0;
    ::Color Color;
    ::Color Transparency;
    int IOROn = 0;
    float IOR = 0.0f;
    // Named apart from the wire-size query it feeds.
    float WireSizeValue = 0.0f;
    int WireUnits = 0;
    int RTShadows = 0;
    int DisplacementOn = 0;
    float DisplacementAmount = 0.0f;

    Interval cacheValid;
    NullMtlDlg* openPanel = nullptr;

    // Own edits (the TwoSided correction, Reset's defaults) send change messages back to
    // this material; while one is under way a panel reload is owed, not run, and a
    // nested Update reads nothing.
    int busyDepth = 0;
    bool reloadOwed = false;
    bool reloading = false;
    // Counts change messages, so an update pass can tell it was overtaken by an edit.
    unsigned changeSerial = 0;
};

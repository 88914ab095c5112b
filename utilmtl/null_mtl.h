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

#include "null_mtl_ids.h"

class NullMtlDlg;

class NullMtl : public Mtl {
public:
    // The loading flag is ignored: a material created for loading starts from Reset too.
    explicit NullMtl(BOOL loading);
    ~NullMtl() override = default;

    // Identity.
    void GetClassName(MSTR& s, bool localized) const override;
    using Animatable::GetClassName;
    Class_ID ClassID() override { return NULL_MTL_CLASS_ID; }

    // References and sub-anims.
    int NumRefs() override { return NULL_MTL_NUM_REFS; }
    RefTargetHandle GetReference(int i) override;
    int NumSubs() override { return NumRefs(); }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i, bool localized) override;
    using Animatable::SubAnimName;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;

    // Sub-maps and the sub-material.
    int NumSubTexmaps() override { return NULL_MTL_NUM_SUBTEX; }
    Texmap* GetSubTexmap(int i) override;
    void SetSubTexmap(int i, Texmap* m) override;
    int NumSubMtls() override { return 1; }
    Mtl* GetSubMtl(int i) override { return i == 0 ? subMaterial : nullptr; }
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
    Color GetAmbient(int mtlNum, BOOL backFace) override;
    Color GetDiffuse(int mtlNum, BOOL backFace) override;
    Color GetSpecular(int mtlNum, BOOL backFace) override;
    float GetShininess(int mtlNum, BOOL backFace) override;
    float GetShinStr(int mtlNum, BOOL backFace) override;
    float GetXParency(int mtlNum, BOOL backFace) override;
    float WireSize(int mtlNum, BOOL backFace) override;
    // Accepted and ignored: the material's colours are its own parameters.
    void SetAmbient(Color, TimeValue) override {}
    void SetDiffuse(Color, TimeValue) override {}
    void SetSpecular(Color, TimeValue) override {}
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
        return ReadInt(NULL_MTL_PB_SUB_MTL_ON, subMtlOn, t, valid);
    }
    void SetSubMtlOn(int v, TimeValue t) { WriteInt(NULL_MTL_PB_SUB_MTL_ON, subMtlOn, v, t); }
    float GetSubMtlAmount(TimeValue t, Interval& valid) {
        return ReadFloat(NULL_MTL_PB_SUB_MTL_AMOUNT, subMtlAmount, t, valid);
    }
    void SetSubMtlAmount(float v, TimeValue t) {
        WriteFloat(NULL_MTL_PB_SUB_MTL_AMOUNT, subMtlAmount, v, t);
    }
    int GetTwoSided(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_TWO_SIDED, twoSided, t, valid);
    }
    void SetTwoSided(int v, TimeValue t) { WriteInt(NULL_MTL_PB_TWO_SIDED, twoSided, v, t); }
    int GetFaceMap(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_FACE_MAP, faceMap, t, valid);
    }
    void SetFaceMap(int v, TimeValue t) { WriteInt(NULL_MTL_PB_FACE_MAP, faceMap, v, t); }
    int GetFaceted(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_FACETED, faceted, t, valid);
    }
    void SetFaceted(int v, TimeValue t) { WriteInt(NULL_MTL_PB_FACETED, faceted, v, t); }
    int GetSuperSample(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_SUPER_SAMPLE, superSample, t, valid);
    }
    void SetSuperSample(int v, TimeValue t) {
        WriteInt(NULL_MTL_PB_SUPER_SAMPLE, superSample, v, t);
    }
    int GetRTShadows(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_RT_SHADOWS, rtShadows, t, valid);
    }
    void SetRTShadows(int v, TimeValue t) { WriteInt(NULL_MTL_PB_RT_SHADOWS, rtShadows, v, t); }
    int GetWire(TimeValue t, Interval& valid) { return ReadInt(NULL_MTL_PB_WIRE, wire, t, valid); }
    void SetWire(int v, TimeValue t) { WriteInt(NULL_MTL_PB_WIRE, wire, v, t); }
    float GetWireSize(TimeValue t, Interval& valid) {
        return ReadFloat(NULL_MTL_PB_WIRE_SIZE, wireSize, t, valid);
    }
    void SetWireSize(float v, TimeValue t) { WriteFloat(NULL_MTL_PB_WIRE_SIZE, wireSize, v, t); }
    int GetWireUnits(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_WIRE_UNITS, wireUnits, t, valid);
    }
    void SetWireUnits(int v, TimeValue t) { WriteInt(NULL_MTL_PB_WIRE_UNITS, wireUnits, v, t); }
    int GetIOROn(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_IOR_ON, iorOn, t, valid);
    }
    void SetIOROn(int v, TimeValue t) { WriteInt(NULL_MTL_PB_IOR_ON, iorOn, v, t); }
    float GetIOR(TimeValue t, Interval& valid) { return ReadFloat(NULL_MTL_PB_IOR, ior, t, valid); }
    void SetIOR(float v, TimeValue t) { WriteFloat(NULL_MTL_PB_IOR, ior, v, t); }
    int GetBumpOn(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_BUMP_ON, bumpOn, t, valid);
    }
    void SetBumpOn(int v, TimeValue t) { WriteInt(NULL_MTL_PB_BUMP_ON, bumpOn, v, t); }
    float GetBumpAmount(TimeValue t, Interval& valid) {
        return ReadFloat(NULL_MTL_PB_BUMP_AMOUNT, bumpAmount, t, valid);
    }
    void SetBumpAmount(float v, TimeValue t) {
        WriteFloat(NULL_MTL_PB_BUMP_AMOUNT, bumpAmount, v, t);
    }
    int GetDisplacementOn(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_DISPLACEMENT_ON, displacementOn, t, valid);
    }
    void SetDisplacementOn(int v, TimeValue t) {
        WriteInt(NULL_MTL_PB_DISPLACEMENT_ON, displacementOn, v, t);
    }
    float GetDisplacementAmount(TimeValue t, Interval& valid) {
        return ReadFloat(NULL_MTL_PB_DISPLACEMENT_AMOUNT, displacementAmount, t, valid);
    }
    void SetDisplacementAmount(float v, TimeValue t) {
        WriteFloat(NULL_MTL_PB_DISPLACEMENT_AMOUNT, displacementAmount, v, t);
    }
    int GetColorOn(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_COLOR_ON, colorOn, t, valid);
    }
    void SetColorOn(int v, TimeValue t) { WriteInt(NULL_MTL_PB_COLOR_ON, colorOn, v, t); }
    float GetColorAmount(TimeValue t, Interval& valid) {
        return ReadFloat(NULL_MTL_PB_COLOR_AMOUNT, colorAmount, t, valid);
    }
    void SetColorAmount(float v, TimeValue t) {
        WriteFloat(NULL_MTL_PB_COLOR_AMOUNT, colorAmount, v, t);
    }
    Color GetColor(TimeValue t, Interval& valid) {
        return ReadColor(NULL_MTL_PB_COLOR, color, t, valid);
    }
    void SetColor(Color v, TimeValue t) { WriteColor(NULL_MTL_PB_COLOR, color, v, t); }
    int GetTransOn(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_TRANS_ON, transOn, t, valid);
    }
    void SetTransOn(int v, TimeValue t) { WriteInt(NULL_MTL_PB_TRANS_ON, transOn, v, t); }
    float GetTransAmount(TimeValue t, Interval& valid) {
        return ReadFloat(NULL_MTL_PB_TRANS_AMOUNT, transAmount, t, valid);
    }
    void SetTransAmount(float v, TimeValue t) {
        WriteFloat(NULL_MTL_PB_TRANS_AMOUNT, transAmount, v, t);
    }
    Color GetTransparency(TimeValue t, Interval& valid) {
        return ReadColor(NULL_MTL_PB_TRANSPARENCY, transparency, t, valid);
    }
    void SetTransparency(Color v, TimeValue t) {
        WriteColor(NULL_MTL_PB_TRANSPARENCY, transparency, v, t);
    }
    int GetPreMultiply(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_PRE_MULTIPLY, preMultiply, t, valid);
    }
    void SetPreMultiply(int v, TimeValue t) {
        WriteInt(NULL_MTL_PB_PRE_MULTIPLY, preMultiply, v, t);
    }
    int GetRayLevelLow(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_RAY_LEVEL_LOW, rayLevelLow, t, valid);
    }
    void SetRayLevelLow(int v, TimeValue t) {
        WriteInt(NULL_MTL_PB_RAY_LEVEL_LOW, rayLevelLow, v, t);
    }
    int GetRayLevelHigh(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_RAY_LEVEL_HIGH, rayLevelHigh, t, valid);
    }
    void SetRayLevelHigh(int v, TimeValue t) {
        WriteInt(NULL_MTL_PB_RAY_LEVEL_HIGH, rayLevelHigh, v, t);
    }
    int GetRayLevelInvert(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_RAY_LEVEL_INVERT, rayLevelInvert, t, valid);
    }
    void SetRayLevelInvert(int v, TimeValue t) {
        WriteInt(NULL_MTL_PB_RAY_LEVEL_INVERT, rayLevelInvert, v, t);
    }
    int GetOutOfBoundsMode(TimeValue t, Interval& valid) {
        return ReadInt(NULL_MTL_PB_OUT_OF_BOUNDS_MODE, outOfBoundsMode, t, valid);
    }
    void SetOutOfBoundsMode(int v, TimeValue t) {
        WriteInt(NULL_MTL_PB_OUT_OF_BOUNDS_MODE, outOfBoundsMode, v, t);
    }

    // The open editor panel, set by CreateParamDlg and cleared by the panel.
    NullMtlDlg* GetOpenPanel() const { return openPanel; }
    void SetOpenPanel(NullMtlDlg* dlg) { openPanel = dlg; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    int ReadInt(int index, int& field, TimeValue t, Interval& valid);
    float ReadFloat(int index, float& field, TimeValue t, Interval& valid);
    Color ReadColor(int index, Color& field, TimeValue t, Interval& valid);
    void WriteInt(int index, int& field, int v, TimeValue t);
    void WriteFloat(int index, float& field, float v, TimeValue t);
    void WriteColor(int index, Color& field, Color v, TimeValue t);

    // One pass over the maps, the sub-material and every parameter at t into the cache.
    void ReadEverything(TimeValue t, Interval& valid);
    // Asks the open panel to reload, or marks the reload as owed while the material is
    // in the middle of its own update or reset.
    void RequestPanelReload();
    void ReloadOpenPanel();
    void RunOwedPanelReload();

    // Active: switch on, amount neither zero nor NaN, reference present.
    static bool AmountLive(float amount) { return amount != 0.0f && amount == amount; }
    bool BumpActive() const { return bumpOn && AmountLive(bumpAmount) && bumpMap; }
    bool DisplacementActive() const {
        return displacementOn && AmountLive(displacementAmount) && displacementMap;
    }
    bool ColorMapActive() const { return colorOn && AmountLive(colorAmount) && colorMap; }
    bool TransMapActive() const { return transOn && AmountLive(transAmount) && transparencyMap; }
    bool SubMtlActive() const { return subMtlOn && AmountLive(subMtlAmount) && subMaterial; }
    // Fills the plan from the cache and the references; run wherever either changes.
    void DecideShading();
    // Shade's visible sample beyond the plain blend: IOR, normal and base-map overrides.
    // Out of line, so the plain blend's path stays short.
    [[gnu::noinline]] void ShadeWithOverrides(ShadeContext& sc);

    IParamBlock* pblock = nullptr;
    Texmap* bumpMap = nullptr;
    Texmap* displacementMap = nullptr;
    Texmap* colorMap = nullptr;
    Texmap* transparencyMap = nullptr;
    Mtl* subMaterial = nullptr;

    int twoSided = 0;
    int wire = 0;
    int faceMap = 0;
    int faceted = 0;
    int superSample = 0;
    int bumpOn = 0;
    int colorOn = 0;
    int transOn = 0;
    int subMtlOn = 0;
    int rayLevelInvert = 0;
    int preMultiply = 0;
    float bumpAmount = 0.0f;
    float colorAmount = 0.0f;
    float transAmount = 0.0f;
    float subMtlAmount = 0.0f;
    int rayLevelLow = 0;
    int rayLevelHigh = 0;
    int outOfBoundsMode = 0;
    Color color;
    Color transparency;
    int iorOn = 0;
    float ior = 0.0f;
    // Named apart from the wire-size query it feeds.
    float wireSize = 0.0f;
    int wireUnits = 0;
    int rtShadows = 0;
    int displacementOn = 0;
    float displacementAmount = 0.0f;

    Interval cacheValid;
    NullMtlDlg* openPanel = nullptr;

    // What Shade needs decided once rather than per sample: which steps are active and the
    // band with its ends in order. Part of the cache: every getter, setter and reference
    // change decides it again, on the user-interface thread, never while shading.
    struct ShadingPlan {
        int bandLo = 0;
        int bandHi = 0;
        bool bump = false;
        bool normalChanged = false;  // faceted or bumped: the normal is put back after
        bool colorMap = false;
        bool transMap = false;
        bool subMtl = false;
        bool blendOnly = false;  // the sub-material active, and nothing else to do
        // The base layer without its maps: colour (pre-multiplied as set), transparency and
        // index; with neither map active it is the same for every sample.
        Color baseColor;
        Color baseTransparency;
        float baseIor = 1.0f;
        // The blend over the sub-material, f = 1 - SubMtlAmount: MixIn's weights, and its
        // products of f with the fixed base's values (the same products MixIn would round).
        float mixF = 0.0f;
        float mixG = 1.0f;
        Color mixColor;
        Color mixTransparency;
        float mixIor = 0.0f;
        float mixZero = 0.0f;  // f times an element the base layer does not have
    } plan;

    // Own edits (the TwoSided correction, Reset's defaults) send change messages back to
    // this material; while one is under way a panel reload is owed, not run, and a
    // nested Update reads nothing.
    int busyDepth = 0;
    bool reloadOwed = false;
    bool reloading = false;
    // Counts change messages, so an update pass can tell it was overtaken by an edit.
    unsigned changeSerial = 0;
};

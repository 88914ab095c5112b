// Noise: the Grainfield 3-D procedural texture map. Blends two colours (each replaceable by
// a sub-map) by a thresholded Regular, Fractal or Turbulence noise taken at the point its
// coordinates stage delivers, optionally locked to world space; bump vectors come from
// forward differences of the same noise. Every result passes through its output stage.
//
// References: 0 coordinates stage, 1 parameter block, 2 and 3 the Color 1 and Color 2
// sub-maps, 4 output stage. Times are host ticks; sizes are in coordinate units.
//
// Threads: EvalColor, EvalMono and EvalNormalPerturb run on many render threads at once and
// only read the cache that Update filled; everything else runs on the user-interface thread.
#pragma once
#include <sdk/imtl.h>
#include <sdk/iparamb.h>

#include <limits>

#include "noise_eval.h"
#include "noise_ids.h"

class NoiseDlg;

// The current block layout, NOISE_NUM_PARAMS long: every parameter animatable, its ID its
// index.
extern ParamBlockDescID noiseParamDesc[];

class Noise : public Tex3D {
public:
    Noise();

    void GetClassName(MSTR& s, bool localized) const override;
    void GetClassName(MSTR& s) const override { GetClassName(s, true); }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return NOISE_CLASS_ID; }

    int NumSubs() override { return NOISE_NUM_REFS; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i, bool localized) override;
    MSTR SubAnimName(int i) override { return SubAnimName(i, true); }

    int NumRefs() override { return NOISE_NUM_REFS; }
    RefTargetHandle GetReference(int i) override;

    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;

    ULONG Requirements(int subMtlNum) override { return xyzGen->Requirements(subMtlNum); }
    void MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) override {
        xyzGen->MappingsRequired(subMtlNum, mapreq, bumpreq);
    }

    void Update(TimeValue t, Interval& valid) override;
    void Reset() override;
    Interval Validity(TimeValue t) override;
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;

    AColor EvalColor(ShadeContext& sc) override;
    float EvalMono(ShadeContext& sc) override;
    Point3 EvalNormalPerturb(ShadeContext& sc) override;

    void GetUVTransform(Matrix3& uvtrans) override { uvtrans.IdentityMatrix(); }
    void SetOutputLevel(TimeValue t, float v) override { texout->SetOutputLevel(t, v); }
    void ReadSXPData(const MCHAR* name, void* data) override;

    // ISubMap
    int NumSubTexmaps() override { return NOISE_NUM_SUBTEX; }
    Texmap* GetSubTexmap(int i) override { return (i == 0 || i == 1) ? subTex[i] : nullptr; }
    void SetSubTexmap(int i, Texmap* m) override;
    MSTR GetSubTexmapSlotName(int i, bool localized) override;
    MSTR GetSubTexmapSlotName(int i) override { return GetSubTexmapSlotName(i, true); }

    // Setters for the panel, Reset and ReadSXPData: the cache first, then the block at t.
    void SetColor(int i, Color c, TimeValue t);
    void SetSize(float v, TimeValue t);
    void SetPhase(float v, TimeValue t);
    void SetLevels(float v, TimeValue t);
    void SwapColors();
    void BroadcastChange();

    // Raises a Levels below 1 (or NaN) at time 0 to 1; true when it changed the block.
    bool RepairLevels();

    IParamBlock* GetParamBlock() const { return pblock; }
    XYZGen* GetXYZGen() const { return xyzGen; }
    TextureOutput* GetTexOut() const { return texout; }
    const Interval& CacheValidity() const { return ivalid; }
    float CachedSize() const { return size; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    // The texture-space point the coordinates stage gives for sc, and for sc moved to the
    // world point of its object point (Lock to World).
    Point3 StagePoint(ShadeContext& sc) const;
    Point3 WorldLockedStagePoint(ShadeContext& sc) const;
    // The texture-space point of the sample, already scaled by the size.
    Point3 ScaledPoint(ShadeContext& sc);
    float NoiseAt(Point3 q) const {
        return NoiseValue(q, noiseType, levels, phase, lowThresh, highThresh);
    }
    void SetSizeCache(float v) {
        size = v;
        invSize = 1.0f / v;
    }
    void InvalidateOpenPanel();
    void UpdateOpenPanelMapButtons();

    // Members keep the class's established declaration order. The cache the shading reads
    // is filled by Update; the panel writes noiseType and lockToWorld directly and then calls
    // BroadcastChange.
public:
    Color col[2];

private:
    // Private so that invSize follows every change: SetSize, Update and Clone set both.
    float size = 0.0f;
    // 1 / size, the factor SamplePoint would compute on every sample.
    float invSize = std::numeric_limits<float>::infinity();
    XYZGen* xyzGen = nullptr;
    IParamBlock* pblock = nullptr;
    Texmap* subTex[NOISE_NUM_SUBTEX] = {nullptr, nullptr};
    TextureOutput* texout = nullptr;
    Interval ivalid;

public:
    int noiseType = NOISE_REGULAR;  // NoiseKind; not animatable, outside the block
    int lockToWorld = 0;            // evaluate at world-space instead of object-space positions
    float phase = 0.0f;
    float levels = 0.0f;
    float lowThresh = 0.0f;
    float highThresh = 0.0f;
    NoiseDlg* paramDlg = nullptr;  // the open editor panel, which clears this when it goes
};

/*
 * Keeps the material's references, parameter block and cached parameter values, and answers what
 * the renderer asks before shading. Setters write a cache field and then the block; the resulting
 * change message returns through NotifyRefChanged, which empties the validity interval, so the
 * next Update reads the maps, the sub-material and the block again. Reads, writes and reference
 * changes each decide the shading plan anew. busyDepth brackets compound edits and holds back
 * panel reloads until the state is consistent.
 */
#include "null_mtl.h"

#include <drox/ref_kind.h>

#include <iterator>
#include <new>

namespace {

// Row i describes block parameter i, so rows may only be reordered together with the NULL_MTL_PB_
// indices. Row 18, for example, is an animatable colour. Floats and colours are animatable here;
// integers and switches are not.
struct ParamLayout {
    ParamType type;
    BOOL animatable;
};

// By index; the ID of each parameter is its index.
constexpr ParamLayout PARAM_LAYOUT[] = {
    {TYPE_BOOL, FALSE}, {TYPE_FLOAT, TRUE}, {TYPE_INT, FALSE},  {TYPE_BOOL, FALSE},
    {TYPE_BOOL, FALSE}, {TYPE_BOOL, FALSE}, {TYPE_BOOL, FALSE}, {TYPE_BOOL, FALSE},
    {TYPE_FLOAT, TRUE}, {TYPE_INT, FALSE},  {TYPE_BOOL, FALSE}, {TYPE_FLOAT, TRUE},
    {TYPE_BOOL, FALSE}, {TYPE_FLOAT, TRUE}, {TYPE_BOOL, FALSE}, {TYPE_FLOAT, TRUE},
    {TYPE_BOOL, FALSE}, {TYPE_FLOAT, TRUE}, {TYPE_RGBA, TRUE},  {TYPE_BOOL, FALSE},
    {TYPE_FLOAT, TRUE}, {TYPE_RGBA, TRUE},  {TYPE_BOOL, FALSE}, {TYPE_INT, FALSE},
    {TYPE_INT, FALSE},  {TYPE_BOOL, FALSE}, {TYPE_BOOL, FALSE},
};
static_assert(std::size(PARAM_LAYOUT) == NULL_MTL_NUM_PARAMS);

IParamBlock* NewNullMtlBlock() {
    ParamBlockDescID desc[NULL_MTL_NUM_PARAMS];
    for (int i = 0; i < NULL_MTL_NUM_PARAMS; ++i) {
        desc[i] = {PARAM_LAYOUT[i].type, nullptr, PARAM_LAYOUT[i].animatable,
                   static_cast<DWORD>(i)};
    }
    return CreateParameterBlock(desc, NULL_MTL_NUM_PARAMS, NULL_MTL_PB_VERSION);
}

}  // namespace

NullMtl::NullMtl(BOOL loading) {
    (void)loading;
    Reset();
}

void NullMtl::GetClassName(MSTR& s, bool localized) const {
    (void)localized;
    s = _M("Utility Material");
}

RefTargetHandle NullMtl::GetReference(int i) {
    switch (i) {
        case NULL_MTL_REF_PBLOCK: return pblock;
        case NULL_MTL_REF_BUMP_MAP: return bumpMap;
        case NULL_MTL_REF_DISPLACEMENT_MAP: return displacementMap;
        case NULL_MTL_REF_COLOR_MAP: return colorMap;
        case NULL_MTL_REF_TRANSPARENCY_MAP: return transparencyMap;
        case NULL_MTL_REF_SUB_MATERIAL: return subMaterial;
        default: return nullptr;
    }
}

void NullMtl::SetReference(int i, RefTargetHandle target) {
    switch (i) {
        case NULL_MTL_REF_PBLOCK:
            pblock = drox::AsRefKind<IParamBlock>(target, PARAMETER_BLOCK_CLASS_ID);
            break;
        case NULL_MTL_REF_BUMP_MAP:
            bumpMap = drox::AsRefKind<Texmap>(target, TEXMAP_CLASS_ID);
            break;
        case NULL_MTL_REF_DISPLACEMENT_MAP:
            displacementMap = drox::AsRefKind<Texmap>(target, TEXMAP_CLASS_ID);
            break;
        case NULL_MTL_REF_COLOR_MAP:
            colorMap = drox::AsRefKind<Texmap>(target, TEXMAP_CLASS_ID);
            break;
        case NULL_MTL_REF_TRANSPARENCY_MAP:
            transparencyMap = drox::AsRefKind<Texmap>(target, TEXMAP_CLASS_ID);
            break;
        case NULL_MTL_REF_SUB_MATERIAL:
            subMaterial = drox::AsRefKind<Mtl>(target, MATERIAL_CLASS_ID);
            break;
        default: break;
    }
    // The plan's active flags depend on which references are present, so they must follow a map
    // being set or cleared; a stale flag would let shading use a map that is gone.
    DecideShading();
}

MSTR NullMtl::SubAnimName(int i, bool localized) {
    (void)localized;
    switch (i) {
        case NULL_MTL_REF_PBLOCK: return MSTR(_M("ParamBlock"));
        case NULL_MTL_REF_BUMP_MAP: return MSTR(_M("Bump Map"));
        case NULL_MTL_REF_DISPLACEMENT_MAP: return MSTR(_M("Displacement Map"));
        case NULL_MTL_REF_COLOR_MAP: return MSTR(_M("Color Map"));
        case NULL_MTL_REF_TRANSPARENCY_MAP: return MSTR(_M("Transparency Map"));
        case NULL_MTL_REF_SUB_MATERIAL: return MSTR(_M("Sub Material"));
        default: return MSTR();
    }
}

// Sub-map i sits at reference 1 + i, so slot 2 is reference 3, the colour map. The cast relies on
// SetReference storing only Texmap pointers in that range.
Texmap* NullMtl::GetSubTexmap(int i) {
    return i >= 0 && i < NULL_MTL_NUM_SUBTEX
               ? static_cast<Texmap*>(GetReference(NULL_MTL_REF_BUMP_MAP + i))
               : nullptr;
}

// Sets the slot's switch by whether a map is given, then stores the map. busyDepth holds back the
// reloads both steps ask for, so the panel reloads with switch and map in agreement.
void NullMtl::SetSubTexmap(int i, Texmap* m) {
    ++busyDepth;
    const int on = m ? 1 : 0;
    bool known = true;
    switch (i) {
        case 0: SetBumpOn(on, 0); break;
        case 1: SetDisplacementOn(on, 0); break;
        case 2: SetColorOn(on, 0); break;
        case 3: SetTransOn(on, 0); break;
        // An unknown slot must not reach ReplaceReference: slot 4 would land on reference 5, the
        // sub-material.
        default: known = false; break;
    }
    if (known) ReplaceReference(NULL_MTL_REF_BUMP_MAP + i, m);
    --busyDepth;
    RequestPanelReload();
    RunOwedPanelReload();
}

void NullMtl::SetSubMtl(int i, Mtl* m) {
    if (i != 0) return;
    SetSubMtlOn(m ? 1 : 0, 0);
    ReplaceReference(NULL_MTL_REF_SUB_MATERIAL, m);
    // The switch's reload ran before the new sub-material was in place.
    RequestPanelReload();
}

void NullMtl::Reset() {
    ++busyDepth;
    cacheValid.SetEmpty();
    // The new block goes in first because the setters below write through pblock; otherwise the
    // defaults would land in the block being discarded.
    ReplaceReference(NULL_MTL_REF_PBLOCK, NewNullMtlBlock());
    // 2 follows the sub-material: the next full Update changes it to 0 if there is none or it is
    // not two-sided.
    SetTwoSided(2, 0);
    SetWire(0, 0);
    SetFaceMap(0, 0);
    SetFaceted(0, 0);
    SetSuperSample(0, 0);
    SetBumpOn(0, 0);
    SetBumpAmount(0.3f, 0);
    SetRayLevelLow(0, 0);
    SetRayLevelHigh(100, 0);
    SetRayLevelInvert(0, 0);
    SetOutOfBoundsMode(1, 0);
    SetColorOn(0, 0);
    SetColorAmount(1.0f, 0);
    SetColor(Color(1.0f, 0.0f, 1.0f), 0);
    SetTransOn(0, 0);
    SetTransAmount(1.0f, 0);
    SetTransparency(Color(0.0f, 0.0f, 0.0f), 0);
    SetPreMultiply(1, 0);
    SetSubMtlOn(0, 0);
    SetSubMtlAmount(1.0f, 0);
    SetIOROn(0, 0);
    SetIOR(1.6f, 0);
    SetWireSize(1.0f, 0);
    SetWireUnits(1, 0);
    SetRTShadows(1, 0);
    --busyDepth;
    RunOwedPanelReload();
}

// The TwoSided correction is an edit of this material's own block, so its change message
// empties the cache in the middle of the pass that is filling it. The pass notices by the
// change serial and reads again (the second pass finds TwoSided settled); a pass that is
// still overtaken leaves the cache empty rather than valid for values it did not read.
// The panel reload that the messages ask for runs once, after the cache is settled.
void NullMtl::Update(TimeValue t, Interval& valid) {
    // Reached when one of the material's own edits leads back here. The empty interval tells the
    // caller that nothing was read for t.
    if (busyDepth > 0) {
        valid.SetEmpty();
        return;
    }
    if (cacheValid.InInterval(t)) {
        valid &= cacheValid;
        return;
    }
    ++busyDepth;
    cacheValid.SetEmpty();
    for (int pass = 0; pass < 2; ++pass) {
        const unsigned serial = changeSerial;
        Interval v = FOREVER;
        ReadEverything(t, v);
        // If the serial is 7 at the start and a TwoSided correction raises it to 8, pass 0 is
        // discarded; pass 1 starts and ends at 8, and its interval is kept.
        if (serial == changeSerial) {
            cacheValid = v;
            break;
        }
    }
    --busyDepth;
    valid &= cacheValid;
    RunOwedPanelReload();
}

void NullMtl::ReadEverything(TimeValue t, Interval& v) {
    // Each slot is read when its turn comes: an earlier map's update may have emptied it.
    for (int slot = 0; slot < NULL_MTL_NUM_SUBTEX; ++slot) {
        if (Texmap* m = GetSubTexmap(slot)) m->Update(t, v);
    }
    if (subMaterial) subMaterial->Update(t, v);

    GetTwoSided(t, v);
    // Comes after the sub-material's Update, so its requirements are asked in its state for t.
    if (twoSided == 2 && !SubMtlIsTwoSided()) SetTwoSided(0, 0);

    GetSubMtlOn(t, v);
    GetSubMtlAmount(t, v);
    GetFaceMap(t, v);
    GetFaceted(t, v);
    GetSuperSample(t, v);
    GetRTShadows(t, v);
    GetWire(t, v);
    GetWireSize(t, v);
    GetWireUnits(t, v);
    GetIOROn(t, v);
    GetIOR(t, v);
    GetBumpOn(t, v);
    GetBumpAmount(t, v);
    GetDisplacementOn(t, v);
    GetDisplacementAmount(t, v);
    GetColorOn(t, v);
    GetColorAmount(t, v);
    GetColor(t, v);
    GetTransOn(t, v);
    GetTransAmount(t, v);
    GetTransparency(t, v);
    GetPreMultiply(t, v);
    GetRayLevelLow(t, v);
    GetRayLevelHigh(t, v);
    GetRayLevelInvert(t, v);
    GetOutOfBoundsMode(t, v);
}

Interval NullMtl::Validity(TimeValue t) {
    Interval scratch;
    Update(t, scratch);
    return cacheValid;
}

bool NullMtl::SubMtlIsTwoSided() {
    return subMaterial && (subMaterial->Requirements(-1) & MTLREQ_2SIDE) != 0;
}

// Starts from the sub-material's flags and adjusts them by cached fields, so the answer reflects
// the last Update or setter. The out-of-bounds mode is the exception: it is read from the block at
// time 0.
ULONG NullMtl::Requirements(int subMtlNum) {
    ULONG r = subMaterial ? subMaterial->Requirements(subMtlNum) : 0;
    if (pblock && pblock->GetInt(NULL_MTL_PB_OUT_OF_BOUNDS_MODE, 0) == 1) r |= MTLREQ_TRANSP;
    // 1 forces the flag, 0 strips what the sub-material asked for, and 2 leaves the sub-material's
    // own answer.
    if (twoSided == 1)
        r |= MTLREQ_2SIDE;
    else if (twoSided == 0)
        r &= ~MTLREQ_2SIDE;
    if (faceMap) r |= MTLREQ_FACEMAP;
    if (superSample) r |= MTLREQ_SUPERSAMPLE;
    if (wire) {
        r |= MTLREQ_WIRE;
        if (wireUnits == 0) r |= MTLREQ_WIRE_ABS;
    }
    r |= faceted ? MTLREQ_FACETED : MTLREQ_PHONG;
    if (BumpActive()) {
        const ULONG b = bumpMap->Requirements(subMtlNum);
        if (b & MTLREQ_UV) r |= MTLREQ_BUMPUV;
        if (b & MTLREQ_UV2) r |= MTLREQ_BUMPUV2;
    }
    if (DisplacementActive()) r |= MTLREQ_DISPLACEMAP;
    if (BumpActive()) r |= bumpMap->Requirements(subMtlNum);
    if (DisplacementActive()) r |= displacementMap->Requirements(subMtlNum);
    if (ColorMapActive()) r |= colorMap->Requirements(subMtlNum);
    if (TransMapActive()) r |= transparencyMap->Requirements(subMtlNum);
    return r;
}

RefResult NullMtl::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                                    BOOL) {
    switch (message) {
        case REFMSG_CHANGE:
            ++changeSerial;
            cacheValid.SetEmpty();
            RequestPanelReload();
            return REF_SUCCEED;
        case REFMSG_GET_PARAM_DIM:
        case REFMSG_GET_PARAM_NAME_LOCALIZED:
        case REFMSG_GET_PARAM_NAME_NONLOCALIZED: return REF_STOP;
        default: return REF_SUCCEED;
    }
}

void NullMtl::BroadcastChange() {
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, TRUE);
}

RefTargetHandle NullMtl::Clone(RemapDir& remap) {
    auto* m = new (std::nothrow) NullMtl(FALSE);
    if (!m) return nullptr;
    m->MtlBase::operator=(*this);
    m->cacheValid.SetEmpty();
    // The constructor has already run Reset, so the copy holds a default block, which the clone of
    // this one replaces. Its cache fields keep the defaults until its next Update.
    m->ReplaceReference(NULL_MTL_REF_PBLOCK, remap.CloneRef(pblock));
    for (int i = NULL_MTL_REF_BUMP_MAP; i < NULL_MTL_NUM_REFS; ++i) {
        if (RefTargetHandle r = GetReference(i)) m->ReplaceReference(i, remap.CloneRef(r));
    }
    return m;
}

// With no panel, or while one is reloading, the request is dropped, not owed. Otherwise it runs at
// once, or stays owed until busyDepth is back to 0.
void NullMtl::RequestPanelReload() {
    if (!openPanel || reloading) return;
    reloadOwed = true;
    RunOwedPanelReload();
}

void NullMtl::RunOwedPanelReload() {
    if (busyDepth > 0 || !reloadOwed) return;
    // Cleared before the reload, so a request owed in the course of it is not erased afterwards.
    reloadOwed = false;
    ReloadOpenPanel();
}

// GetValue writes straight into the cache field and narrows valid. With no block, the field keeps
// its last value and valid is left alone.
int NullMtl::ReadInt(int index, int& field, TimeValue t, Interval& valid) {
    if (pblock) pblock->GetValue(index, t, field, valid);
    DecideShading();
    return field;
}

float NullMtl::ReadFloat(int index, float& field, TimeValue t, Interval& valid) {
    if (pblock) pblock->GetValue(index, t, field, valid);
    DecideShading();
    return field;
}

Color NullMtl::ReadColor(int index, Color& field, TimeValue t, Interval& valid) {
    if (pblock) pblock->GetValue(index, t, field, valid);
    DecideShading();
    return field;
}

// Field and plan come first because SetValue sends a change message back to this material, and
// whatever that triggers, such as a panel reload, should already see the new value.
void NullMtl::WriteInt(int index, int& field, int v, TimeValue t) {
    field = v;
    DecideShading();
    if (pblock) pblock->SetValue(index, t, v);
}

void NullMtl::WriteFloat(int index, float& field, float v, TimeValue t) {
    field = v;
    DecideShading();
    if (pblock) pblock->SetValue(index, t, v);
}

void NullMtl::WriteColor(int index, Color& field, Color v, TimeValue t) {
    field = v;
    DecideShading();
    if (pblock) pblock->SetValue(index, t, v);
}

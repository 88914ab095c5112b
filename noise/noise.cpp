// The Noise object: parameters, references, cache, reset, update, clone and notifications.
#include "noise.h"

#include <drox/ref_kind.h>
#include <drox/resource_string.h>
#include <sdk/ioapi.h>

#include "resource.h"

#include <bit>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>

namespace {

// The UI name of each parameter, by block index.
constexpr int paramNameIds[] = {
    IDS_NOISE_SIZE, IDS_COLOR1,        IDS_COLOR2,         IDS_PHASE,
    IDS_LEVELS,     IDS_LOW_THRESHOLD, IDS_HIGH_THRESHOLD,
};
// A parameter added without a name fails the build here, which keeps the table lookup in
// NotifyRefChanged within bounds.
static_assert(std::size(paramNameIds) == NOISE_NUM_PARAMS);

constexpr std::uint32_t SXP_MARKER = 0x000C79A0;
// The float nearest to 1/255, written as bits so that the factor is exact.
constexpr float SXP_BYTE_TO_UNIT = std::bit_cast<float>(0x3B808081u);

}  // namespace

ParamBlockDescID noiseParamDesc[] = {
    {TYPE_FLOAT, nullptr, TRUE, 0}, {TYPE_RGBA, nullptr, TRUE, 1},  {TYPE_RGBA, nullptr, TRUE, 2},
    {TYPE_FLOAT, nullptr, TRUE, 3}, {TYPE_FLOAT, nullptr, TRUE, 4}, {TYPE_FLOAT, nullptr, TRUE, 5},
    {TYPE_FLOAT, nullptr, TRUE, 6},
};
static_assert(std::size(noiseParamDesc) == NOISE_NUM_PARAMS);

namespace {

MSTR Localized(bool localized, int id, const MCHAR* literal) {
    return MSTR(localized ? GetResourceString(id) : literal);
}

// Reads three little-endian 32-bit integers, 12 bytes in all, as red, green and blue. A stored 255
// becomes 1 and 128 about 0.502; nothing is clamped here.
Color SxpColor(const unsigned char* b) {
    return Color(static_cast<float>(ReadLE32(b)) * SXP_BYTE_TO_UNIT,
                 static_cast<float>(ReadLE32(b + 4)) * SXP_BYTE_TO_UNIT,
                 static_cast<float>(ReadLE32(b + 8)) * SXP_BYTE_TO_UNIT);
}

}  // namespace

// All references are still null at this point, so Reset creates both stages as well as the block.
Noise::Noise() {
    col[0] = col[1] = Color(0.0f, 0.0f, 0.0f);
    ivalid.SetEmpty();
    Reset();
}

void Noise::GetClassName(MSTR& s, bool localized) const {
    s = Localized(localized, IDS_GRAINFIELD, _M("Grainfield"));
}

MSTR Noise::SubAnimName(int i, bool localized) {
    switch (i) {
        case NOISE_REF_XYZGEN: return Localized(localized, IDS_COORDINATES, _M("Coordinates"));
        case NOISE_REF_PBLOCK: return Localized(localized, IDS_PARAMETERS, _M("Parameters"));
        case NOISE_REF_MAP1:
        case NOISE_REF_MAP2: return GetSubTexmapTVName(i - NOISE_REF_MAP1, true);
        case NOISE_REF_TEXOUT: return Localized(localized, IDS_OUTPUT, _M("Output"));
        default: return MSTR();
    }
}

MSTR Noise::GetSubTexmapSlotName(int i, bool localized) {
    switch (i) {
        case 0: return Localized(localized, IDS_COLOR1, _M("Color 1"));
        case 1: return Localized(localized, IDS_COLOR2, _M("Color 2"));
        default: return MSTR();
    }
}

RefTargetHandle Noise::GetReference(int i) {
    switch (i) {
        case NOISE_REF_XYZGEN: return xyzGen;
        case NOISE_REF_PBLOCK: return pblock;
        case NOISE_REF_MAP1: return subTex[0];
        case NOISE_REF_MAP2: return subTex[1];
        case NOISE_REF_TEXOUT: return texout;
        default: return nullptr;
    }
}

// Each target passes through AsRefKind with the class ID its slot expects before it is stored in a
// typed pointer. An unknown index is ignored.
void Noise::SetReference(int i, RefTargetHandle target) {
    switch (i) {
        case NOISE_REF_XYZGEN: xyzGen = drox::AsRefKind<XYZGen>(target, XYZGEN_CLASS_ID); break;
        case NOISE_REF_PBLOCK:
            pblock = drox::AsRefKind<IParamBlock>(target, PARAMETER_BLOCK_CLASS_ID);
            break;
        case NOISE_REF_MAP1: subTex[0] = drox::AsRefKind<Texmap>(target, TEXMAP_CLASS_ID); break;
        case NOISE_REF_MAP2: subTex[1] = drox::AsRefKind<Texmap>(target, TEXMAP_CLASS_ID); break;
        case NOISE_REF_TEXOUT:
            texout = drox::AsRefKind<TextureOutput>(target, TEXOUTPUT_CLASS_ID);
            break;
        default: break;
    }
}

void Noise::SetSubTexmap(int i, Texmap* m) {
    if (i != 0 && i != 1) return;
    ReplaceReference(i + NOISE_REF_MAP1, m);
    UpdateOpenPanelMapButtons();
}

// Existing stages are reset in place and missing ones created, but the parameter block is always
// replaced, so animation held in the old block goes with it. The new block must be in place before
// the setters below, which write to it through pblock.
void Noise::Reset() {
    if (xyzGen)
        xyzGen->Reset();
    else
        ReplaceReference(NOISE_REF_XYZGEN, GetNewDefaultXYZGen());
    if (texout)
        texout->Reset();
    else
        ReplaceReference(NOISE_REF_TEXOUT, GetNewDefaultTextureOutput());
    ReplaceReference(NOISE_REF_PBLOCK,
                     CreateParameterBlock(noiseParamDesc, NOISE_NUM_PARAMS, NOISE_PB_VERSION));
    ivalid.SetEmpty();
    DeleteReference(NOISE_REF_MAP1);
    DeleteReference(NOISE_REF_MAP2);
    SetColor(0, Color(0.0f, 0.0f, 0.0f), 0);
    SetColor(1, Color(1.0f, 1.0f, 1.0f), 0);
    noiseType = NOISE_REGULAR;
    lockToWorld = 0;
    SetSize(25.0f, 0);
    SetPhase(0.0f, 0);
    SetLevels(3.0f, 0);
    // This writes the block alone. The cached highThresh follows at the next Update, which the
    // emptied ivalid forces.
    pblock->SetValue(NOISE_PB_HIGH_THRESHOLD, 0, 1.0f);
}

// Refills the cache only when t lies outside ivalid. The interval restarts at FOREVER and each
// source narrows it to the span over which its value holds, so one parameter animated at t limits
// the whole cache. A source read without passing ivalid would leave stale values in use.
void Noise::Update(TimeValue t, Interval& valid) {
    if (!ivalid.InInterval(t)) {
        ivalid = FOREVER;
        xyzGen->Update(t, ivalid);
        texout->Update(t, ivalid);
        pblock->GetValue(NOISE_PB_COLOR1, t, col[0], ivalid);
        col[0].ClampMinMax();
        pblock->GetValue(NOISE_PB_COLOR2, t, col[1], ivalid);
        col[1].ClampMinMax();
        float sizeValue = size;
        pblock->GetValue(NOISE_PB_SIZE, t, sizeValue, ivalid);
        // Goes through SetSizeCache so that invSize changes with size: a size of 25 gives 0.04.
        SetSizeCache(sizeValue);
        pblock->GetValue(NOISE_PB_PHASE, t, phase, ivalid);
        pblock->GetValue(NOISE_PB_LEVELS, t, levels, ivalid);
        for (Texmap* m : subTex)
            if (m) m->Update(t, ivalid);
        pblock->GetValue(NOISE_PB_HIGH_THRESHOLD, t, highThresh, ivalid);
        pblock->GetValue(NOISE_PB_LOW_THRESHOLD, t, lowThresh, ivalid);
    }
    // The caller's interval is narrowed even when the cache was still good, since the caller may
    // be gathering validity from several maps.
    valid &= ivalid;
}

// Runs Update for its effect on the cache; the scratch interval is only there to satisfy the call.
Interval Noise::Validity(TimeValue t) {
    Interval scratch = FOREVER;
    Update(t, scratch);
    return ivalid;
}

void Noise::SetColor(int i, Color c, TimeValue t) {
    if (i != 0 && i != 1) return;
    col[i] = c;
    pblock->SetValue(i == 0 ? NOISE_PB_COLOR1 : NOISE_PB_COLOR2, t, c);
}

void Noise::SetSize(float v, TimeValue t) {
    SetSizeCache(v);
    pblock->SetValue(NOISE_PB_SIZE, t, v);
}

void Noise::SetPhase(float v, TimeValue t) {
    phase = v;
    pblock->SetValue(NOISE_PB_PHASE, t, v);
}

void Noise::SetLevels(float v, TimeValue t) {
    levels = v;
    pblock->SetValue(NOISE_PB_LEVELS, t, v);
}

// The sub-map pointers are exchanged directly because this object holds both references before and
// after; only their slots differ. Swapping the controllers, not just the values, lets any
// animation move with its colour.
void Noise::SwapColors() {
    std::swap(col[0], col[1]);
    std::swap(subTex[0], subTex[1]);
    pblock->SwapControllers(NOISE_PB_COLOR1, NOISE_PB_COLOR2);
}

// Needed after direct writes to noiseType or lockToWorld, which live outside the block and so
// cause no change message of their own.
void Noise::BroadcastChange() {
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, TRUE, nullptr,
                     REFNOTIFY_ALLOW_OPT_OUT);
}

RefResult Noise::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                  RefMessage message, BOOL) {
    switch (message) {
        case REFMSG_CHANGE:
            // Whichever reference changed, the cached values may be out of date, so the next
            // Update must read them all again.
            ivalid.SetEmpty();
            if (hTarget != xyzGen && hTarget != texout) InvalidateOpenPanel();
            return REF_SUCCEED;
        case REFMSG_GET_PARAM_DIM: {
            // For the parameter queries partID carries a pointer to the request, which is filled
            // in place. REF_STOP then says that the query has been answered.
            auto* gpd = reinterpret_cast<GetParamDim*>(partID);
            switch (gpd->index) {
                case NOISE_PB_SIZE:
                case NOISE_PB_PHASE:
                case NOISE_PB_LEVELS: gpd->dim = defaultDim; break;
                case NOISE_PB_COLOR1:
                case NOISE_PB_COLOR2: gpd->dim = stdColor255Dim; break;
                // The two thresholds keep whatever dimension the sender put in the request.
                default: break;
            }
            return REF_STOP;
        }
        case REFMSG_GET_PARAM_NAME_LOCALIZED:
        case REFMSG_GET_PARAM_NAME_NONLOCALIZED: {
            auto* gpn = reinterpret_cast<GetParamName*>(partID);
            if (gpn->index >= 0 && gpn->index < NOISE_NUM_PARAMS)
                gpn->name = GetResourceString(paramNameIds[gpn->index]);
            return REF_STOP;
        }
        default: return REF_SUCCEED;
    }
}

// The constructor has already given the copy default stages and a default block; the
// ReplaceReference calls swap those for clones of this object's own.
RefTargetHandle Noise::Clone(RemapDir& remap) {
    auto* mnew = new (std::nothrow) Noise();
    if (!mnew) return nullptr;
    *static_cast<MtlBase*>(mnew) = *static_cast<MtlBase*>(this);
    mnew->ReplaceReference(NOISE_REF_XYZGEN, remap.CloneRef(xyzGen));
    mnew->ReplaceReference(NOISE_REF_TEXOUT, remap.CloneRef(texout));
    mnew->ReplaceReference(NOISE_REF_PBLOCK, remap.CloneRef(pblock));
    mnew->col[0] = col[0];
    mnew->col[1] = col[1];
    mnew->noiseType = noiseType;
    mnew->lockToWorld = lockToWorld;
    mnew->SetSizeCache(size);
    // Phase, levels and thresholds are not copied to the cache. The empty interval makes the first
    // Update read them from the cloned block.
    mnew->ivalid.SetEmpty();
    // An empty slot needs no work, as Reset in the constructor left both sub-maps of the copy
    // null.
    for (int i = 0; i < NOISE_NUM_SUBTEX; ++i)
        if (subTex[i]) mnew->ReplaceReference(NOISE_REF_MAP1 + i, remap.CloneRef(subTex[i]));
    return mnew;
}

// The data holds the marker at byte 0, the size as float bits at 4 and the two colours at 32 and
// 44, so the caller must supply at least 56 bytes. Null data or another marker changes nothing.
// Values are written at time 0, and parameters other than size and the colours keep theirs.
void Noise::ReadSXPData(const MCHAR*, void* data) {
    if (!data) return;
    const auto* b = static_cast<const unsigned char*>(data);
    if (ReadLE32(b) != SXP_MARKER) return;
    SetColor(0, SxpColor(b + 32), 0);
    SetColor(1, SxpColor(b + 44), 0);
    SetSize(std::bit_cast<float>(ReadLE32(b + 4)), 0);
}

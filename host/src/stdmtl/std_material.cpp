// The standard material: a parameter block, an optional diffuse map, and Lambert plus
// Blinn shading from a cache that Update fills.
#include <sdk/iparamb.h>
#include <sdk/lightdesc.h>
#include <sdk/paramdesc.h>
#include <sdk/stdmat.h>
#include <hostapp/core/class_directory.h>

#include <core/host_class_desc.h>

#include <cmath>
#include <iterator>
#include <new>

namespace {

// These values index the parameter block, NewStdBlock's entries and the description table alike.
// SP_COUNT sizes the block, so a new parameter goes before it.
enum StdParam : int {
    SP_AMBIENT = 0,
    SP_DIFFUSE,
    SP_SPECULAR,
    SP_GLOSSINESS,
    SP_SPEC_LEVEL,
    SP_OPACITY,
    SP_IOR,
    SP_DIFFUSE_AMOUNT,
    SP_TWO_SIDED,
    SP_DIFFUSE_MAP_ON,
    SP_COUNT,
};

// Sub-anims share these reference numbers, because SubAnim forwards to GetReference.
constexpr int kRefBlock = 0;
constexpr int kRefDiffuseMap = 1;

IParamBlock* NewStdBlock() {
    ParamBlockDescID desc[] = {
        {TYPE_RGBA, nullptr, TRUE, SP_AMBIENT},     {TYPE_RGBA, nullptr, TRUE, SP_DIFFUSE},
        {TYPE_RGBA, nullptr, TRUE, SP_SPECULAR},    {TYPE_FLOAT, nullptr, TRUE, SP_GLOSSINESS},
        {TYPE_FLOAT, nullptr, TRUE, SP_SPEC_LEVEL}, {TYPE_FLOAT, nullptr, TRUE, SP_OPACITY},
        {TYPE_FLOAT, nullptr, TRUE, SP_IOR},        {TYPE_FLOAT, nullptr, TRUE, SP_DIFFUSE_AMOUNT},
        {TYPE_BOOL, nullptr, FALSE, SP_TWO_SIDED},  {TYPE_BOOL, nullptr, FALSE, SP_DIFFUSE_MAP_ON},
    };
    // Catches a missing or extra entry, but not two entries in the wrong order.
    static_assert(std::size(desc) == SP_COUNT);
    return CreateParameterBlock(desc, SP_COUNT, 1);
}

// The block holds the truth and the fields after valid_ are a copy of it for one span of time.
// Setters write the block, Update refills the copy, and Shade and Requirements read only the copy,
// so Update has to run before them.
class StdMtl : public StdMat {
public:
    // The member initializers have run by now, so Reset finds both references null and installs
    // the first block.
    StdMtl() { Reset(); }

    void GetClassName(MSTR& s, bool) const override { s = _M("Standard"); }
    using Animatable::GetClassName;

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        return i == kRefBlock
                   ? static_cast<RefTargetHandle>(pblock_)
                   : (i == kRefDiffuseMap ? static_cast<RefTargetHandle>(map_) : nullptr);
    }
    int NumSubs() override { return 2; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i, bool) override {
        return i == kRefBlock ? MSTR(_M("Parameters"))
                              : (i == kRefDiffuseMap ? MSTR(_M("Diffuse Color")) : MSTR());
    }
    using Animatable::SubAnimName;

    int NumSubTexmaps() override { return 1; }
    Texmap* GetSubTexmap(int i) override { return i == ID_DI ? map_ : nullptr; }
    // Filling the slot also switches the map on, and clearing it switches the map off, so a caller
    // needs no separate EnableMap.
    void SetSubTexmap(int i, Texmap* m) override {
        if (i != ID_DI) return;
        ReplaceReference(kRefDiffuseMap, m);
        EnableMap(ID_DI, m != nullptr);
    }
    MSTR GetSubTexmapSlotName(int i, bool) override {
        return i == ID_DI ? MSTR(_M("Diffuse Color")) : MSTR();
    }
    using ISubMap::GetSubTexmapSlotName;

    // A change in the block or the map empties the validity, which makes the next Update read
    // everything again. Nothing is read here, so a burst of changes costs one refill.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        if (message == REFMSG_CHANGE) valid_.SetEmpty();
        return message == REFMSG_GET_PARAM_DIM || message == REFMSG_GET_PARAM_NAME_LOCALIZED ||
                       message == REFMSG_GET_PARAM_NAME_NONLOCALIZED
                   ? REF_STOP
                   : REF_SUCCEED;
    }

    // The copy starts with a default block from its constructor, which is then replaced by a clone
    // of this one's. Its validity is still empty from Reset, so its first Update reads the cloned
    // values. Returns null when allocation fails.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* m = new (std::nothrow) StdMtl();
        if (!m) return nullptr;
        m->MtlBase::operator=(*this);
        m->ReplaceReference(kRefBlock, remap.CloneRef(pblock_));
        if (map_) m->ReplaceReference(kRefDiffuseMap, remap.CloneRef(map_));
        BaseClone(this, m, remap);
        return m;
    }

    // Installs a fresh block with the default values. A map already in the slot stays referenced
    // but is switched off.
    void Reset() override {
        valid_.SetEmpty();
        ReplaceReference(kRefBlock, NewStdBlock());
        if (!pblock_) return;
        pblock_->SetValue(SP_AMBIENT, 0, Color(0.2f, 0.2f, 0.2f));
        pblock_->SetValue(SP_DIFFUSE, 0, Color(0.5f, 0.5f, 0.5f));
        pblock_->SetValue(SP_SPECULAR, 0, Color(1.0f, 1.0f, 1.0f));
        pblock_->SetValue(SP_GLOSSINESS, 0, 0.25f);
        pblock_->SetValue(SP_SPEC_LEVEL, 0, 0.0f);
        pblock_->SetValue(SP_OPACITY, 0, 1.0f);
        pblock_->SetValue(SP_IOR, 0, 1.5f);
        pblock_->SetValue(SP_DIFFUSE_AMOUNT, 0, 1.0f);
        pblock_->SetValue(SP_TWO_SIDED, 0, 0);
        pblock_->SetValue(SP_DIFFUSE_MAP_ON, 0, 0);
        // Getters such as GetDiffuse return cached fields without updating, so the cache is filled
        // once here to make them report the defaults. Emptying the validity afterwards makes the
        // next Update read the block again.
        Interval scratch;
        Update(0, scratch);
        valid_.SetEmpty();
    }

    // Refills the cache only when t lies outside its span, then narrows the caller's interval.
    // With a cache valid from 0 to 20, a call at 10 reads nothing and turns a caller's 5 to 100
    // into 5 to 20.
    void Update(TimeValue t, Interval& valid) override {
        if (!valid_.InInterval(t)) {
            // Starts unlimited; the map and each GetValue cut it down to the span over which their
            // own value holds, so the result is what all of them have in common.
            Interval v = FOREVER;
            if (map_) map_->Update(t, v);
            if (pblock_) {
                pblock_->GetValue(SP_AMBIENT, t, ambient_, v);
                pblock_->GetValue(SP_DIFFUSE, t, diffuse_, v);
                pblock_->GetValue(SP_SPECULAR, t, specular_, v);
                pblock_->GetValue(SP_GLOSSINESS, t, glossiness_, v);
                pblock_->GetValue(SP_SPEC_LEVEL, t, specLevel_, v);
                pblock_->GetValue(SP_OPACITY, t, opacity_, v);
                pblock_->GetValue(SP_IOR, t, ior_, v);
                pblock_->GetValue(SP_DIFFUSE_AMOUNT, t, mapAmount_, v);
                pblock_->GetValue(SP_TWO_SIDED, t, twoSided_, v);
                pblock_->GetValue(SP_DIFFUSE_MAP_ON, t, mapOn_, v);
            }
            // Glossiness 0 to 1 spans Blinn exponents 1 to 1024.
            exponent_ = std::exp2(glossiness_ * 10.0f);
            valid_ = v;
        }
        valid &= valid_;
    }
    // The scratch interval is only there to satisfy Update; the answer is the cache's own span.
    Interval Validity(TimeValue t) override {
        Interval scratch = FOREVER;
        Update(t, scratch);
        return valid_;
    }

    // Answers from the cache, so it reflects the time of the last Update. The map adds its needs
    // only while it takes part in shading.
    ULONG Requirements(int subMtlNum) override {
        ULONG r = MTLREQ_PHONG;
        if (twoSided_) r |= MTLREQ_2SIDE;
        if (opacity_ < 1.0f) r |= MTLREQ_TRANSP;
        if (MapActive()) r |= map_->Requirements(subMtlNum);
        return r;
    }
    ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }

    // Sums the light first, then weights it by the material's colours. The map alters only the
    // diffuse colour, never ambient or specular.
    void Shade(ShadeContext& sc) override {
        Point3 n = sc.Normal();
        if (sc.backFace) n = -n;
        const Point3 v = sc.V();
        Color cd = diffuse_;
        // Moves each channel from the diffuse colour towards the map by the amount: 0.5 with a map
        // value of 1.0 and an amount of 0.25 gives 0.625. The map's alpha is not used.
        if (MapActive()) {
            const AColor m = map_->EvalColor(sc);
            cd = Color(cd.r + (m.r - cd.r) * mapAmount_, cd.g + (m.g - cd.g) * mapAmount_,
                       cd.b + (m.b - cd.b) * mapAmount_);
        }
        Color diffuseLight;
        Color specLight;
        auto addLight = [&](const Color& lc, const Point3& l, float diffuseCoef) {
            diffuseLight += lc * diffuseCoef;
            if (specLevel_ <= 0.0f || diffuseCoef <= 0.0f) return;
            // The view vector runs from the eye to the surface, so l - v adds the directions to
            // the light and to the eye and gives Blinn's half vector.
            const float nh = DotProd(n, Normalize(l - v));
            // The test also keeps pow away from a negative base, which has no real result for a
            // fractional exponent.
            if (nh > 0.0f) specLight += lc * (specLevel_ * std::pow(nh, exponent_));
        };
        if (sc.nLights > 0) {
            for (int i = 0; i < sc.nLights; ++i) {
                LightDesc* light = sc.Light(i);
                if (!light) continue;
                Color lc;
                Point3 l;
                float dotNL = 0.0f, diffuseCoef = 0.0f;
                if (!light->Illuminate(sc, n, lc, l, dotNL, diffuseCoef)) continue;
                addLight(lc, l, diffuseCoef);
            }
        } else {
            // With no lights in the context, a white light shines from the eye. The half vector is
            // then -v as well, so the highlight sits where the surface faces the viewer.
            const Point3 l = -v;
            const float dotNL = DotProd(n, l);
            addLight(Color(1.0f, 1.0f, 1.0f), l, dotNL > 0.0f ? dotNL : 0.0f);
        }
        sc.out.c = ambient_ * sc.ambientLight + cd * diffuseLight + specular_ * specLight;
        // Transmission is the complement of opacity: 0.75 lets 0.25 through in each channel.
        const float tr = 1.0f - opacity_;
        sc.out.t = Color(tr, tr, tr);
        sc.out.ior = ior_;
    }

    // This group of getters reads the cache and ignores its arguments, so a value just set shows
    // up only after the next Update. The getters that take a time read the block directly.
    Color GetAmbient(int, BOOL) override { return ambient_; }
    Color GetDiffuse(int, BOOL) override { return diffuse_; }
    Color GetSpecular(int, BOOL) override { return specular_; }
    float GetShininess(int, BOOL) override { return glossiness_; }
    float GetShinStr(int, BOOL) override { return specLevel_; }
    float GetXParency(int, BOOL) override { return 1.0f - opacity_; }
    void SetAmbient(Color c, TimeValue t) override { Set(SP_AMBIENT, t, c); }
    void SetDiffuse(Color c, TimeValue t) override { Set(SP_DIFFUSE, t, c); }
    void SetSpecular(Color c, TimeValue t) override { Set(SP_SPECULAR, t, c); }
    void SetShininess(float v, TimeValue t) override { SetGlossiness(v, t); }

    // The switches are declared as not animatable in the block, so they are written and read at
    // time 0.
    void SetTwoSided(BOOL on) override { Set(SP_TWO_SIDED, 0, on ? 1 : 0); }
    BOOL GetTwoSided() override { return pblock_ ? pblock_->GetInt(SP_TWO_SIDED, 0) : FALSE; }
    void SetGlossiness(float v, TimeValue t) override { Set(SP_GLOSSINESS, t, v); }
    float GetGlossiness(TimeValue t) override {
        return pblock_ ? pblock_->GetFloat(SP_GLOSSINESS, t) : 0.0f;
    }
    void SetShinStr(float v, TimeValue t) override { Set(SP_SPEC_LEVEL, t, v); }
    void SetOpacity(float v, TimeValue t) override { Set(SP_OPACITY, t, v); }
    float GetOpacity(TimeValue t) override {
        return pblock_ ? pblock_->GetFloat(SP_OPACITY, t) : 1.0f;
    }
    void SetIOR(float v, TimeValue t) override { Set(SP_IOR, t, v); }
    float GetIOR(TimeValue t) override { return pblock_ ? pblock_->GetFloat(SP_IOR, t) : 1.0f; }
    void SetTexmapAmt(int slot, float amount, TimeValue t) override {
        if (slot == ID_DI) Set(SP_DIFFUSE_AMOUNT, t, amount);
    }
    // Slots other than the diffuse one have no stored amount and report 0.
    float GetTexmapAmt(int slot, TimeValue t) override {
        return slot == ID_DI && pblock_ ? pblock_->GetFloat(SP_DIFFUSE_AMOUNT, t) : 0.0f;
    }
    void EnableMap(int slot, BOOL on) override {
        if (slot == ID_DI) Set(SP_DIFFUSE_MAP_ON, 0, on ? 1 : 0);
    }
    BOOL MapEnabled(int slot) override {
        return slot == ID_DI && pblock_ && pblock_->GetInt(SP_DIFFUSE_MAP_ON, 0);
    }

protected:
    // Only stores the pointers; callers go through ReplaceReference, which does the reference
    // bookkeeping. A target that is not a texture map leaves the map slot null.
    void SetReference(int i, RefTargetHandle target) override {
        if (i == kRefBlock) pblock_ = static_cast<IParamBlock*>(target);
        if (i == kRefDiffuseMap) {
            map_ = target && target->SuperClassID() == TEXMAP_CLASS_ID
                       ? static_cast<Texmap*>(target)
                       : nullptr;
        }
    }

private:
    // Does nothing without a block, so the setters can be called even when its creation failed.
    template <class V>
    void Set(int i, TimeValue t, V value) {
        if (pblock_) pblock_->SetValue(i, t, value);
    }
    // Tests the cached switch and amount, so an amount of 0 spares the map's evaluation. Callers
    // may use map_ without a null check once this returns true.
    bool MapActive() const { return mapOn_ && map_ && mapAmount_ != 0.0f; }

    IParamBlock* pblock_ = nullptr;
    Texmap* map_ = nullptr;
    // The span over which the fields below are right; empty means that Update must read them
    // again.
    Interval valid_;
    Color ambient_, diffuse_, specular_;
    // These values stand in when no block could be made.
    float glossiness_ = 0.0f, specLevel_ = 0.0f, opacity_ = 1.0f, ior_ = 1.5f, mapAmount_ = 1.0f;
    // Derived from glossiness in Update: the default 0.25 gives 2 to the power 2.5, about 5.7.
    float exponent_ = 1.0f;
    int twoSided_ = 0, mapOn_ = 0;
};

// What a tool may set on the material by name. The material has no panel: colours and
// fractions take 0 to 1, the index of refraction any value.
constexpr ParamDesc Entry(const MCHAR* name, ParamDescType type, int index, double low, double high,
                          float d0, float d1 = 0.0f, float d2 = 0.0f) {
    // Agrees with the flags in NewStdBlock, where the two switches are the entries that cannot be
    // animated.
    const BOOL animatable = type == PARAM_DESC_FLOAT || type == PARAM_DESC_COLOR;
    return {name, type, kRefBlock, index, low, high, {d0, d1, d2}, animatable, nullptr, 0, nullptr};
}
// The defaults repeat the values that Reset writes, so a change to one has to be made in both.
constexpr ParamDesc STD_PARAMS[] = {
    Entry(_M("Ambient"), PARAM_DESC_COLOR, SP_AMBIENT, 0, 1, 0.2f, 0.2f, 0.2f),
    Entry(_M("Diffuse"), PARAM_DESC_COLOR, SP_DIFFUSE, 0, 1, 0.5f, 0.5f, 0.5f),
    Entry(_M("Specular"), PARAM_DESC_COLOR, SP_SPECULAR, 0, 1, 1.0f, 1.0f, 1.0f),
    Entry(_M("Glossiness"), PARAM_DESC_FLOAT, SP_GLOSSINESS, 0, 1, 0.25f),
    Entry(_M("SpecularLevel"), PARAM_DESC_FLOAT, SP_SPEC_LEVEL, 0, 1, 0.0f),
    Entry(_M("Opacity"), PARAM_DESC_FLOAT, SP_OPACITY, 0, 1, 1.0f),
    Entry(_M("IOR"), PARAM_DESC_FLOAT, SP_IOR, -PARAM_DESC_NO_LIMIT, PARAM_DESC_NO_LIMIT, 1.5f),
    Entry(_M("DiffuseMapAmount"), PARAM_DESC_FLOAT, SP_DIFFUSE_AMOUNT, 0, 1, 1.0f),
    Entry(_M("TwoSided"), PARAM_DESC_SWITCH, SP_TWO_SIDED, 0, 1, 0.0f),
    Entry(_M("DiffuseMapOn"), PARAM_DESC_SWITCH, SP_DIFFUSE_MAP_ON, 0, 1, 0.0f),
};
static_assert(std::size(STD_PARAMS) == SP_COUNT);
ParamDescTable stdParams(STD_PARAMS);

// The material's descriptor publishes its description.
class StdMtlClassDesc : public HostClassDesc<StdMtl> {
public:
    using HostClassDesc::HostClassDesc;
    int NumInterfaces() override { return 1; }
    FPInterface* GetInterfaceAt(int i) override { return i == 0 ? &stdParams : nullptr; }
};

// Objects in one source file are constructed in order of definition, so the descriptor must stay
// above the registrar that takes its address.
StdMtlClassDesc stdMtlDesc(_M("Standard"), MATERIAL_CLASS_ID, DMTL_CLASS_ID, 1);
HostClassRegistrar stdMtlRegistrar(&stdMtlDesc);

}  // namespace

// Null when allocation fails; otherwise the material already holds the defaults from Reset.
StdMat* NewDefaultStdMat() { return new (std::nothrow) StdMtl(); }
ClassDesc* GetStdMtlDesc() { return &stdMtlDesc; }

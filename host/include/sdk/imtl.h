// Materials and texture maps: MtlBase and its two kinds, Mtl and Texmap, the sub-map
// interface ISubMap, editor panels (ParamDlg), and the host's coordinates stage (XYZGen)
// and output stage (TextureOutput) that texmaps embed as references.
//
// Threads: Update, Reset, setters and panels run on the user-interface thread (or in the
// renderer's preparation); Shade, EvalColor, EvalMono, EvalNormalPerturb and
// EvalDisplacement run on many render threads at once and only read the object.
#pragma once
#include "bitarray.h"
#include "color.h"
#include "ioapi.h"
#include "ref.h"
#include "shadecontext.h"
#include "wstr.h"

class IMtlParams;
class Texmap;
class Mtl;
class ParamDlg;

// Requirement bits a material or texmap reports to the renderer.
constexpr ULONG MTLREQ_2SIDE = 0x1;
constexpr ULONG MTLREQ_WIRE = 0x2;
constexpr ULONG MTLREQ_WIRE_ABS = 0x4;
constexpr ULONG MTLREQ_TRANSP = 0x8;
constexpr ULONG MTLREQ_UV = 0x10;
constexpr ULONG MTLREQ_FACEMAP = 0x20;
constexpr ULONG MTLREQ_XYZ = 0x40;
constexpr ULONG MTLREQ_BUMPUV = 0x100;
constexpr ULONG MTLREQ_PHONG = 0x400;
constexpr ULONG MTLREQ_UV2 = 0x10000;
constexpr ULONG MTLREQ_BUMPUV2 = 0x20000;
constexpr ULONG MTLREQ_FACETED = 0x80000;
constexpr ULONG MTLREQ_DISPLACEMAP = 0x100000;
constexpr ULONG MTLREQ_SUPERSAMPLE = 0x200000;

// Kinds of sub-map slot.
constexpr int MAPSLOT_TEXTURE = 0;
constexpr int MAPSLOT_ENVIRON = 1;

class HOST_API ISubMap {
public:
    virtual ~ISubMap() = default;
    // How many map slots the object has; asked by drops, plughost --map and the scene
    // loader's slot check.
    virtual int NumSubTexmaps() { return 0; }
    // The map in slot i, null when empty or out of range; the object keeps it (as a
    // reference).
    virtual Texmap* GetSubTexmap(int i) {
        (void)i;
        return nullptr;
    }
    // Puts m (null: none) into slot i by ReplaceReference; an index out of range does
    // nothing. User-interface thread.
    virtual void SetSubTexmap(int i, Texmap* m) {
        (void)i;
        (void)m;
    }
    // MAPSLOT_TEXTURE or MAPSLOT_ENVIRON for slot i; this host never asks.
    virtual int MapSlotType(int i) {
        (void)i;
        return MAPSLOT_TEXTURE;
    }
    // Whether the map in slot i is switched on; this host never asks.
    virtual int SubTexmapOn(int i) {
        (void)i;
        return 1;
    }
    // The name of slot i (plughost matches the non-localised one); empty out of range.
    virtual MSTR GetSubTexmapSlotName(int i, bool localized) {
        (void)i;
        (void)localized;
        return MSTR();
    }
    // The older form: asks for the localised name.
    virtual MSTR GetSubTexmapSlotName(int i) { return GetSubTexmapSlotName(i, true); }
    // The name of slot i in the track view: the slot name.
    MSTR GetSubTexmapTVName(int i, bool localized = true) {
        return GetSubTexmapSlotName(i, localized);
    }
};

// Chunk of the base data inside an object's own chunks.
constexpr USHORT_ID MTLBASE_NAME_CHUNK = 0x4001;
constexpr USHORT_ID MTLBASE_FLAGS_CHUNK = 0x4002;
constexpr USHORT_ID MTLBASE_GBUF_CHUNK = 0x4003;

class HOST_API MtlBase : public ReferenceTarget, public ISubMap {
public:
    MtlBase() = default;
    // Copies the base data (name, flags, G-buffer ID), never references.
    MtlBase& operator=(const MtlBase& from);

    const MSTR& GetName() const { return name_; }
    // Tells the dependents (0x50), so a clipboard or editor showing the name follows it.
    void SetName(const MSTR& n);
    // "name (class name)"; the class name localised or not.
    MSTR GetFullName(bool localized = true);

    ULONG GetMtlFlags() const { return mtlFlags_; }
    void SetMtlFlag(ULONG f, BOOL on = TRUE) {
        mtlFlags_ = on ? (mtlFlags_ | f) : (mtlFlags_ & ~f);
    }
    int GetGBufID() const { return gbufID_; }
    void SetGBufID(int id) { gbufID_ = id; }

    // MTLREQ_ bits the object needs of the renderer, its maps' included; this host's
    // renderer never asks, materials ask their maps.
    virtual ULONG Requirements(int subMtlNum) {
        (void)subMtlNum;
        return 0;
    }
    // The bits of the object alone, without its maps'; this host never asks.
    virtual ULONG LocalRequirements(int subMtlNum) { return Requirements(subMtlNum); }
    // Sets in mapreq (bumpreq) the mapping channels the object reads (for bump); this host
    // never asks.
    virtual void MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) {
        (void)subMtlNum;
        (void)mapreq;
        (void)bumpreq;
    }

    // Makes the object ready to shade at t and narrows valid to how long that holds. The
    // renderer calls it on every material and texmap it reaches before sampling, never during.
    virtual void Update(TimeValue t, Interval& valid) = 0;
    // Back to the class's defaults, at time 0; user-interface thread.
    virtual void Reset() = 0;
    // How long the object's state at t holds, without shading anything.
    virtual Interval Validity(TimeValue t) = 0;
    // The object's editor panel, built with imp's rollups as children of hwMtlEdit; the
    // material editor owns it (DeleteThis) and shows no panel for null.
    virtual ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) = 0;

    // The base data, as its own chunks inside the caller's chunk.
    IOResult Save(ISave* isave) override;
    // Reads back the base data's chunks; unknown chunks are skipped.
    IOResult Load(ILoad* iload) override;

private:
    MSTR name_;
    ULONG mtlFlags_ = 0;
    int gbufID_ = 0;
};

class HOST_API Texmap : public MtlBase {
public:
    // Every texmap is filed under the texture-map superclass.
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }

    // The map's colour at the sample; many render threads at once, reading only.
    virtual AColor EvalColor(ShadeContext& sc) = 0;
    // Intensity: the colour's channels averaged, by default. Render threads, reading only.
    virtual float EvalMono(ShadeContext& sc);
    // The bump vector to add to the sample's normal (internal frame); render threads,
    // reading only.
    virtual Point3 EvalNormalPerturb(ShadeContext& sc) = 0;

    // The map's UV transform into uvtrans; this host never asks.
    virtual void GetUVTransform(Matrix3& uvtrans) { uvtrans.IdentityMatrix(); }
    // Sets the output stage's level (the map's strength) at t; does nothing by default.
    virtual void SetOutputLevel(TimeValue t, float v) {
        (void)t;
        (void)v;
    }
    // Called with an older format's parameter record when one is imported; this host's
    // loader never does.
    virtual void ReadSXPData(const MCHAR* name, void* data) {
        (void)name;
        (void)data;
    }
};

// A texmap that evaluates in three-dimensional texture space.
class Tex3D : public Texmap {};

class HOST_API Mtl : public MtlBase {
public:
    // Every material is filed under the material superclass.
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }

    // Writes the sample's colour and transparency into sc.out. The renderer calls it for
    // every hit, shadow rays' included (sc.mode), from many threads at once; read only.
    virtual void Shade(ShadeContext& sc) = 0;
    // The displacement at the sample; this host's renderer does not displace.
    virtual float EvalDisplacement(ShadeContext& sc) {
        (void)sc;
        return 0.0f;
    }
    // How long EvalDisplacement's answer at t holds; FOREVER by default.
    virtual Interval DisplacementValidity(TimeValue t) {
        (void)t;
        return FOREVER;
    }

    // What a viewport or a wrapping material reads of the material as of its last Update,
    // for sub-material mtlNum and the given side; any thread, reading only.
    // The ambient colour, 0 to 1 per channel.
    virtual Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    // The diffuse colour.
    virtual Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    // The specular colour.
    virtual Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    // Glossiness, a fraction.
    virtual float GetShininess(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    // Specular level, a fraction.
    virtual float GetShinStr(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    // Transparency, 0 opaque to 1 clear.
    virtual float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    // The wire width for MTLREQ_WIRE, in pixels or units (MTLREQ_WIRE_ABS); 1 by default.
    virtual float WireSize(int mtlNum = 0, BOOL backFace = FALSE) {
        (void)mtlNum;
        (void)backFace;
        return 1.0f;
    }
    // Setters at t for whoever edits the material from outside (plughost's --wrap-set), on
    // the user-interface thread.
    // The ambient colour.
    virtual void SetAmbient(Color c, TimeValue t) = 0;
    // The diffuse colour.
    virtual void SetDiffuse(Color c, TimeValue t) = 0;
    // The specular colour.
    virtual void SetSpecular(Color c, TimeValue t) = 0;
    // Glossiness, a fraction.
    virtual void SetShininess(float v, TimeValue t) = 0;

    // How many sub-material slots the material has.
    virtual int NumSubMtls() { return 0; }
    // The material in slot i, null when empty or out of range; the material keeps it.
    virtual Mtl* GetSubMtl(int i) {
        (void)i;
        return nullptr;
    }
    // Puts m (null: none) into slot i by ReplaceReference; out of range does nothing.
    virtual void SetSubMtl(int i, Mtl* m) {
        (void)i;
        (void)m;
    }
    // The name of sub-material slot i; empty out of range.
    virtual MSTR GetSubMtlSlotName(int i, bool localized = true) {
        (void)i;
        (void)localized;
        return MSTR();
    }
};

// An editor panel of a material or texmap in the material editor.
class HOST_API ParamDlg : public HostHeapOperators {
public:
    virtual ~ParamDlg() = default;
    // An extension interface of the panel by ID, or null; this host never asks.
    virtual void* GetInterface(ULONG id) {
        (void)id;
        return nullptr;
    }
    // The class of the object shown; the editor reuses an open panel of the same class
    // through SetThing instead of building a new one.
    virtual Class_ID ClassID() = 0;
    // Shows m, an object of ClassID, in place of the current one.
    virtual void SetThing(ReferenceTarget* m) = 0;
    // The object shown; drag and drop acts on it.
    virtual ReferenceTarget* GetThing() = 0;
    // The editor's time moved to t: the panel shows the values at t.
    virtual void SetTime(TimeValue t) = 0;
    // Reads every control's value again from the object.
    virtual void ReloadDialog() = 0;
    // Frees the panel; the editor calls it when it drops the panel, before its rollup
    // pages go.
    virtual void DeleteThis() = 0;
    // The editor became active (or not); this host's material editor never says.
    virtual void ActivateDlg(BOOL onOff) = 0;
    // The map slot whose button is hwnd, or -1; TexDADMgr asks it for every drag and drop.
    virtual int FindSubTexFromHWND(HWND hwnd) {
        (void)hwnd;
        return -1;
    }
    // The sub-material slot whose button is hwnd, or -1; MtlDADMgr asks it.
    virtual int FindSubMtlFromHWND(HWND hwnd) {
        (void)hwnd;
        return -1;
    }
    // A command of the host to the panel; this host sends none.
    virtual INT_PTR Execute(int cmd, ULONG_PTR arg1 = 0, ULONG_PTR arg2 = 0, ULONG_PTR arg3 = 0) {
        (void)cmd;
        (void)arg1;
        (void)arg2;
        (void)arg3;
        return 0;
    }
};

// Coordinate sources of the coordinates stage.
enum XYZCoordType : int {
    XYZ_OBJECT = 0,  // object XYZ, the default
    XYZ_WORLD = 1,
    XYZ_UVW = 2,  // an explicit UVW mapping channel
};

// How a coordinates stage finds the texture-space point, as plain data: the point from
// the chosen source, then (source + offset) * tiling unless that is the identity.
struct XYZGenPointForm {
    int coordType = XYZ_OBJECT;
    int mapChannel = 1;
    bool identity = true;  // offset 0 and tiling 1
    Point3 offset;
    Point3 tiling{1.0f, 1.0f, 1.0f};

    // The point of the sample, bit for bit what the stage's GetXYZ gives as p. Always
    // inline, so a texmap that reads the form per sample pays no call for it.
    [[gnu::always_inline]] Point3 Point(ShadeContext& sc) const {
        Point3 src;
        switch (coordType) {
            case XYZ_WORLD: src = sc.PointTo(sc.P(), REF_WORLD); break;
            case XYZ_UVW: src = sc.UVW(mapChannel); break;
            default: src = sc.PObj(); break;
        }
        return identity ? src : (src + offset) * tiling;
    }
};

// The coordinates stage of a 3D texmap: turns a sample into a texture-space point.
class HOST_API XYZGen : public MtlBase {
public:
    // Filed under the coordinates-stage superclass.
    SClass_ID SuperClassID() override { return XYZGEN_CLASS_ID; }
    // p: the texture-space point of the sample; dp: its derivative.
    virtual void GetXYZ(ShadeContext& sc, Point3& p, Point3& dp) = 0;
    // XYZ_OBJECT, XYZ_WORLD or XYZ_UVW; user-interface thread.
    virtual void SetCoordSystem(int type) = 0;
    // The coordinate source, an XYZCoordType.
    virtual int GetCoordSystem() = 0;
    // Sets the UVW channel XYZ_UVW reads.
    virtual void SetMapChannel(int channel) = 0;
    // The UVW channel XYZ_UVW reads.
    virtual int GetMapChannel() = 0;

    // What GetXYZ does for p, or null for a stage that keeps no form (then call GetXYZ).
    // A stage that keeps one keeps it current for its whole life (its Update, Reset and
    // setters change it at once), so a texmap that needs no derivative may take the point
    // from the form on every sample instead of calling GetXYZ.
    const XYZGenPointForm* PointForm() const { return keepsPointForm_ ? &pointForm_ : nullptr; }

protected:
    XYZGenPointForm pointForm_;
    bool keepsPointForm_ = false;
};

// The output stage of a texmap: adjusts the final colour, intensity or bump vector.
class HOST_API TextureOutput : public MtlBase {
public:
    // Filed under the output-stage superclass.
    SClass_ID SuperClassID() override { return TEXOUTPUT_CLASS_ID; }
    // Render threads, reading only. The colour after invert, level, offset and output
    // amount, per channel; alpha passes.
    virtual AColor Filter(AColor c) = 0;
    // The intensity after the same steps.
    virtual float Filter(float f) = 0;
    // The bump vector scaled by the output amount, reversed when inverting.
    virtual Point3 Filter(Point3 p) = 0;
    // The output amount at t (1 leaves the result alone).
    virtual float GetOutputLevel(TimeValue t) = 0;
    // Sets the output amount at t; user-interface thread.
    virtual void SetOutputLevel(TimeValue t, float v) = 0;
    // Inverting takes 1 minus each colour channel and intensity, and reverses bump vectors.
    virtual void SetInvert(BOOL on) = 0;
    // Whether the stage inverts.
    virtual BOOL GetInvert() = 0;

    // True while all three Filters return their argument unchanged; the stage keeps it
    // current (its Update, Reset and setters change it at once), so a texmap may skip the
    // call. False for a stage that does not say.
    bool IsIdentity() const { return identity_; }

protected:
    bool identity_ = false;
};

// A new coordinates stage (object XYZ, offset 0, tiling 1) for a texmap to reference;
// null when the host heap is exhausted.
HOST_API XYZGen* GetNewDefaultXYZGen();
// A new output stage (level 1, no invert) for a texmap to reference; null when the host
// heap is exhausted.
HOST_API TextureOutput* GetNewDefaultTextureOutput();

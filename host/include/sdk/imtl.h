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

class ISubMap {
public:
    virtual ~ISubMap() = default;
    virtual int NumSubTexmaps() { return 0; }
    virtual Texmap* GetSubTexmap(int i) {
        (void)i;
        return nullptr;
    }
    virtual void SetSubTexmap(int i, Texmap* m) {
        (void)i;
        (void)m;
    }
    virtual int MapSlotType(int i) {
        (void)i;
        return MAPSLOT_TEXTURE;
    }
    virtual int SubTexmapOn(int i) {
        (void)i;
        return 1;
    }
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

class MtlBase : public ReferenceTarget, public ISubMap {
public:
    MtlBase() = default;
    // Copies the base data (name, flags, G-buffer ID), never references.
    MtlBase& operator=(const MtlBase& from);

    const MSTR& GetName() const { return name_; }
    // Tells the dependents (0x50), so a clipboard or editor showing the name follows it.
    HOST_API void SetName(const MSTR& n);
    // "name (class name)"; the class name localised or not.
    MSTR GetFullName(bool localized = true);

    ULONG GetMtlFlags() const { return mtlFlags_; }
    void SetMtlFlag(ULONG f, BOOL on = TRUE) {
        mtlFlags_ = on ? (mtlFlags_ | f) : (mtlFlags_ & ~f);
    }
    int GetGBufID() const { return gbufID_; }
    void SetGBufID(int id) { gbufID_ = id; }

    virtual ULONG Requirements(int subMtlNum) {
        (void)subMtlNum;
        return 0;
    }
    virtual ULONG LocalRequirements(int subMtlNum) { return Requirements(subMtlNum); }
    virtual void MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) {
        (void)subMtlNum;
        (void)mapreq;
        (void)bumpreq;
    }

    virtual void Update(TimeValue t, Interval& valid) = 0;
    virtual void Reset() = 0;
    virtual Interval Validity(TimeValue t) = 0;
    virtual ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) = 0;

    // The base data, as its own chunks inside the caller's chunk.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

private:
    MSTR name_;
    ULONG mtlFlags_ = 0;
    int gbufID_ = 0;
};

class Texmap : public MtlBase {
public:
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }

    virtual AColor EvalColor(ShadeContext& sc) = 0;
    // Intensity: the colour's channels averaged, by default.
    virtual float EvalMono(ShadeContext& sc);
    virtual Point3 EvalNormalPerturb(ShadeContext& sc) = 0;

    virtual void GetUVTransform(Matrix3& uvtrans) { uvtrans.IdentityMatrix(); }
    virtual void SetOutputLevel(TimeValue t, float v) {
        (void)t;
        (void)v;
    }
    // Imports a legacy record of the map's parameters; data may be null.
    virtual void ReadSXPData(const MCHAR* name, void* data) {
        (void)name;
        (void)data;
    }
};

// A texmap that evaluates in three-dimensional texture space.
class Tex3D : public Texmap {};

class Mtl : public MtlBase {
public:
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }

    virtual void Shade(ShadeContext& sc) = 0;
    virtual float EvalDisplacement(ShadeContext& sc) {
        (void)sc;
        return 0.0f;
    }
    virtual Interval DisplacementValidity(TimeValue t) {
        (void)t;
        return FOREVER;
    }

    virtual Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual float GetShininess(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual float GetShinStr(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual float WireSize(int mtlNum = 0, BOOL backFace = FALSE) {
        (void)mtlNum;
        (void)backFace;
        return 1.0f;
    }
    virtual void SetAmbient(Color c, TimeValue t) = 0;
    virtual void SetDiffuse(Color c, TimeValue t) = 0;
    virtual void SetSpecular(Color c, TimeValue t) = 0;
    virtual void SetShininess(float v, TimeValue t) = 0;

    virtual int NumSubMtls() { return 0; }
    virtual Mtl* GetSubMtl(int i) {
        (void)i;
        return nullptr;
    }
    virtual void SetSubMtl(int i, Mtl* m) {
        (void)i;
        (void)m;
    }
    virtual MSTR GetSubMtlSlotName(int i, bool localized = true) {
        (void)i;
        (void)localized;
        return MSTR();
    }
};

// An editor panel of a material or texmap in the material editor.
class ParamDlg : public MaxHeapOperators {
public:
    virtual ~ParamDlg() = default;
    virtual void* GetInterface(ULONG id) {
        (void)id;
        return nullptr;
    }
    virtual Class_ID ClassID() = 0;
    virtual void SetThing(ReferenceTarget* m) = 0;
    virtual ReferenceTarget* GetThing() = 0;
    virtual void SetTime(TimeValue t) = 0;
    virtual void ReloadDialog() = 0;
    virtual void DeleteThis() = 0;
    virtual void ActivateDlg(BOOL onOff) = 0;
    virtual int FindSubTexFromHWND(HWND hwnd) {
        (void)hwnd;
        return -1;
    }
    virtual int FindSubMtlFromHWND(HWND hwnd) {
        (void)hwnd;
        return -1;
    }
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
class XYZGen : public MtlBase {
public:
    SClass_ID SuperClassID() override { return XYZGEN_CLASS_ID; }
    // p: the texture-space point of the sample; dp: its derivative.
    virtual void GetXYZ(ShadeContext& sc, Point3& p, Point3& dp) = 0;
    virtual void SetCoordSystem(int type) = 0;
    virtual int GetCoordSystem() = 0;
    virtual void SetMapChannel(int channel) = 0;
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
class TextureOutput : public MtlBase {
public:
    SClass_ID SuperClassID() override { return TEXOUTPUT_CLASS_ID; }
    virtual AColor Filter(AColor c) = 0;
    virtual float Filter(float f) = 0;
    virtual Point3 Filter(Point3 p) = 0;
    virtual float GetOutputLevel(TimeValue t) = 0;
    virtual void SetOutputLevel(TimeValue t, float v) = 0;
    virtual void SetInvert(BOOL on) = 0;
    virtual BOOL GetInvert() = 0;

    // True while all three Filters return their argument unchanged; the stage keeps it
    // current (its Update, Reset and setters change it at once), so a texmap may skip the
    // call. False for a stage that does not say.
    bool IsIdentity() const { return identity_; }

protected:
    bool identity_ = false;
};

HOST_API XYZGen* GetNewDefaultXYZGen();
HOST_API TextureOutput* GetNewDefaultTextureOutput();

// ShadeContext: what the renderer tells a material or texmap about one shading sample,
// and ShadeOutput, where a material writes its result.
//
// Each render thread has its own context; materials and texmaps may write only to the
// context they are handed (its output, normal, index of refraction, G-buffer ID).
#pragma once
#include "color.h"
#include "matrix3.h"
#include "point3.h"
#include "types.h"

class Texmap;
class INode;
class LightDesc;
class RenderGlobalContext;

struct Point2 {
    float x = 0.0f, y = 0.0f;
};
struct IPoint2 {
    int x = 0, y = 0;
};
struct Box3 {
    Point3 pmin, pmax;
};

// Frames a point or vector can be converted to and from.
enum RefFrame : int {
    REF_CAMERA = 0,  // the renderer's internal frame
    REF_WORLD = 1,
    REF_OBJECT = 2,
};

// ShadeContext::mode values.
constexpr ULONG SCMODE_NORMAL = 0;
constexpr ULONG SCMODE_SHADOW = 1;

constexpr int HOST_SHADEOUTPUT_ELEMENTS = 32;

class HOST_API ShadeOutput {
public:
    ULONG flags = 0;
    Color c;           // colour
    Color t;           // transparency per channel, 1 is fully transparent
    float ior = 1.0f;  // index of refraction
    int gbufId = 0;
    int nElements = 0;
    // In an anonymous union only so that a derived layer may leave it unwritten (see the
    // protected constructor); every public constructor fills it.
    union {
        AColor elementVals[HOST_SHADEOUTPUT_ELEMENTS];
    };

    constexpr ShadeOutput() : elementVals{} {}
    ShadeOutput(const ShadeOutput&) = default;
    ShadeOutput& operator=(const ShadeOutput&) = default;
    virtual ~ShadeOutput() = default;

    // Flags 0, colour and transparency black, IOR 1, G-buffer ID 0, and the first n element
    // values (all current ones when n < 0) zero; n >= 0 also becomes the element count.
    void Reset(int n = -1) {
        flags = 0;
        c = Color(0.0f, 0.0f, 0.0f);
        t = Color(0.0f, 0.0f, 0.0f);
        ior = 1.0f;
        gbufId = 0;
        if (n >= 0) nElements = n < HOST_SHADEOUTPUT_ELEMENTS ? n : HOST_SHADEOUTPUT_ELEMENTS;
        // A count set from outside may exceed the storage; never write past it.
        const int used =
            nElements < HOST_SHADEOUTPUT_ELEMENTS ? nElements : HOST_SHADEOUTPUT_ELEMENTS;
        for (int i = 0; i < used; ++i) elementVals[i] = AColor(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // Colour and transparency become f * this + (1 - f) * other, per channel; IOR blends
    // alike; flags are ORed; the G-buffer ID is this output's unless it has none; elements
    // blend per channel over the larger count. An element at or past an output's own
    // count holds a stale value (or none, see the protected constructor), so it blends
    // as zero and is never read; every element below the new count is written. Inline:
    // it runs per sample, and a caller's layer that never leaves the caller stays in
    // registers.
    void MixIn(ShadeOutput& other, float f) {
        const float g = 1.0f - f;
        c = Color(f * c.r + g * other.c.r, f * c.g + g * other.c.g, f * c.b + g * other.c.b);
        t = Color(f * t.r + g * other.t.r, f * t.g + g * other.t.g, f * t.b + g * other.t.b);
        ior = f * ior + g * other.ior;
        flags |= other.flags;
        if (gbufId == 0) gbufId = other.gbufId;

        const int mine = ClampedCount(nElements);
        const int theirs = ClampedCount(other.nElements);
        const int n = mine > theirs ? mine : theirs;
        const AColor zero(0.0f, 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < n; ++i) {
            const AColor a = i < mine ? elementVals[i] : zero;
            const AColor b = i < theirs ? other.elementVals[i] : zero;
            elementVals[i] =
                AColor(f * a.r + g * b.r, f * a.g + g * b.g, f * a.b + g * b.b, f * a.a + g * b.a);
        }
        nElements = n;
    }

protected:
    struct ElementsUnwritten {};
    // Every member but the element values, which stay indeterminate: only for a layer
    // whose count stays 0 until MixIn writes the elements below the count, so that no
    // element is read before it is written.
    explicit ShadeOutput(ElementsUnwritten) {}

private:
    static int ClampedCount(int n) {
        return n < 0 ? 0 : (n > HOST_SHADEOUTPUT_ELEMENTS ? HOST_SHADEOUTPUT_ELEMENTS : n);
    }
};

class HOST_API ShadeContext {
public:
    ULONG mode = SCMODE_NORMAL;  // SCMODE_SHADOW for a shadow ray
    BOOL doMaps = TRUE;
    BOOL filterMaps = TRUE;
    BOOL shadow = FALSE;
    BOOL backFace = FALSE;  // the sample lies on the back of its face
    int mtlNum = 0;
    Color ambientLight;
    int nLights = 0;
    int rayLevel = 0;  // 0 for camera rays, one more per reflection or refraction
    int xshadeID = 0;
    RenderGlobalContext* globContext = nullptr;
    ShadeOutput out;

    ShadeContext() = default;
    virtual ~ShadeContext() = default;

    // Clears out for a fresh result (ShadeOutput::Reset).
    virtual void ResetOutput(int n = -1) { out.Reset(n); }
    // TRUE when the sample is for a material-editor sample sphere; the renderer says FALSE.
    virtual BOOL InMtlEditor() = 0;
    // Whether the renderer antialiases; 0 by default.
    virtual int Antialias() { return 0; }
    // The camera's projection: 0 perspective, 1 parallel.
    virtual int ProjType() { return 0; }
    // Light n of nLights, owned by the renderer; null out of range and for shadow rays.
    virtual LightDesc* Light(int n) = 0;
    // The time being rendered.
    virtual TimeValue CurTime() = 0;
    // The index of the hit node in the scene; -1 when there is none.
    virtual int NodeID() { return -1; }
    // The hit node, owned by the scene; null when there is none.
    virtual INode* Node() { return nullptr; }
    // The index of the hit face in its mesh.
    virtual int FaceNumber() = 0;
    // The shading normal (unit, internal frame), turned towards the viewer on a back face.
    virtual Point3 Normal() = 0;
    // Replaces the shading normal for the rest of this sample (bump, faceting); the one who
    // changes it puts it back.
    virtual void SetNormal(Point3 p) = 0;
    // The shading normal as the renderer made it, before any SetNormal.
    virtual Point3 OrigNormal() { return Normal(); }
    // The face's geometric normal (unit, internal frame), facing the viewer.
    virtual Point3 GNormal() = 0;
    // The surface's curvature at the sample; 0 by default.
    virtual float Curve() { return 0.0f; }
    // The unit view direction, from the eye towards the sample (internal frame).
    virtual Point3 V() = 0;
    // Replaces the view direction for the rest of this sample.
    virtual void SetView(Point3 v) = 0;
    // The view direction before any SetView.
    virtual Point3 OrigView() { return V(); }
    // V mirrored about the shading normal.
    virtual Point3 ReflectVector() = 0;
    // V bent into a medium of index ior (out of it on a back face); the reflected vector
    // at total internal reflection, V for an ior that is not positive.
    virtual Point3 RefractVector(float ior) = 0;
    // The index of refraction the material asks the renderer to trace with.
    virtual void SetIOR(float ior) { (void)ior; }
    // The index SetIOR set, else the output's; 1 by default.
    virtual float GetIOR() { return 1.0f; }
    // The camera's position in the internal frame (its origin).
    virtual Point3 CamPos() = 0;
    virtual Point3 P() = 0;  // position in the internal frame
    // The sample's footprint: how far P moves across one pixel, per axis.
    virtual Point3 DP() = 0;
    virtual Point3 PObj() = 0;  // position in the object's frame
    // The footprint in the object's frame.
    virtual Point3 DPObj() = 0;
    // The hit object's bounding box in its own frame.
    virtual Box3 ObjectBox() = 0;
    // PObj relative to ObjectBox, -1 to 1 per axis (0 along a flat axis).
    virtual Point3 PObjRelBox() = 0;
    // DPObj on the same scale as PObjRelBox.
    virtual Point3 DPObjRelBox() = 0;
    // The pixel centre in 0 to 1 across the image, and one pixel's size on that scale.
    virtual void ScreenUV(Point2& uv, Point2& duv) = 0;
    // The pixel being rendered, (0, 0) at the top left.
    virtual IPoint2 ScreenCoord() = 0;
    // The texture coordinates on mapping channel channel; 0 where the mesh has none.
    virtual Point3 UVW(int channel = 0) = 0;
    // How far UVW moves across one pixel.
    virtual Point3 DUVW(int channel = 0) = 0;
    // dP/dU and dP/dV (internal frame) and their unit cross product; zero without the
    // channel or for a degenerate face.
    virtual void DPdUVW(Point3 dP[3], int channel = 0) = 0;
    // map evaluated as an environment in direction view; transparent black by default.
    virtual AColor EvalEnvironMap(Texmap* map, Point3 view) {
        (void)map;
        (void)view;
        return AColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The background behind the sample's pixel and its transparency (0 for the renderer).
    virtual void GetBGColor(Color& bg, Color& transp, BOOL fogBG = TRUE) = 0;
    // The ray's width at the sample: the length of DP by default.
    virtual float RayDiam() { return Length(DP()); }

    // p from the internal frame into frame ito.
    virtual Point3 PointTo(const Point3& p, RefFrame ito) = 0;
    // p from frame ifrom into the internal frame.
    virtual Point3 PointFrom(const Point3& p, RefFrame ifrom) = 0;
    // A direction from the internal frame into frame ito, scale included.
    virtual Point3 VectorTo(const Point3& p, RefFrame ito) = 0;
    // A direction from frame ifrom into the internal frame, scale included.
    virtual Point3 VectorFrom(const Point3& p, RefFrame ifrom) = 0;
    // VectorTo made unit.
    virtual Point3 VectorToNoScale(const Point3& p, RefFrame ito) {
        return Normalize(VectorTo(p, ito));
    }
    // VectorFrom made unit.
    virtual Point3 VectorFromNoScale(const Point3& p, RefFrame ifrom) {
        return Normalize(VectorFrom(p, ifrom));
    }
    // The transform from the internal frame to frame ito; identity for REF_CAMERA.
    virtual Matrix3 MatrixTo(RefFrame ito) {
        (void)ito;
        return Matrix3();
    }
    // The transform from frame ifrom to the internal frame.
    virtual Matrix3 MatrixFrom(RefFrame ifrom) {
        (void)ifrom;
        return Matrix3();
    }

    // The G-buffer ID the sample's output carries.
    virtual void SetGBufferID(int id) { out.gbufId = id; }
};

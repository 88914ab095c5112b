// The renderer's shade context: one sample on a mesh face, in the renderer's internal
// (camera) frame, with the conversions to and from the world and the node's object frame.
//
// Before each Shade the renderer resets the output to fully transparent (colour 0,
// transparency 1): a material that leaves it untouched lets the ray pass on. Normals face
// the ray: on a back face (backFace set) both the shading and the geometric normal are
// turned towards the viewer.
//
// The public fields (ray level, mode, light count, ...) are the plug-in's copy: a material
// may write them, so the renderer keeps its own and refills the public ones for each hit.
//
// Threads: each render thread owns its contexts; nothing here is shared between threads.
#pragma once
#include <sdk/export.h>
#include <sdk/shadecontext.h>

namespace render {

struct PreparedScene;
struct PreparedNode;
class TileTracer;

class HOST_APP_API RenderShadeContext : public ShadeContext {
public:
    RenderShadeContext() = default;

    // Binds the context to a tile's tracer once.
    void Attach(const PreparedScene* scene, TileTracer* tracer);
    // Points the context at a hit: node, face, barycentrics of vertices 1 and 2, the hit
    // point and the unit ray direction (internal frame), the pixel and the ray level.
    void SetHit(const PreparedNode* node, int face, float b1, float b2, const Point3& p,
                const Point3& dir, IPoint2 pixel, int level, ULONG shadeMode);

    const PreparedNode* HitNode() const { return node_; }
    int HitTriangle() const { return triangle_; }
    // The ray level and mode of the hit, whatever a material wrote into rayLevel and mode.
    int Level() const { return level_; }
    ULONG Mode() const { return mode_; }
    // While a material shades this context's hit; a context is never entered twice at once.
    bool Busy() const { return busy_; }
    void SetBusy(bool busy) { busy_ = busy; }
    void SetHitTriangle(int t) { triangle_ = t; }
    // The index of refraction the material asked for, or the output's when it asked none.
    float RefractionIndex() const { return iorSet_ ? ior_ : out.ior; }

    BOOL InMtlEditor() override { return FALSE; }
    LightDesc* Light(int n) override;
    TimeValue CurTime() override;
    int NodeID() override;
    INode* Node() override;
    int FaceNumber() override { return face_; }
    Point3 Normal() override { return n_; }
    void SetNormal(Point3 p) override { n_ = p; }
    Point3 OrigNormal() override { return origN_; }
    Point3 GNormal() override { return gn_; }
    Point3 V() override { return v_; }
    void SetView(Point3 v) override { v_ = v; }
    Point3 OrigView() override { return origV_; }
    Point3 ReflectVector() override;
    Point3 RefractVector(float ior) override;
    void SetIOR(float ior) override {
        ior_ = ior;
        iorSet_ = true;
    }
    float GetIOR() override { return RefractionIndex(); }
    Point3 CamPos() override { return Point3(0.0f, 0.0f, 0.0f); }
    Point3 P() override { return p_; }
    Point3 DP() override;
    Point3 PObj() override;
    Point3 DPObj() override;
    Box3 ObjectBox() override;
    Point3 PObjRelBox() override;
    Point3 DPObjRelBox() override;
    void ScreenUV(Point2& uv, Point2& duv) override;
    IPoint2 ScreenCoord() override { return pixel_; }
    Point3 UVW(int channel = 0) override;
    Point3 DUVW(int channel = 0) override;
    void DPdUVW(Point3 dP[3], int channel = 0) override;
    void GetBGColor(Color& bg, Color& transp, BOOL fogBG = TRUE) override;

    Point3 PointTo(const Point3& p, RefFrame ito) override;
    Point3 PointFrom(const Point3& p, RefFrame ifrom) override;
    Point3 VectorTo(const Point3& p, RefFrame ito) override;
    Point3 VectorFrom(const Point3& p, RefFrame ifrom) override;
    Matrix3 MatrixTo(RefFrame ito) override;
    Matrix3 MatrixFrom(RefFrame ifrom) override;

private:
    float Footprint() const;

    const PreparedScene* scene_ = nullptr;
    TileTracer* tracer_ = nullptr;
    const PreparedNode* node_ = nullptr;
    int level_ = 0;
    ULONG mode_ = SCMODE_NORMAL;
    int lights_ = 0;
    bool busy_ = false;
    int face_ = 0;
    int triangle_ = -1;
    float b1_ = 0.0f, b2_ = 0.0f;
    Point3 p_, v_, origV_, n_, origN_, gn_;
    IPoint2 pixel_;
    float ior_ = 1.0f;
    bool iorSet_ = false;
};

}  // namespace render

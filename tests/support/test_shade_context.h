// A shade context whose every answer a test sets by hand; frames are related by two
// transforms (object to world, world to the internal camera frame).
#pragma once
#include <sdk/shadecontext.h>

class TestShadeContext : public ShadeContext {
public:
    Point3 pObj{0.0f, 0.0f, 0.0f};
    Point3 dpObj{0.0f, 0.0f, 0.0f};
    Point3 normal{0.0f, 0.0f, 1.0f};
    Point3 gNormal{0.0f, 0.0f, 1.0f};
    Point3 view{0.0f, 0.0f, -1.0f};
    // One coordinate for each of the channels 0 to 3; UVW maps other numbers onto these.
    Point3 uvw[4] = {};
    TimeValue time = 0;
    float iorSet = 0.0f;
    int iorSetCalls = 0;
    Matrix3 objToWorld;
    Matrix3 worldToCam;

    BOOL InMtlEditor() override { return FALSE; }
    LightDesc* Light(int) override { return nullptr; }
    TimeValue CurTime() override { return time; }
    int FaceNumber() override { return 0; }
    Point3 Normal() override { return normal; }
    void SetNormal(Point3 p) override { normal = p; }
    Point3 GNormal() override { return gNormal; }
    Point3 V() override { return view; }
    void SetView(Point3 v) override { view = v; }
    // Mirrors view at normal, which must have length 1. With the defaults the dot product is -1,
    // so (0, 0, -1) becomes (0, 0, 1).
    Point3 ReflectVector() override { return view - 2.0f * DotProd(view, normal) * normal; }
    Point3 RefractVector(float) override { return view; }
    void SetIOR(float ior) override {
        // Keeps the last value and the number of calls, so a test can tell a value of 0 from no
        // call at all.
        iorSet = ior;
        ++iorSetCalls;
    }
    Point3 CamPos() override { return {0.0f, 0.0f, 0.0f}; }
    // Follows from pObj and the two transforms; there is no separate field to set.
    Point3 P() override { return PointFrom(pObj, REF_OBJECT); }
    Point3 DP() override { return {0.0f, 0.0f, 0.0f}; }
    Point3 PObj() override { return pObj; }
    Point3 DPObj() override { return dpObj; }
    Box3 ObjectBox() override { return {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}}; }
    // The box runs from -1 to 1 on each axis, so the position relative to it equals pObj itself.
    Point3 PObjRelBox() override { return pObj; }
    Point3 DPObjRelBox() override { return dpObj; }
    void ScreenUV(Point2& uv, Point2& duv) override {
        uv = {};
        duv = {};
    }
    IPoint2 ScreenCoord() override { return {}; }
    // The mask keeps the index inside the array: channel 5 reads uvw[1].
    Point3 UVW(int channel = 0) override { return uvw[channel & 3]; }
    Point3 DUVW(int = 0) override { return {0.0f, 0.0f, 0.0f}; }
    void DPdUVW(Point3 dP[3], int = 0) override { dP[0] = dP[1] = dP[2] = Point3(); }
    void GetBGColor(Color& bg, Color& transp, BOOL = TRUE) override {
        bg = Color();
        transp = Color();
    }

    // The left matrix is applied first, so a point goes from object to world and then to camera.
    // If objToWorld moves by (1, 0, 0) and worldToCam by (0, 0, -5), the object's origin lands at
    // (1, 0, -5). Other frames than object and world count as the camera's own.
    Matrix3 ToCam(RefFrame from) const {
        switch (from) {
            case REF_OBJECT: return objToWorld * worldToCam;
            case REF_WORLD: return worldToCam;
            default: return Matrix3();
        }
    }
    Point3 PointTo(const Point3& p, RefFrame ito) override {
        // The way back needs both transforms to be invertible.
        return Inverse(ToCam(ito)).PointTransform(p);
    }
    Point3 PointFrom(const Point3& p, RefFrame ifrom) override {
        return ToCam(ifrom).PointTransform(p);
    }
    Point3 VectorTo(const Point3& p, RefFrame ito) override {
        return Inverse(ToCam(ito)).VectorTransform(p);
    }
    Point3 VectorFrom(const Point3& p, RefFrame ifrom) override {
        return ToCam(ifrom).VectorTransform(p);
    }
};

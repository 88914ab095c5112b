// MyShadeContext: stands in for the renderer's shade context during the one coordinates-stage
// query of a world-locked sample. It answers the object-space position with a substituted
// (world-space) point and the frame matrices with the identity; every query the host's
// context declares abstract, and ProjType, NodeID, Curve and EvalEnvironMap, go to the wrapped
// context unchanged. A stack object of one evaluation; never outlives the context it wraps.
#pragma once
#include <sdk/shadecontext.h>

class MyShadeContext : public ShadeContext {
public:
    MyShadeContext(ShadeContext* sc, const Point3& p) : wrapped(sc), position(p) {}

    Point3 PObj() override { return position; }
    Matrix3 MatrixTo(RefFrame) override { return Matrix3(); }
    Matrix3 MatrixFrom(RefFrame) override { return Matrix3(); }

    BOOL InMtlEditor() override { return wrapped->InMtlEditor(); }
    int ProjType() override { return wrapped->ProjType(); }
    LightDesc* Light(int n) override { return wrapped->Light(n); }
    TimeValue CurTime() override { return wrapped->CurTime(); }
    int NodeID() override { return wrapped->NodeID(); }
    int FaceNumber() override { return wrapped->FaceNumber(); }
    Point3 Normal() override { return wrapped->Normal(); }
    void SetNormal(Point3 p) override { wrapped->SetNormal(p); }
    Point3 GNormal() override { return wrapped->GNormal(); }
    float Curve() override { return wrapped->Curve(); }
    Point3 V() override { return wrapped->V(); }
    void SetView(Point3 v) override { wrapped->SetView(v); }
    Point3 ReflectVector() override { return wrapped->ReflectVector(); }
    Point3 RefractVector(float ior) override { return wrapped->RefractVector(ior); }
    Point3 CamPos() override { return wrapped->CamPos(); }
    Point3 P() override { return wrapped->P(); }
    Point3 DP() override { return wrapped->DP(); }
    Point3 DPObj() override { return wrapped->DPObj(); }
    Box3 ObjectBox() override { return wrapped->ObjectBox(); }
    Point3 PObjRelBox() override { return wrapped->PObjRelBox(); }
    Point3 DPObjRelBox() override { return wrapped->DPObjRelBox(); }
    void ScreenUV(Point2& uv, Point2& duv) override { wrapped->ScreenUV(uv, duv); }
    IPoint2 ScreenCoord() override { return wrapped->ScreenCoord(); }
    Point3 UVW(int channel = 0) override { return wrapped->UVW(channel); }
    Point3 DUVW(int channel = 0) override { return wrapped->DUVW(channel); }
    void DPdUVW(Point3 dP[3], int channel = 0) override { wrapped->DPdUVW(dP, channel); }
    AColor EvalEnvironMap(Texmap* map, Point3 view) override {
        return wrapped->EvalEnvironMap(map, view);
    }
    void GetBGColor(Color& bg, Color& transp, BOOL fogBG = TRUE) override {
        wrapped->GetBGColor(bg, transp, fogBG);
    }
    Point3 PointTo(const Point3& p, RefFrame ito) override { return wrapped->PointTo(p, ito); }
    Point3 PointFrom(const Point3& p, RefFrame ifrom) override {
        return wrapped->PointFrom(p, ifrom);
    }
    Point3 VectorTo(const Point3& p, RefFrame ito) override { return wrapped->VectorTo(p, ito); }
    Point3 VectorFrom(const Point3& p, RefFrame ifrom) override {
        return wrapped->VectorFrom(p, ifrom);
    }

private:
    ShadeContext* wrapped;
    Point3 position;
};

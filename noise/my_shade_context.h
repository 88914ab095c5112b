// MyShadeContext: stands in for the renderer's shade context during the one coordinates-stage
// query of a world-locked sample. It answers the object-space position with a substituted
// (world-space) point and the frame matrices with the identity; every query the host's
// context declares abstract, and ProjType, NodeID, Curve and EvalEnvironMap, go to the wrapped
// context unchanged. A stack object of one evaluation; never outlives the context it wraps.
#pragma once
#include <sdk/shadecontext.h>

class MyShadeContext : public ShadeContext {
public:
    MyShadeContext(ShadeContext* wrapped, const Point3& position) : sc_(wrapped), pos_(position) {}

    Point3 PObj() override { return pos_; }
    Matrix3 MatrixTo(RefFrame) override { return Matrix3(); }
    Matrix3 MatrixFrom(RefFrame) override { return Matrix3(); }

    BOOL InMtlEditor() override { return sc_->InMtlEditor(); }
    int ProjType() override { return sc_->ProjType(); }
    LightDesc* Light(int n) override { return sc_->Light(n); }
    TimeValue CurTime() override { return sc_->CurTime(); }
    int NodeID() override { return sc_->NodeID(); }
    int FaceNumber() override { return sc_->FaceNumber(); }
    Point3 Normal() override { return sc_->Normal(); }
    void SetNormal(Point3 p) override { sc_->SetNormal(p); }
    Point3 GNormal() override { return sc_->GNormal(); }
    float Curve() override { return sc_->Curve(); }
    Point3 V() override { return sc_->V(); }
    void SetView(Point3 v) override { sc_->SetView(v); }
    Point3 ReflectVector() override { return sc_->ReflectVector(); }
    Point3 RefractVector(float ior) override { return sc_->RefractVector(ior); }
    Point3 CamPos() override { return sc_->CamPos(); }
    Point3 P() override { return sc_->P(); }
    Point3 DP() override { return sc_->DP(); }
    Point3 DPObj() override { return sc_->DPObj(); }
    Box3 ObjectBox() override { return sc_->ObjectBox(); }
    Point3 PObjRelBox() override { return sc_->PObjRelBox(); }
    Point3 DPObjRelBox() override { return sc_->DPObjRelBox(); }
    void ScreenUV(Point2& uv, Point2& duv) override { sc_->ScreenUV(uv, duv); }
    IPoint2 ScreenCoord() override { return sc_->ScreenCoord(); }
    Point3 UVW(int channel = 0) override { return sc_->UVW(channel); }
    Point3 DUVW(int channel = 0) override { return sc_->DUVW(channel); }
    void DPdUVW(Point3 dP[3], int channel = 0) override { sc_->DPdUVW(dP, channel); }
    AColor EvalEnvironMap(Texmap* map, Point3 view) override {
        return sc_->EvalEnvironMap(map, view);
    }
    void GetBGColor(Color& bg, Color& transp, BOOL fogBG = TRUE) override {
        sc_->GetBGColor(bg, transp, fogBG);
    }
    Point3 PointTo(const Point3& p, RefFrame ito) override { return sc_->PointTo(p, ito); }
    Point3 PointFrom(const Point3& p, RefFrame ifrom) override { return sc_->PointFrom(p, ifrom); }
    Point3 VectorTo(const Point3& p, RefFrame ito) override { return sc_->VectorTo(p, ito); }
    Point3 VectorFrom(const Point3& p, RefFrame ifrom) override {
        return sc_->VectorFrom(p, ifrom);
    }

private:
    ShadeContext* sc_;
    Point3 pos_;
};

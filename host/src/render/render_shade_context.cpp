/*
 * Answers a material's questions about the point being shaded: position, normals, map coordinates,
 * footprints, lights and frame changes. Attach comes first, then SetHit for each hit; the other
 * methods derive their answers from what SetHit stored and from the prepared scene. Positions and
 * directions are kept in the internal (camera) frame and are converted only when asked for.
 */
#include "tile_tracer.h"

#include <cmath>

namespace render {

namespace {

// The first corner takes the weight the others leave: b1 = b2 = 0.25 gives it 0.5.
Point3 Lerp3(const Point3& a, const Point3& b, const Point3& c, float b1, float b2) {
    return a * (1.0f - b1 - b2) + b * b1 + c * b2;
}

}  // namespace

// Both pointers are borrowed and must outlive the context's use; SetHit already reads the lights
// and the ambient colour through scene_.
void RenderShadeContext::Attach(const PreparedScene* scene, TileTracer* tracer) {
    scene_ = scene;
    tracer_ = tracer;
}

void RenderShadeContext::SetHit(const PreparedNode* node, int face, float b1, float b2,
                                const Point3& p, const Point3& dir, IPoint2 pixel, int level,
                                ULONG shadeMode) {
    node_ = node;
    face_ = face;
    b1_ = b1;
    b2_ = b2;
    p_ = p;
    v_ = origV_ = dir;
    pixel_ = pixel;
    level_ = level;
    mode_ = shadeMode;
    // A shadow evaluation sees no lights, so a material that loops over nLights does no lighting
    // there.
    lights_ = shadeMode == SCMODE_SHADOW ? 0 : static_cast<int>(scene_->lights.size());
    iorSet_ = false;
    ior_ = 1.0f;
    // Whatever the last material wrote, the next one reads the renderer's values.
    rayLevel = level;
    mode = shadeMode;
    nLights = lights_;
    mtlNum = 0;
    doMaps = TRUE;
    filterMaps = TRUE;
    shadow = FALSE;
    xshadeID = 0;
    ambientLight = scene_->ambient;
    globContext = tracer_;

    const Mesh& m = *node->mesh;
    const auto& fc = m.faces[face];
    Point3 ns = Lerp3(m.normals[fc[0]], m.normals[fc[1]], m.normals[fc[2]], b1, b2);
    n_ = Normalize(node->normalToCam.VectorTransform(ns));
    gn_ = Normalize(node->normalToCam.VectorTransform(m.FaceNormal(face)));
    // The side is judged by the face normal, not the interpolated one. Both normals are then
    // flipped together, so gn_ faces against the ray.
    backFace = DotProd(gn_, dir) > 0.0f ? TRUE : FALSE;
    if (backFace) {
        n_ = -n_;
        gn_ = -gn_;
    }
    origN_ = n_;
}

LightDesc* RenderShadeContext::Light(int n) {
    // Tests the private copies, since a material may have overwritten the public mode and nLights.
    if (mode_ == SCMODE_SHADOW || n < 0 || n >= lights_) return nullptr;
    return tracer_->Sampler(level_, n);
}

TimeValue RenderShadeContext::CurTime() { return scene_->settings->time; }
int RenderShadeContext::NodeID() { return node_ ? node_->index : -1; }
INode* RenderShadeContext::Node() { return node_ ? node_->node : nullptr; }

// Needs a unit normal: v = (0.6, -0.8, 0) and n = (0, 1, 0) give (0.6, 0.8, 0).
Point3 RenderShadeContext::ReflectVector() { return v_ - n_ * (2.0f * DotProd(v_, n_)); }

Point3 RenderShadeContext::RefractVector(float ior) {
    if (!(ior > 0.0f)) return v_;
    float cosi = -DotProd(v_, n_);
    // Leaving through a back face goes from the material into the air.
    float eta = backFace ? ior : 1.0f / ior;
    // A negative k means total internal reflection. Leaving with ior 1.5 and cosi 0.5 gives 1 -
    // 2.25 * 0.75 = -0.6875, so the ray is reflected and the square root is never taken of a
    // negative number.
    float k = 1.0f - eta * eta * (1.0f - cosi * cosi);
    if (k < 0.0f) return ReflectVector();
    return Normalize(v_ * eta + n_ * (eta * cosi - std::sqrt(k)));
}

float RenderShadeContext::Footprint() const { return p_.Length() * scene_->pixelAngle; }

Point3 RenderShadeContext::DP() {
    float f = Footprint();
    return Point3(f, f, f);
}

Point3 RenderShadeContext::PObj() { return node_->camToObj.PointTransform(p_); }

Point3 RenderShadeContext::DPObj() {
    float f = Footprint() * node_->objScale;
    return Point3(f, f, f);
}

Box3 RenderShadeContext::ObjectBox() { return node_->box; }

Point3 RenderShadeContext::PObjRelBox() {
    Point3 q = PObj();
    const Box3& b = node_->box;
    Point3 r;
    for (int k = 0; k < 3; ++k) {
        float ext = b.pmax[k] - b.pmin[k];
        // Maps the box to -1..1 on each axis: 2.5 in a box from 0 to 10 becomes -0.5. A flat axis
        // gives 0 instead of a division by zero.
        r[k] = ext > 0.0f ? 2.0f * (q[k] - b.pmin[k]) / ext - 1.0f : 0.0f;
    }
    return r;
}

Point3 RenderShadeContext::DPObjRelBox() {
    Point3 d = DPObj();
    const Box3& b = node_->box;
    for (int k = 0; k < 3; ++k) {
        float ext = b.pmax[k] - b.pmin[k];
        // The same scaling without the shift, because this is a width and not a position: 0.5 in
        // an extent of 10 becomes 0.1.
        d[k] = ext > 0.0f ? 2.0f * d[k] / ext : 0.0f;
    }
    return d;
}

void RenderShadeContext::ScreenUV(Point2& uv, Point2& duv) {
    float w = static_cast<float>(scene_->settings->width),
          h = static_cast<float>(scene_->settings->height);
    // Taken at the pixel's centre, so all samples of one pixel get the same value; at width 100,
    // pixel 0 gives 0.005.
    uv = {(static_cast<float>(pixel_.x) + 0.5f) / w, (static_cast<float>(pixel_.y) + 0.5f) / h};
    duv = {1.0f / w, 1.0f / h};
}

Point3 RenderShadeContext::UVW(int channel) {
    const Mesh& m = *node_->mesh;
    if (!m.HasMapChannel(channel)) return Point3();
    const auto& ch = m.mapChannels[channel];
    const auto& fc = m.faces[face_];
    // The face's vertex indices also index the map channel, so a channel needs one entry per mesh
    // vertex.
    return Lerp3(ch[fc[0]], ch[fc[1]], ch[fc[2]], b1_, b2_);
}

void RenderShadeContext::DPdUVW(Point3 dP[3], int channel) {
    dP[0] = dP[1] = dP[2] = Point3();
    const Mesh& m = *node_->mesh;
    if (!m.HasMapChannel(channel)) return;
    const auto& ch = m.mapChannels[channel];
    const auto& fc = m.faces[face_];
    Point3 e1 = node_->objToCam.VectorTransform(m.verts[fc[1]] - m.verts[fc[0]]);
    Point3 e2 = node_->objToCam.VectorTransform(m.verts[fc[2]] - m.verts[fc[0]]);
    Point3 t1 = ch[fc[1]] - ch[fc[0]], t2 = ch[fc[2]] - ch[fc[0]];
    // Each edge is dP/du times its u step plus dP/dv times its v step; det is the determinant of
    // that 2x2 system. Edges (2,0,0) and (0,4,0) with UV steps (1,0) and (0,1) give det 1 and
    // return the edges themselves. If the face has no area in UV there is no solution, and the
    // zeros set above remain.
    float det = t1.x * t2.y - t1.y * t2.x;
    if (det == 0.0f || !std::isfinite(det)) return;
    float inv = 1.0f / det;
    dP[0] = (e1 * t2.y - e2 * t1.y) * inv;
    dP[1] = (e2 * t1.x - e1 * t2.x) * inv;
    dP[2] = Normalize(CrossProd(dP[0], dP[1]));
}

Point3 RenderShadeContext::DUVW(int channel) {
    Point3 dP[3];
    DPdUVW(dP, channel);
    float f = Footprint();
    float du = dP[0].Length(), dv = dP[1].Length();
    // Footprint divided by distance per unit of u or v: 0.5 over a length of 2 is 0.25. A zero
    // derivative, as for a missing channel, gives 0.
    return Point3(du > 0.0f ? f / du : 0.0f, dv > 0.0f ? f / dv : 0.0f, 0.0f);
}

void RenderShadeContext::GetBGColor(Color& bg, Color& transp, BOOL) {
    bg = scene_->BackgroundAt(pixel_);
    transp = Color(0.0f, 0.0f, 0.0f);
}

Matrix3 RenderShadeContext::MatrixTo(RefFrame ito) {
    switch (ito) {
        case REF_WORLD: return scene_->camToWorld;
        // The object frame comes from the current hit, so this case needs SetHit to have run; the
        // world case needs only the scene.
        case REF_OBJECT: return node_->camToObj;
        default: return Matrix3();
    }
}

Matrix3 RenderShadeContext::MatrixFrom(RefFrame ifrom) {
    switch (ifrom) {
        case REF_WORLD: return scene_->worldToCam;
        case REF_OBJECT: return node_->objToCam;
        default: return Matrix3();
    }
}

Point3 RenderShadeContext::PointTo(const Point3& p, RefFrame ito) {
    return MatrixTo(ito).PointTransform(p);
}
Point3 RenderShadeContext::PointFrom(const Point3& p, RefFrame ifrom) {
    return MatrixFrom(ifrom).PointTransform(p);
}
Point3 RenderShadeContext::VectorTo(const Point3& p, RefFrame ito) {
    return MatrixTo(ito).VectorTransform(p);
}
Point3 RenderShadeContext::VectorFrom(const Point3& p, RefFrame ifrom) {
    return MatrixFrom(ifrom).VectorTransform(p);
}

}  // namespace render

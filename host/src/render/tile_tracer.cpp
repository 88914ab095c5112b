#include "tile_tracer.h"

#include "diffuse_light.h"

#include <hostapp/check/check.h>

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Surfaces one ray may pass through before it gives up.
constexpr int kMaxHops = 64;
// Below this in every channel, what lies further on cannot show in an 8-bit picture.
constexpr float kNegligible = 1.0f / 1024.0f;

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
Color Clamp01(const Color& c) { return Color(Clamp01(c.r), Clamp01(c.g), Clamp01(c.b)); }
bool Negligible(const Color& c) {
    return c.r < kNegligible && c.g < kNegligible && c.b < kNegligible;
}

// Leaving a surface: keeps a new ray from finding the point it starts on again.
float StartOffset(const Point3& o) {
    float m = std::fmax(std::fabs(o.x), std::fmax(std::fabs(o.y), std::fabs(o.z)));
    return 1e-4f * std::fmax(1.0f, m);
}

bool Finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A direction a material handed over (or bent) made unit; false when none can be made.
bool UnitDirection(Point3& d) {
    if (!Finite(d)) return false;
    d = Normalize(d);
    return Finite(d) && d.LengthSquared() > 0.0f;
}

// A material's colour with what is not a number of light (NaN, infinities) as black.
Color FiniteColor(const Color& c) {
    auto f = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    return Color(f(c.r), f(c.g), f(c.b));
}

}  // namespace

Color PreparedScene::BackgroundAt(IPoint2 pixel) const {
    if (background.checkerPixels <= 0) return background.color1;
    int cx = pixel.x / background.checkerPixels, cy = pixel.y / background.checkerPixels;
    return ((cx + cy) & 1) ? background.color2 : background.color1;
}

TileTracer::TileTracer(const PreparedScene& scene) : scene_(scene) {
    const RenderSettings& s = *scene.settings;
    width_ = s.width;
    height_ = s.height;
    maxLevel_ = s.maxRayLevel;
    RefillPublicFields();
    const int levels = maxLevel_ + 1;
    contexts_.resize(levels);
    shadowContexts_.resize(levels);
    for (auto& c : contexts_) c.Attach(&scene, this);
    for (auto& c : shadowContexts_) c.Attach(&scene, this);
    const int nl = static_cast<int>(scene.lights.size());
    samplers_.resize(static_cast<size_t>(levels) * nl);
    for (int l = 0; l < levels; ++l) {
        for (int i = 0; i < nl; ++i) {
            LightSampler& ls = samplers_[static_cast<size_t>(l) * nl + i];
            ls.light = &scene.lights[i];
            ls.tracer = this;
            ls.owner = &contexts_[l];
        }
    }
}

void TileTracer::RefillPublicFields() {
    camToWorld = scene_.camToWorld;
    worldToCam = scene_.worldToCam;
    devWidth = width_;
    devHeight = height_;
    time = scene_.settings->time;
    maxRayLevel = maxLevel_;
}

LightSampler* TileTracer::Sampler(int level, int n) {
    const int nl = static_cast<int>(scene_.lights.size());
    if (level < 0 || level > maxLevel_ || n < 0 || n >= nl) return nullptr;
    return &samplers_[static_cast<size_t>(level) * nl + n];
}

Color TileTracer::CameraSample(IPoint2 pixel, float sx, float sy, int& gbuf, int& nodeId) {
    float w = static_cast<float>(width_), h = static_cast<float>(height_);
    float px = (2.0f * sx / w - 1.0f) * scene_.tanHalfFov;
    float py = (1.0f - 2.0f * sy / h) * scene_.tanHalfFov * (h / w);
    Point3 d = Normalize(Point3(px, py, -1.0f));
    return Trace(Point3(0.0f, 0.0f, 0.0f), d, 0, -1, pixel, &gbuf, &nodeId);
}

void TileTracer::ShadeHit(RenderShadeContext& c, const Hit& h, const Point3& o, const Point3& d,
                          int level, IPoint2 pixel, ULONG mode) {
    // The tree names the hit's node, so only the face is left to find.
    const auto node = static_cast<size_t>(h.node);
    const int face = h.triangle - static_cast<int>(scene_.firstTriangle[node]);
    const PreparedNode& pn = scene_.nodes[node];
    c.SetHit(&pn, face, h.b1, h.b2, o + d * h.t, d, pixel, level, mode);
    c.SetHitTriangle(h.triangle);
    c.out.Reset(0);
    c.out.t = Color(1.0f, 1.0f, 1.0f);
    RefillPublicFields();
    RenderShadeContext* outer = shading_;
    shading_ = &c;
    c.SetBusy(true);
    if (pn.mtl)
        pn.mtl->Shade(c);
    else
        DefaultShade(c);
    c.SetBusy(false);
    shading_ = outer;
    c.out.c = FiniteColor(c.out.c);
}

// Matte grey for nodes without a material.
void TileTracer::DefaultShade(RenderShadeContext& c) {
    c.out.t = Color(0.0f, 0.0f, 0.0f);
    if (c.Mode() == SCMODE_SHADOW) return;
    constexpr float kAlbedo = 0.7f;
    c.out.c = DiffuseLight(c) * kAlbedo;
}

Color TileTracer::Trace(Point3 o, Point3 d, int level, int skip, IPoint2 pixel, int* gbuf,
                        int* nodeId) {
    Color acc, through(1.0f, 1.0f, 1.0f);
    bool first = true;
    // A ray that goes straight on keeps its origin and only moves its start, so that what
    // lies behind a surface that lets everything through is hit exactly as without it.
    float tMin = skip < 0 ? 0.0f : StartOffset(o);
    for (int hop = 0; hop < kMaxHops; ++hop) {
        Hit h;
        if (!scene_.bvh.Intersect(o, d, tMin, INFINITY, skip, h)) {
            acc += through * scene_.BackgroundAt(pixel);
            return acc;
        }
        DROX_DCHECK(level >= 0 && level <= maxLevel_ && !contexts_[level].Busy());
        RenderShadeContext& c = contexts_[level];
        ShadeHit(c, h, o, d, level, pixel, SCMODE_NORMAL);
        Color t = Clamp01(c.out.t);
        if (gbuf && first && !(t.r >= 1.0f && t.g >= 1.0f && t.b >= 1.0f)) {
            *gbuf = c.out.gbufId;
            *nodeId = c.HitNode()->index;
            first = false;
        }
        acc += through * c.out.c;
        through = through * t;
        if (Negligible(through)) return acc;
        float ior = c.RefractionIndex();
        bool refract = ior != 1.0f && level < maxLevel_;
        Point3 bent;
        if (refract) {
            bent = c.RefractVector(ior);
            refract = UnitDirection(bent);
        }
        if (refract) {
            o = c.P();
            d = bent;
            tMin = StartOffset(o);
            ++level;
        } else {
            tMin = h.t + StartOffset(o + d * h.t);
        }
        skip = h.triangle;
    }
    return acc;
}

// The ray leaves the sample being shaded, one level above it: sc is only the material's
// name for it (its own fields, or a wrapper of the material's, say nothing the tracer uses).
BOOL TileTracer::TraceRay(ShadeContext& sc, const Point3& dir, Color& col) {
    (void)sc;
    col = Color();
    RenderShadeContext* from = shading_;
    if (from == nullptr) return FALSE;
    const int level = from->Level() + 1;
    if (level > maxLevel_ || contexts_[level].Busy()) return FALSE;
    Point3 d = dir;
    if (!UnitDirection(d)) return FALSE;
    const int skip = from->HitTriangle();
    col = Trace(from->P(), d, level, skip, from->ScreenCoord(), nullptr, nullptr);
    return TRUE;
}

Color TileTracer::Transmission(RenderShadeContext& from, const Point3& lightPos) {
    Color att(1.0f, 1.0f, 1.0f);
    const Point3 o = from.P();
    Point3 toLight = lightPos - o;
    float dist = toLight.Length();
    if (!(dist > 0.0f)) return att;
    Point3 d = toLight * (1.0f / dist);
    int skip = from.HitTriangle();
    const int level = from.Level();
    // A light asked for again while its occluders are being shaded would walk for ever.
    if (shadowContexts_[level].Busy()) return att;
    float tMin = StartOffset(o);
    const float tMax = dist - StartOffset(lightPos);
    // Nothing that casts shadows in the way: the walk below would pass every surface.
    if (!scene_.bvh.Occluded(o, d, tMin, tMax, skip, scene_.castsShadows.data())) return att;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        Hit h;
        if (!scene_.bvh.Intersect(o, d, tMin, tMax, skip, h)) return att;
        if (scene_.nodes[static_cast<size_t>(h.node)].node->castShadows) {
            RenderShadeContext& c = shadowContexts_[level];
            ShadeHit(c, h, o, d, level, from.ScreenCoord(), SCMODE_SHADOW);
            att = att * Clamp01(c.out.t);
            if (Negligible(att)) return Color();
        }
        tMin = h.t + StartOffset(o + d * h.t);
        skip = h.triangle;
    }
    return att;
}

BOOL LightSampler::Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir,
                              float& dot_nl, float& diffuseCoef) {
    (void)sc;
    Point3 toLight = light->position - owner->P();
    dir = Normalize(toLight);
    dot_nl = DotProd(normal, dir);
    diffuseCoef = dot_nl > 0.0f ? dot_nl : 0.0f;
    color = light->color;
    if (dot_nl <= 0.0f) return FALSE;
    if (light->castShadows) {
        color = color * tracer->Transmission(*owner, light->position);
        if (color.r == 0.0f && color.g == 0.0f && color.b == 0.0f) return FALSE;
    }
    return TRUE;
}

}  // namespace render

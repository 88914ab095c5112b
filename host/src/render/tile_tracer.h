// The tracing state of one render task: a shade context per ray level for surfaces and
// another per level for shadow occluders, and a light per context and scene light.
// Owned by one thread at a time; made per tile, so nothing here is shared.
// What a material can write (the public fields of its shade context and of this render
// context) never steers the tracer: it keeps its own ray levels, depth limit and image size.
#pragma once
#include "prepared_scene.h"

#include <hostapp/render/render_shade_context.h>
#include <sdk/lightdesc.h>
#include <sdk/render.h>

#include <vector>

namespace render {

class TileTracer;

class LightSampler : public LightDesc {
public:
    BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dot_nl,
                    float& diffuseCoef) override;
    Point3 LightPosition() override { return light->position; }

    const PreparedLight* light = nullptr;
    TileTracer* tracer = nullptr;
    RenderShadeContext* owner = nullptr;  // the context that hands this light out
};

class TileTracer : public RenderGlobalContext {
public:
    explicit TileTracer(const PreparedScene& scene);

    // One camera sample through image position (sx, sy) in pixels; the G-buffer of the
    // first surface that is not wholly transparent goes to gbuf and nodeId.
    Color CameraSample(IPoint2 pixel, float sx, float sy, int& gbuf, int& nodeId);
    BOOL TraceRay(ShadeContext& sc, const Point3& dir, Color& col) override;

    // Light from lightPos that reaches the sample of `from`, after the occluders between.
    Color Transmission(RenderShadeContext& from, const Point3& lightPos);
    LightSampler* Sampler(int level, int n);

private:
    // Follows one ray through transparent surfaces; gbuf and nodeId may be null.
    Color Trace(Point3 o, Point3 d, int level, int skip, IPoint2 pixel, int* gbuf, int* nodeId);
    // Shades the hit into c, which must not be busy.
    void ShadeHit(RenderShadeContext& c, const Hit& h, const Point3& o, const Point3& d, int level,
                  IPoint2 pixel, ULONG mode);
    void DefaultShade(RenderShadeContext& c);
    // The public fields of this render context as the render set them, for the next material.
    void RefillPublicFields();

    const PreparedScene& scene_;
    int maxLevel_ = 0;
    int width_ = 1, height_ = 1;
    RenderShadeContext* shading_ = nullptr;  // the innermost context a material is shading
    std::vector<RenderShadeContext> contexts_;
    std::vector<RenderShadeContext> shadowContexts_;
    std::vector<LightSampler> samplers_;
};

}  // namespace render

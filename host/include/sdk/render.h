// RenderGlobalContext: what the renderer offers a material beyond the one sample, reached
// through ShadeContext::globContext: the camera transforms, the image size, the render
// time, and tracing of secondary rays (reflections, and refractions a material makes itself).
//
// Each render thread has its own global context; the contexts of a wrapper that a texmap
// builds around the renderer's context have none (globContext is null there).
// Threads: TraceRay runs on the calling render thread only.
#pragma once
#include "color.h"
#include "matrix3.h"
#include "types.h"

class ShadeContext;

class HOST_API RenderGlobalContext {
public:
    Matrix3 camToWorld;  // the internal (camera) frame to world space
    Matrix3 worldToCam;
    int devWidth = 0;  // image size in pixels
    int devHeight = 0;
    TimeValue time = 0;
    int maxRayLevel = 0;  // the deepest ray level a secondary ray may reach

    virtual ~RenderGlobalContext() = default;

    // Traces a ray from the sample being shaded (its P()) in direction dir (internal frame,
    // need not be unit) one ray level above that sample, and answers what it sees in col;
    // surfaces the ray passes through are composited, the background ends it. The renderer
    // keeps the levels itself: what a material writes into rayLevel or maxRayLevel changes
    // nothing. Answers FALSE and black when the level would exceed the render's depth limit,
    // for a direction that is zero or not finite, and when called outside shading.
    virtual BOOL TraceRay(ShadeContext& sc, const Point3& dir, Color& col) = 0;
};

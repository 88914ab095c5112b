// LightDesc: one light as a material sees it while shading a sample.
//
// The renderer hands lights out through ShadeContext::Light(n) for n below nLights.
// Threads: Illuminate is called from many render threads at once, each with its own
// shade context; a light only reads its own state and traces shadow rays through the
// caller's context.
#pragma once
#include "color.h"
#include "point3.h"
#include "types.h"

class ShadeContext;

class HOST_API LightDesc {
public:
    virtual ~LightDesc() = default;

    // The light arriving at the sample, in the renderer's internal frame.
    // normal: the shading normal to light against (usually sc.Normal()).
    // color: the light's colour after distance and shadow attenuation.
    // dir: unit vector from the sample towards the light.
    // dot_nl: DotProd(normal, dir). diffuseCoef: the diffuse weight, dot_nl clamped at 0.
    // Answers FALSE when the light does not reach the sample (behind the surface or fully
    // shadowed); the outputs are then unspecified.
    virtual BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir,
                            float& dot_nl, float& diffuseCoef) = 0;

    // Position of the light in the internal frame.
    virtual Point3 LightPosition() = 0;
};

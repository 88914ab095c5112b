// The light a matte surface receives at the sample: ambient plus each light's diffuse share.
// Called while shading, from any render thread.
#pragma once
#include <sdk/lightdesc.h>
#include <sdk/shadecontext.h>

namespace render {

inline Color DiffuseLight(ShadeContext& sc) {
    Color sum = sc.ambientLight;
    for (int i = 0; i < sc.nLights; ++i) {
        LightDesc* l = sc.Light(i);
        // Lights are numbered from 0 without gaps; a count a material wrote may run past them.
        if (!l) break;
        // Fresh per light: Illuminate may bend the normal it is handed.
        Point3 n = sc.Normal(), dir;
        Color col;
        float dotNL = 0.0f, diff = 0.0f;
        if (l->Illuminate(sc, n, col, dir, dotNL, diff)) sum += col * diff;
    }
    return sum;
}

}  // namespace render

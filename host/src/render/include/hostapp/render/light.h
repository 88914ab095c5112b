// Point lights of a render scene, in world space.
#pragma once
#include <sdk/export.h>
#include <sdk/color.h>
#include <sdk/point3.h>

namespace render {

struct HOST_APP_API PointLight {
    Point3 position{0.0f, 0.0f, 100.0f};
    Color color{1.0f, 1.0f, 1.0f};
    float multiplier = 1.0f;
    // Traces shadow rays; occluders are shaded in shadow mode and their transparency
    // lets light through.
    bool castShadows = true;
};

}  // namespace render

// A pinhole camera in world space (Z up). Its frame is the renderer's internal frame:
// the camera at the origin looking down -Z, X to the right and Y up in the image.
#pragma once
#include <sdk/export.h>
#include <sdk/matrix3.h>

namespace render {

struct HOST_APP_API Camera {
    Point3 position{0.0f, -100.0f, 0.0f};
    Point3 target{0.0f, 0.0f, 0.0f};
    Point3 up{0.0f, 0.0f, 1.0f};
    float fovDegrees = 45.0f;  // horizontal field of view

    // Camera frame to world; a degenerate set-up falls back to a valid frame.
    Matrix3 CamToWorld() const;
};

}  // namespace render

/*
 * Builds the camera-to-world matrix from position, target and up, with fallback axes for
 * degenerate input.
 */
#include <hostapp/render/camera.h>

namespace render {

Matrix3 Camera::CamToWorld() const {
    Point3 forward = Normalize(target - position);
    if (forward.LengthSquared() == 0.0f) forward = Point3(0.0f, 1.0f, 0.0f);
    Point3 right = Normalize(CrossProd(forward, up));
    // An up vector along the view line gives no right axis, so world Y replaces it, then X.
    if (right.LengthSquared() == 0.0f)
        right = Normalize(CrossProd(forward, Point3(0.0f, 1.0f, 0.0f)));
    if (right.LengthSquared() == 0.0f) right = Point3(1.0f, 0.0f, 0.0f);
    Point3 camUp = CrossProd(right, forward);
    // The camera looks down its own -Z.
    return Matrix3(right, camUp, -forward, position);
}

}  // namespace render

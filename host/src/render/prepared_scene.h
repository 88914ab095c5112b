// The scene as the render threads read it: every mesh in the internal (camera) frame,
// a bounding-volume hierarchy over all triangles, lights in the internal frame.
// Built once per render on the calling thread, then only read.
#pragma once
#include <hostapp/render/bvh.h>
#include <hostapp/render/renderer.h>

#include <sdk/imtl.h>

#include <cstdint>
#include <vector>

namespace render {

struct PreparedNode {
    RenderNode* node = nullptr;
    Mtl* mtl = nullptr;
    const Mesh* mesh = nullptr;
    int index = 0;
    Matrix3 objToCam, camToObj, objToWorld, worldToObj;
    Matrix3 normalToCam;    // inverse transpose of objToCam's axes
    float objScale = 1.0f;  // how much the object frame shrinks distances of the internal frame
    Box3 box;
};

struct PreparedLight {
    Point3 position;  // internal frame
    Color color;
    bool castShadows = true;
};

struct PreparedScene {
    const RenderSettings* settings = nullptr;
    std::vector<PreparedNode> nodes;
    std::vector<Triangle> triangles;
    Bvh bvh;
    std::vector<std::uint8_t> castsShadows;  // per node: whether it may block a light
    std::vector<PreparedLight> lights;
    Background background;
    Color ambient;
    Matrix3 camToWorld, worldToCam;
    float tanHalfFov = 0.0f;  // horizontal
    float pixelAngle = 0.0f;  // approximate angle one pixel spans

    Color BackgroundAt(IPoint2 pixel) const;
};

}  // namespace render

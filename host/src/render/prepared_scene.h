// The scene as the render threads read it: every mesh in the internal (camera) frame,
// a bounding-volume hierarchy over all triangles, lights in the internal frame.
// Built once per render on the calling thread, then only read.
#pragma once
#include <hostapp/render/bvh.h>
#include <hostapp/render/renderer.h>

#include <sdk/imtl.h>

#include <algorithm>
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

// Whose a triangle of the tree is: a node's index and the face in its mesh.
struct TriangleOwner {
    int node = 0;
    int face = 0;
};

struct PreparedScene {
    const RenderSettings* settings = nullptr;
    std::vector<PreparedNode> nodes;
    // Node i's triangles are firstTriangle[i] up to firstTriangle[i + 1]: the tree holds
    // the triangles themselves, so no copy is kept here.
    std::vector<size_t> firstTriangle;
    Bvh bvh;
    std::vector<std::uint8_t> castsShadows;  // per node: whether it may block a light
    std::vector<PreparedLight> lights;
    Background background;
    Color ambient;
    Matrix3 camToWorld, worldToCam;
    float tanHalfFov = 0.0f;  // horizontal
    float pixelAngle = 0.0f;  // approximate angle one pixel spans

    Color BackgroundAt(IPoint2 pixel) const;
    TriangleOwner OwnerOf(int triangle) const {
        const size_t t = static_cast<size_t>(triangle);
        const auto after = std::upper_bound(firstTriangle.begin(), firstTriangle.end(), t);
        const size_t node = static_cast<size_t>(after - firstTriangle.begin()) - 1;
        return {static_cast<int>(node), static_cast<int>(t - firstTriangle[node])};
    }
};

}  // namespace render

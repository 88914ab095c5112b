// The scene as the render threads read it: every mesh in the internal (camera) frame,
// a bounding-volume hierarchy over all triangles, lights in the internal frame.
// Built once per render on the calling thread, then only read.
#pragma once
#include <hostapp/render/renderer.h>

#include <sdk/imtl.h>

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

struct Triangle {
    Point3 p0, e1, e2;
    int node = 0;
    int face = 0;
};

struct Hit {
    float t = 0.0f;
    float b1 = 0.0f, b2 = 0.0f;
    int triangle = -1;
};

class Bvh {
public:
    void Build(const std::vector<Triangle>& tris);
    // Nearest hit with tMin < t < tMax, never on triangle `skip`.
    bool Intersect(const std::vector<Triangle>& tris, const Point3& o, const Point3& d, float tMin,
                   float tMax, int skip, Hit& hit) const;

private:
    struct Node {
        Point3 lo, hi;
        int first =
            0;  // leaf: first index into order_; inner: the right child (the left follows the node)
        int count = 0;  // leaf: triangle count; inner: 0
    };
    int BuildRange(const std::vector<Triangle>& tris, std::vector<Point3>& centroids, int first,
                   int count);
    std::vector<Node> nodes_;
    std::vector<int> order_;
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
    std::vector<PreparedLight> lights;
    Background background;
    Color ambient;
    Matrix3 camToWorld, worldToCam;
    float tanHalfFov = 0.0f;  // horizontal
    float pixelAngle = 0.0f;  // approximate angle one pixel spans

    Color BackgroundAt(IPoint2 pixel) const;
};

}  // namespace render

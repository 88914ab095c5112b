// A node of a render scene: a mesh placed in the world by a transform that may change
// with time, with a material and its render switches. The renderer hands it to materials
// as their INode.
//
// Threads: built and edited on the user-interface thread; render threads only read it.
#pragma once
#include <sdk/export.h>
#include "mesh.h"

#include <sdk/inode.h>
#include <sdk/wstr.h>

#include <memory>
#include <utility>
#include <vector>

namespace render {

// Position, rotation (radians about X, then Y, then Z) and scale; scale applies first.
struct HOST_APP_API NodeTransform {
    Point3 position;
    Point3 rotation;
    Point3 scale{1.0f, 1.0f, 1.0f};
    Matrix3 ToMatrix() const;
};

// How a node's mesh is made, so a scene file can store the recipe instead of the triangles.
struct HOST_APP_API MeshRecipe {
    enum Kind : int { Custom = 0, Sphere = 1, Plane = 2 };
    Kind kind = Custom;
    float size1 = 0.0f;  // sphere radius or plane width
    float size2 = 0.0f;  // plane length
    int segments = 0;
    // The mesh of a sphere or plane recipe; an empty mesh for Custom or bad sizes.
    Mesh Build() const;
    // How many triangles Build makes, known before building (0 for Custom or bad sizes).
    long long TriangleCount() const;
};

class HOST_APP_API RenderNode : public INode {
public:
    RenderNode(const MCHAR* name, std::shared_ptr<const Mesh> mesh, MeshRecipe recipe = {});

    const MCHAR* GetName() override { return name_.data(); }
    // Keys interpolate linearly (each of position, rotation and scale); before the first
    // and after the last key the transform is constant.
    Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) override;
    Mtl* GetMtl() override { return mtl_; }
    BOOL CastShadows() override { return castShadows ? TRUE : FALSE; }
    int GetGBufID() override { return gbufId; }

    // Sets the transform at time t; the first call replaces the identity a new node has, so
    // a node's keys are exactly the ones set.
    void SetTransform(const NodeTransform& tm, TimeValue t = 0);
    const std::vector<std::pair<TimeValue, NodeTransform>>& Keys() const { return keys_; }
    NodeTransform TransformAt(TimeValue t) const;

    const std::shared_ptr<const Mesh>& GetMesh() const { return mesh_; }
    const MeshRecipe& Recipe() const { return recipe_; }
    const MSTR& Name() const { return name_; }

    bool castShadows = true;  // whether the node blocks shadow rays at all
    int gbufId = 0;

private:
    friend class Scene;
    MSTR name_;
    std::shared_ptr<const Mesh> mesh_;
    MeshRecipe recipe_;
    std::vector<std::pair<TimeValue, NodeTransform>> keys_;
    bool placed_ = false;  // a key was set; until then keys_ holds the identity at 0
    Mtl* mtl_ = nullptr;   // held by the scene's reference
};

}  // namespace render

// A render scene: camera, point lights, background and nodes. The scene holds each node's
// material through a host reference (reference i is the material of node i), so the
// materials and their maps live as long as the scene uses them. It is itself a reference
// target of class RENDER_SCENE_CLASS_ID, so a scene file stores it (as its root) with the
// materials; nodes keep their mesh recipes, so a node with a Custom mesh cannot be saved.
//
// Threads: user-interface thread; the renderer reads it while it renders.
#pragma once
#include <sdk/export.h>
#include "camera.h"
#include "light.h"
#include "node.h"

#include <sdk/color.h>
#include <sdk/plugapi.h>
#include <sdk/ref.h>

#include <memory>
#include <vector>

class Mtl;

namespace render {

struct HOST_APP_API Background {
    Color color1{0.0f, 0.0f, 0.0f};
    Color color2{0.0f, 0.0f, 0.0f};
    int checkerPixels =
        0;  // squares of this many pixels alternate the two colours; 0: plain color1
};

constexpr Class_ID RENDER_SCENE_CLASS_ID(0x51d0a3e7, 0x2c64b819);

// What a scene file may ask of the renderer; Load refuses a scene that asks more. They
// bound the memory a small file can demand (a node's mesh is built from a few numbers)
// and the work per sample (every light is traced at every sample).
constexpr int RENDER_MAX_NODES = 4096;
constexpr int RENDER_MAX_LIGHTS = 256;
constexpr int RENDER_MAX_KEYS_PER_NODE = 4096;
constexpr int RENDER_MAX_SEGMENTS = 256;  // a sphere of 256 segments has 65,024 triangles
// Triangles of all nodes together: 10,000,000 take about 1.3 GB to render.
constexpr long long RENDER_MAX_TRIANGLES = 10'000'000;

class HOST_APP_API Scene : public ReferenceTarget {
public:
    Scene() = default;
    ~Scene() override;

    Camera camera;
    std::vector<PointLight> lights;
    Background background;
    Color ambient{0.05f, 0.05f, 0.05f};

    // Adds a node and makes it reference mtl (which may be null); answers the node.
    RenderNode& AddNode(std::unique_ptr<RenderNode> node, Mtl* mtl);
    // Replaces the material of node i.
    void SetNodeMtl(int i, Mtl* mtl);
    int NumNodes() const { return static_cast<int>(nodes_.size()); }
    RenderNode& Node(int i) { return *nodes_[i]; }
    const RenderNode& Node(int i) const { return *nodes_[i]; }
    // The index of the first node of that name (its G-buffer node ID), or -1.
    int FindNode(const MCHAR* name) const;

    Class_ID ClassID() override { return RENDER_SCENE_CLASS_ID; }
    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    void GetClassName(MSTR& s, bool) const override { s = _M("Render Scene"); }
    IOResult Save(ISave* isave) override;
    // IO_ERROR for settings out of range, a mesh recipe that gives no valid mesh, or a
    // scene beyond the limits above.
    IOResult Load(ILoad* iload) override;

    int NumRefs() override { return NumNodes(); }
    RefTargetHandle GetReference(int i) override;
    // Reference i holds node i's material or none.
    BOOL GetRefSlotKind(int i, RefSlotKind& kind) override;
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    std::vector<std::unique_ptr<RenderNode>> nodes_;
};

// The descriptor the scene loader creates scenes through.
HOST_APP_API ClassDesc* GetRenderSceneDesc();

}  // namespace render

/*
 * Holds the scene's nodes and presents their materials to the reference system, with slot i
 * belonging to node i. Materials are set through ReplaceReference, while SetReference just stores
 * the pointer.
 */
#include <hostapp/render/scene.h>

#include <sdk/imtl.h>

namespace render {

// The material pointers live in the nodes, so references are released while the nodes still exist.
Scene::~Scene() { DeleteAllRefsFromMe(); }

RenderNode& Scene::AddNode(std::unique_ptr<RenderNode> node, Mtl* mtl) {
    // The node goes in first, because SetReference ignores a slot that doesn't exist yet.
    nodes_.push_back(std::move(node));
    ReplaceReference(NumNodes() - 1, mtl, TRUE);
    return *nodes_.back();
}

void Scene::SetNodeMtl(int i, Mtl* mtl) {
    if (i >= 0 && i < NumNodes()) ReplaceReference(i, mtl, TRUE);
}

// With duplicate names the lowest index wins.
int Scene::FindNode(const MCHAR* name) const {
    for (int i = 0; i < NumNodes(); ++i)
        if (nodes_[static_cast<size_t>(i)]->Name() == name) return i;
    return -1;
}

RefTargetHandle Scene::GetReference(int i) {
    return i >= 0 && i < NumNodes() ? nodes_[i]->mtl_ : nullptr;
}

BOOL Scene::GetRefSlotKind(int i, RefSlotKind& kind) {
    if (i < 0 || i >= NumNodes()) return FALSE;
    kind.holds = RefSlotKind::SUPERCLASS;
    kind.superClass = MATERIAL_CLASS_ID;
    kind.classID = Class_ID(0, 0);
    kind.required = false;
    return TRUE;
}

void Scene::SetReference(int i, RefTargetHandle target) {
    if (i < 0 || i >= NumNodes()) return;
    // AddNode and SetNodeMtl take materials only, and the scene loader restores nothing
    // else here (GetRefSlotKind).
    nodes_[i]->mtl_ = static_cast<Mtl*>(target);
}

}  // namespace render

#include <hostapp/render/scene.h>

#include <sdk/imtl.h>

namespace render {

Scene::~Scene() { DeleteAllRefsFromMe(); }

RenderNode& Scene::AddNode(std::unique_ptr<RenderNode> node, Mtl* mtl) {
    nodes_.push_back(std::move(node));
    ReplaceReference(NumNodes() - 1, mtl, TRUE);
    return *nodes_.back();
}

void Scene::SetNodeMtl(int i, Mtl* mtl) {
    if (i >= 0 && i < NumNodes()) ReplaceReference(i, mtl, TRUE);
}

int Scene::FindNode(const MCHAR* name) const {
    for (int i = 0; i < NumNodes(); ++i)
        if (nodes_[static_cast<size_t>(i)]->Name() == name) return i;
    return -1;
}

RefTargetHandle Scene::GetReference(int i) {
    return i >= 0 && i < NumNodes() ? nodes_[i]->mtl_ : nullptr;
}

void Scene::SetReference(int i, RefTargetHandle target) {
    if (i < 0 || i >= NumNodes()) return;
    // Only materials are ever placed here, through AddNode and SetNodeMtl.
    nodes_[i]->mtl_ = static_cast<Mtl*>(target);
}

}  // namespace render

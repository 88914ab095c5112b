// Small scenes for renderer tests: a ground plane and a ball under one light.
#pragma once
#include "test_materials.h"

#include <hostapp/render/renderer.h>

#include <memory>

inline render::RenderNode& AddSphere(render::Scene& s, const MCHAR* name, Point3 at, float radius,
                                     Mtl* mtl, int segments = 32) {
    render::MeshRecipe r{render::MeshRecipe::Sphere, radius, 0.0f, segments};
    auto node =
        std::make_unique<render::RenderNode>(name, std::make_shared<render::Mesh>(r.Build()), r);
    node->SetTransform({at, {}, {1, 1, 1}});
    return s.AddNode(std::move(node), mtl);
}

inline render::RenderNode& AddPlane(render::Scene& s, const MCHAR* name,
                                    const render::NodeTransform& tm, float size, Mtl* mtl) {
    render::MeshRecipe r{render::MeshRecipe::Plane, size, size, 4};
    auto node =
        std::make_unique<render::RenderNode>(name, std::make_shared<render::Mesh>(r.Build()), r);
    node->SetTransform(tm);
    return s.AddNode(std::move(node), mtl);
}

// Camera above and in front of the origin; light up and to the left, so the ball's shadow
// falls to its right on the ground.
inline void SetStage(render::Scene& s) {
    s.camera.position = Point3(0.0f, -110.0f, 45.0f);
    s.camera.target = Point3(0.0f, 0.0f, 8.0f);
    s.camera.fovDegrees = 50.0f;
    s.lights.push_back({Point3(-70.0f, -20.0f, 80.0f), Color(1, 1, 1), 1.0f, true});
    s.background.color1 = Color(0.2f, 0.3f, 0.4f);
}

inline render::RenderSettings SmallSettings(int threads = 1) {
    render::RenderSettings r;
    r.width = 80;
    r.height = 60;
    r.threads = threads;
    return r;
}

inline render::Image RenderOrFail(render::Scene& s, const render::RenderSettings& r) {
    render::Image img;
    std::string error;
    if (!render::Render(s, r, img, nullptr, &error)) img = render::Image();
    return img;
}

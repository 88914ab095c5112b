// Writes a scene file of a given number of triangles, for the renderer's memory figures:
// the demo's camera and light over a ground plane, with balls of 256 segments on a grid
// (and one smaller ball to make up the count), every node without a material.
//
//   make_bench_scene TRIANGLES FILE.drs
// The count may pass what a scene file may hold: loading such a file is refused, which is
// itself a figure (bench/run_table.sh).
#include <hostapp/render/scene.h>
#include <hostapp/scenefile/scene_file.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void AddNode(render::Scene& s, const render::MeshRecipe& recipe, Point3 at) {
    // The mesh is not built: the file stores the recipe, and the loader builds it.
    auto node =
        std::make_unique<render::RenderNode>(_M("ball"), std::make_shared<render::Mesh>(), recipe);
    node->SetTransform({at, {}, {1, 1, 1}});
    s.AddNode(std::move(node), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_bench_scene TRIANGLES FILE.drs\n");
        return 2;
    }
    const long long wanted = std::atoll(argv[1]);
    render::Scene scene;
    scene.camera.position = Point3(0.0f, -150.0f, 62.0f);
    scene.camera.target = Point3(0.0f, 0.0f, 14.0f);
    scene.camera.fovDegrees = 55.0f;
    scene.background.color1 = Color(0.55f, 0.65f, 0.8f);
    scene.lights.push_back({Point3(-90.0f, -110.0f, 150.0f), Color(1.0f, 0.97f, 0.9f), 1.0f, true});
    const render::MeshRecipe ground{render::MeshRecipe::Plane, 400.0f, 400.0f, 4};
    AddNode(scene, ground, Point3(0.0f, 0.0f, 0.0f));
    long long total = ground.TriangleCount();
    for (int i = 0; total < wanted; ++i) {
        render::MeshRecipe ball{render::MeshRecipe::Sphere, 7.0f, 0.0f, 256};
        // The last ball takes the most segments that stay within the count.
        while (ball.segments > 4 && total + ball.TriangleCount() > wanted) ball.segments -= 2;
        if (total + ball.TriangleCount() > wanted) break;
        const float x = -80.0f + 16.0f * static_cast<float>(i % 11);
        const float y = -40.0f + 16.0f * static_cast<float>(i / 11);
        AddNode(scene, ball, Point3(x, y, 7.0f));
        total += ball.TriangleCount();
    }
    const SceneSaveResult saved = SaveSceneFile(argv[2], {&scene});
    if (!saved.ok) {
        std::fprintf(stderr, "make_bench_scene: %s\n", saved.error.c_str());
        return 1;
    }
    std::printf("%s: %d nodes, %lld triangles\n", argv[2], scene.NumNodes(), total);
    return 0;
}

// Render throughput (camera samples a second) by thread count, and the parallel efficiency
// against one thread: speed-up over one thread divided by the thread count.
#include <hostapp/render/mirror_mtl.h>
#include <hostapp/render/renderer.h>
#include <sdk/stdmat.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// The mesh is built from the recipe, and the node keeps both. Moving the node hands it to the
// scene, so the returned reference is only good while the scene keeps that node.
render::RenderNode& Ball(render::Scene& s, const MCHAR* name, Point3 at, float r, Mtl* m) {
    render::MeshRecipe rec{render::MeshRecipe::Sphere, r, 0.0f, 48};
    auto node = std::make_unique<render::RenderNode>(
        name, std::make_shared<render::Mesh>(rec.Build()), rec);
    node->SetTransform({at, {}, {1, 1, 1}});
    return s.AddNode(std::move(node), m);
}

// Balls on a ground plane before a mirror, under two shadowing lights.
void BuildScene(render::Scene& s) {
    s.camera.position = Point3(0, -150, 60);
    s.camera.target = Point3(0, 0, 14);
    s.background.color1 = Color(0.5f, 0.6f, 0.8f);
    s.lights.push_back({Point3(-90, -110, 150), Color(1, 1, 1), 0.8f, true});
    s.lights.push_back({Point3(80, -60, 90), Color(0.4f, 0.4f, 0.5f), 1.0f, true});
    render::MeshRecipe ground{render::MeshRecipe::Plane, 400, 400, 4};
    s.AddNode(std::make_unique<render::RenderNode>(
                  _M("ground"), std::make_shared<render::Mesh>(ground.Build()), ground),
              NewDefaultStdMat());
    render::MeshRecipe mirror{render::MeshRecipe::Plane, 150, 80, 2};
    auto m = std::make_unique<render::RenderNode>(
        _M("mirror"), std::make_shared<render::Mesh>(mirror.Build()), mirror);
    // 1.5707964 is pi/2, so the first angle is a quarter turn in radians.
    m->SetTransform({{10, 70, 40}, {1.5707964f, 0, 0.35f}, {1, 1, 1}});
    s.AddNode(std::move(m), new render::MirrorMtl);
    // The balls sit at x = -50, -25, 0, 25 and 50. With radius 11 the gap between neighbours is 25
    // - 22 = 3, and with centres at z = 12 their undersides stop at z = 1. Red climbs from 0 to
    // 0.8 while blue falls from 0.8 to 0.4.
    for (int i = 0; i < 5; ++i) {
        StdMat* mat = NewDefaultStdMat();
        mat->SetDiffuse(
            Color(0.2f * static_cast<float>(i), 0.5f, 0.8f - 0.1f * static_cast<float>(i)), 0);
        Ball(s, _M("ball"), Point3(-50.0f + 25.0f * static_cast<float>(i), 0, 12), 11.0f, mat);
    }
}

// Outlives the single runs, so that later thread counts can read the one-thread rate. Only key 0
// is used; an empty map means that no one-thread run has finished yet.
std::map<int, double> oneThreadRate;

void BM_RenderScene(benchmark::State& state) {
    render::Scene scene;
    BuildScene(scene);
    render::RenderSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.samplesPerSide = 2;
    settings.threads = static_cast<int>(state.range(0));
    // Argument 0 asks for the renderer's default thread count. It is resolved here so that the
    // counters below report and divide by the real number.
    if (settings.threads == 0) settings.threads = render::DefaultRenderThreads();
    // Summed from the renderer's own statistics, so the rate leaves out building the scene and
    // whatever the loop does around the render.
    double samples = 0.0, seconds = 0.0;
    for (auto _ : state) {
        render::Image img;
        render::RenderStats stats;
        render::Render(scene, settings, img, &stats, nullptr);
        samples += static_cast<double>(stats.samples);
        seconds += stats.seconds;
        benchmark::DoNotOptimize(img.pixels.data());
    }
    const double rate = seconds > 0.0 ? samples / seconds : 0.0;
    if (settings.threads == 1) oneThreadRate[0] = rate;
    state.counters["threads"] = settings.threads;
    state.counters["samples_per_s"] = rate;
    // At 1,000,000 samples a second on one thread and 3,000,000 on four, this gives 3 / 4 = 0.75.
    // When a filter leaves out the one-thread run, the counter is omitted.
    if (oneThreadRate.count(0) && oneThreadRate[0] > 0.0)
        state.counters["efficiency"] = rate / oneThreadRate[0] / settings.threads;
}

// One thread first: the others are measured against it.
BENCHMARK(BM_RenderScene)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

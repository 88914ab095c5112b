// Loading and freeing scene files by object count: the time per object stays flat as the
// file grows (no lookup in the loader or the reference records walks all objects).
#include "scene_test_classes.h"

#include <hostapp/core/ref_ptr.h>
#include <hostapp/scenefile/scene_file.h>

#include <benchmark/benchmark.h>

namespace {

// A balanced binary tree of n test objects, saved.
std::vector<std::uint8_t> SavedTree(int n) {
    RegisterSceneTestClasses();
    RefPtr<SceneTestNode> root = MakeRef<SceneTestNode>();
    std::vector<SceneTestNode*> nodes{root.get()};  // the root holds the rest
    for (int i = 1; i < n; ++i) nodes.push_back(new SceneTestNode());
    for (int i = 1; i < n; ++i) nodes[(i - 1) / 2]->ReplaceReference((i - 1) % 2, nodes[i]);
    SceneSaveResult saved = SaveScene({root.get()});
    return saved.bytes;
}

void BM_LoadAndFreeTree(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t> bytes = SavedTree(n);
    for (auto _ : state) {
        SceneLoadResult r = LoadScene(bytes);
        if (!r.ok) state.SkipWithError(r.error.c_str());
    }
    // Each test object brings its parameter block: two objects per node.
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_LoadAndFreeTree)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(9999)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

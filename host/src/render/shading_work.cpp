#include <hostapp/render/scene.h>
#include <hostapp/render/shading_work.h>

#include <sdk/imtl.h>

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace render {

namespace {

// Paths from t through its references to every material and map, t itself included; the
// graph is walked once per object (the counts of shared objects are reused) and without
// recursion, so long chains cost no stack.
double PathsFrom(ReferenceTarget* root, std::unordered_map<ReferenceTarget*, double>& paths) {
    struct Visit {
        ReferenceTarget* t;
        int next;  // the next reference to look at
        double sum;
    };
    std::vector<Visit> stack;
    auto own = [](ReferenceTarget* t) {
        const SClass_ID sc = t->SuperClassID();
        return sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID ? 1.0 : 0.0;
    };
    if (!root) return 0;
    if (auto it = paths.find(root); it != paths.end()) return it->second;
    // A target under visit again would be a cycle: counted as past every limit.
    constexpr double kCycle = 1e300;
    paths[root] = kCycle;
    stack.push_back({root, 0, own(root)});
    while (!stack.empty()) {
        Visit& v = stack.back();
        if (v.next < v.t->NumRefs()) {
            ReferenceTarget* child = v.t->GetReference(v.next++);
            if (!child) continue;
            if (auto it = paths.find(child); it != paths.end()) {
                v.sum += it->second;
                continue;
            }
            paths[child] = kCycle;
            stack.push_back({child, 0, own(child)});
            continue;
        }
        const double total = v.sum < kCycle ? v.sum : kCycle;
        paths[v.t] = total;
        stack.pop_back();
        if (!stack.empty()) stack.back().sum += total;
    }
    return paths[root];
}

}  // namespace

double ShadeEvaluationsPerSample(Scene& scene) {
    std::unordered_map<ReferenceTarget*, double> paths;
    double most = 0;
    for (int i = 0; i < scene.NumNodes(); ++i) {
        const double n = PathsFrom(scene.Node(i).GetMtl(), paths);
        if (n > most) most = n;
    }
    return most;
}

std::string ShadingWorkRefusal(Scene& scene) {
    const double n = ShadeEvaluationsPerSample(scene);
    if (n <= RENDER_MAX_SHADE_EVALUATIONS) return {};
    char line[160];
    std::snprintf(line, sizeof line,
                  "one shading sample can cause %.4g map and material evaluations; the limit is "
                  "%.0f",
                  n, RENDER_MAX_SHADE_EVALUATIONS);
    return line;
}

}  // namespace render

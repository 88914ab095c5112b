#include <hostapp/render/scene.h>
#include <hostapp/render/shading_work.h>

#include <sdk/imtl.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace render {

namespace {

// A target under visit again would be a cycle: counted as past every limit, as is an
// object whose reference count is out of range.
constexpr double kPastEveryLimit = 1e300;

struct Walk {
    std::unordered_map<ReferenceTarget*, double> paths;
    std::string badCount;  // the first object whose count was out of range, as a refusal
};

// The object's reference count, asked once per visit (a plug-in may answer differently
// each time); -1 and a note in walk when it is out of range.
int ReferenceCount(ReferenceTarget* t, Walk& walk) {
    const int n = t->NumRefs();
    if (n >= 0 && n <= RENDER_MAX_REFERENCES_PER_OBJECT) return n;
    if (walk.badCount.empty()) {
        MSTR name;
        t->GetClassName(name);
        const Class_ID id = t->ClassID();
        char idText[48];
        std::snprintf(idText, sizeof idText, "class ID 0x%08lX, 0x%08lX",
                      static_cast<unsigned long>(id.PartA()),
                      static_cast<unsigned long>(id.PartB()));
        walk.badCount = (name.isNull() ? std::string("an object") : "\"" + name.ToUTF8() + "\"") +
                        " (" + idText + ") reports " + std::to_string(n) + " references; at most " +
                        std::to_string(RENDER_MAX_REFERENCES_PER_OBJECT) + " are allowed";
    }
    return -1;
}

// Paths from t through its references to every material and map, t itself included; the
// graph is walked once per object (the counts of shared objects are reused) and without
// recursion, so long chains cost no stack.
double PathsFrom(ReferenceTarget* root, Walk& walk) {
    struct Visit {
        ReferenceTarget* t;
        int count;
        int next;  // the next reference to look at
        double sum;
    };
    std::vector<Visit> stack;
    auto own = [](ReferenceTarget* t) {
        const SClass_ID sc = t->SuperClassID();
        return sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID ? 1.0 : 0.0;
    };
    auto& paths = walk.paths;
    auto enter = [&](ReferenceTarget* t) {
        paths[t] = kPastEveryLimit;
        const int count = ReferenceCount(t, walk);
        stack.push_back({t, count < 0 ? 0 : count, 0, count < 0 ? kPastEveryLimit : own(t)});
    };
    if (!root) return 0;
    if (auto it = paths.find(root); it != paths.end()) return it->second;
    enter(root);
    while (!stack.empty()) {
        Visit& v = stack.back();
        if (v.next < v.count) {
            ReferenceTarget* child = v.t->GetReference(v.next++);
            if (!child) continue;
            if (auto it = paths.find(child); it != paths.end()) {
                v.sum += it->second;
                continue;
            }
            enter(child);
            continue;
        }
        const double total = v.sum < kPastEveryLimit ? v.sum : kPastEveryLimit;
        paths[v.t] = total;
        stack.pop_back();
        if (!stack.empty()) stack.back().sum += total;
    }
    return paths[root];
}

double MostPerSample(Scene& scene, Walk& walk) {
    double most = 0;
    for (int i = 0; i < scene.NumNodes(); ++i) {
        const double n = PathsFrom(scene.Node(i).GetMtl(), walk);
        if (n > most) most = n;
    }
    return most;
}

}  // namespace

double ShadeEvaluationsPerSample(Scene& scene) {
    Walk walk;
    return MostPerSample(scene, walk);
}

std::string ShadingWorkRefusal(Scene& scene) {
    Walk walk;
    const double n = MostPerSample(scene, walk);
    if (!walk.badCount.empty()) return walk.badCount;
    if (n <= RENDER_MAX_SHADE_EVALUATIONS) return {};
    char line[160];
    std::snprintf(line, sizeof line,
                  "one shading sample can cause %.4g map and material evaluations; the limit is "
                  "%.0f",
                  n, RENDER_MAX_SHADE_EVALUATIONS);
    return line;
}

}  // namespace render

// The bound on shading work: how many map and material evaluations one shading sample can
// cause through a scene's graph, counted along paths (a map reached twice counts twice),
// so a small file of maps each holding the next twice is refused instead of rendering for
// ever. The scene loader and the renderer both ask before any work. A reference count an
// object answers outside 0 to RENDER_MAX_REFERENCES_PER_OBJECT is refused the same way.
// Threads: the calling thread, while nothing edits the scene.
#pragma once
#include <sdk/export.h>
#include <string>

class ReferenceTarget;

namespace render {

class Scene;

inline constexpr double RENDER_MAX_SHADE_EVALUATIONS = 4096;  // per sample, on any node
inline constexpr int RENDER_MAX_REFERENCES_PER_OBJECT = 1 << 20;

// The most evaluations a sample on any one node of the scene can cause (the node's
// material, its sub-materials and maps, each once per path that reaches it); past every
// limit for a cycle or a reference count out of range.
HOST_APP_API double ShadeEvaluationsPerSample(Scene& scene);
// Empty within the limit, otherwise the one-line refusal naming the count and the limit.
HOST_APP_API std::string ShadingWorkRefusal(Scene& scene);

}  // namespace render

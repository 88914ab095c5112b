// The host's renderer: ray traces a Scene into an Image.
//
// It first calls Update at the render time on every material and texmap reachable from the
// nodes' materials (on the calling thread), then shades square tiles on a pool of threads,
// each tile with shade contexts of its own. Every pixel is sampled on a fixed grid, so the
// picture is bit-identical whatever the thread count.
//
// Camera rays have ray level 0; reflection and refraction rays one more than the ray they
// leave, up to maxRayLevel. Light the surface does not stop (its output transparency) carries
// the ray on at the same level, refracted (one level up) when the sample set an index of
// refraction other than 1. Shadow rays shade each occluder in shadow mode and are attenuated
// by its transparency; nodes with castShadows off never block them.
#pragma once
#include <sdk/export.h>
#include "image.h"
#include "scene.h"

#include <functional>
#include <string>

namespace render {

// The most Render accepts of its settings; it refuses more with a reason naming the limit.
constexpr int RENDER_MAX_SIDE = 16384;  // pixels each way
constexpr int RENDER_MAX_THREADS = 1024;
constexpr int RENDER_MAX_RAY_LEVEL = 64;
constexpr int RENDER_MAX_SAMPLES_PER_SIDE = 16;
constexpr int RENDER_MAX_TILE_SIZE = 4096;  // pixels each way

struct HOST_APP_API RenderSettings {
    int width = 160;
    int height = 120;
    int threads = 0;  // 0: every core
    TimeValue time = 0;
    int maxRayLevel = 4;
    int samplesPerSide = 1;  // each pixel takes samplesPerSide^2 samples on a regular grid
    int tileSize = 16;
    // Rows bandTop to bandTop + bandRows - 1 alone (0 rows: every row from bandTop); the image
    // holds just those rows, each pixel as the whole picture has it.
    int bandTop = 0;
    int bandRows = 0;
    // For a picture file alone the image keeps only its 8-bit RGB (Image::rgb8): 3 bytes a
    // pixel against the 20 of the linear colour and G-buffer channels it keeps otherwise.
    bool rgb8Only = false;
    // Called as tiles finish, from whichever thread finished one (serialised).
    std::function<void(int tilesDone, int tilesTotal)> progress;
};

struct HOST_APP_API RenderStats {
    double seconds = 0.0;  // shading time, after the preparation
    // Before the shading: the materials' Update, the triangles in the internal frame, their
    // tree, the image's buffers.
    double prepareSeconds = 0.0;
    long long samples = 0;  // camera samples taken
    int threads = 0;        // threads the pool ran with
    double SamplesPerSecond() const {
        return seconds > 0.0 ? static_cast<double>(samples) / seconds : 0.0;
    }
};

// Renders; false with a one-line reason in *error for settings out of range or a node whose
// mesh is invalid. Nothing is rendered then.
HOST_APP_API bool Render(Scene& scene, const RenderSettings& settings, Image& image,
                         RenderStats* stats, std::string* error);

// The number of threads an automatic setting (0) gives.
HOST_APP_API int DefaultRenderThreads();

}  // namespace render

/*
 * Renders a scene, or a band of its rows, into an image, tile by tile on several threads. Render
 * first refuses bad input, then updates the materials and texmaps, then has Prepare fill one
 * PreparedScene that the tile tasks only read. Tiles cover separate pixels, so the image is
 * written without a lock, while the tile counters are atomic and the progress callback sits behind
 * a mutex. The order matters: tracing needs updated materials, a finished tree and an image
 * already sized.
 */
#include "tile_tracer.h"

#include <hostapp/render/shading_work.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <unordered_set>
#include <vector>

// ThreadSanitizer builds run the plain thread pool: the sanitizer cannot start with oneTBB
// loaded, and the shading code it is there to check is the same either way.
#if __has_include(<tbb/task_arena.h>) && !defined(__SANITIZE_THREAD__)
#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
// Where this stays undefined, the #if tests below read it as 0 and choose the std::thread path.
#define DROX_RENDER_WITH_TBB 1
#endif

namespace render {

namespace {

// Transposes the three axes and drops the translation, which normals must not pick up.
Matrix3 Transpose3(const Matrix3& m) {
    const Point3 &a = m.GetRow(0), &b = m.GetRow(1), &c = m.GetRow(2);
    return Matrix3({a.x, b.x, c.x}, {a.y, b.y, c.y}, {a.z, b.z, c.z}, {0.0f, 0.0f, 0.0f});
}

// Every material and texmap reachable through references from the nodes' materials, each
// once, parents first; walked with a list of its own, so no chain is too deep.
std::vector<MtlBase*> CollectMtlBases(Scene& scene) {
    std::vector<MtlBase*> out;
    std::unordered_set<ReferenceTarget*> seen;
    std::vector<ReferenceTarget*> todo;
    // Pushed in reverse, because the list is popped from its end: node 0's material is visited
    // first. Nodes without a material push a null, which the loop skips.
    for (int i = scene.NumNodes() - 1; i >= 0; --i) todo.push_back(scene.Node(i).GetMtl());
    while (!todo.empty()) {
        ReferenceTarget* t = todo.back();
        todo.pop_back();
        // The seen set makes shared maps appear once and also ends the walk when references form a
        // cycle.
        if (!t || !seen.insert(t).second) continue;
        SClass_ID sc = t->SuperClassID();
        // Other kinds of target are not collected, but their references are still followed, so a
        // texmap behind one is found.
        if (sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID)
            out.push_back(static_cast<MtlBase*>(t));
        // Asked again, so bounded again: a plug-in may answer otherwise than the first time.
        const int refs = std::clamp(t->NumRefs(), 0, RENDER_MAX_REFERENCES_PER_OBJECT);
        for (int i = refs - 1; i >= 0; --i) todo.push_back(t->GetReference(i));
    }
    return out;
}

bool Validate(const Scene& scene, const RenderSettings& s, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const auto upTo = [](int limit) { return " to " + std::to_string(limit); };
    if (s.width < 1 || s.height < 1 || s.width > RENDER_MAX_SIDE || s.height > RENDER_MAX_SIDE)
        return fail("image size must be 1" + upTo(RENDER_MAX_SIDE) + " pixels each way");
    if (s.threads < 0 || s.threads > RENDER_MAX_THREADS)
        return fail("thread count must be 0 (all cores)" + upTo(RENDER_MAX_THREADS));
    if (s.maxRayLevel < 0 || s.maxRayLevel > RENDER_MAX_RAY_LEVEL)
        return fail("ray depth limit must be 0" + upTo(RENDER_MAX_RAY_LEVEL));
    if (s.samplesPerSide < 1 || s.samplesPerSide > RENDER_MAX_SAMPLES_PER_SIDE)
        return fail("samples per side must be 1" + upTo(RENDER_MAX_SAMPLES_PER_SIDE));
    if (s.tileSize < 1 || s.tileSize > RENDER_MAX_TILE_SIZE)
        return fail("tile size must be 1" + upTo(RENDER_MAX_TILE_SIZE));
    // Written as a subtraction so that a huge bandRows cannot overflow a sum with bandTop. A
    // bandRows of 0 passes and means all rows down to the bottom, as BandEnd reads it.
    if (s.bandTop < 0 || s.bandTop >= s.height || s.bandRows < 0 ||
        s.bandRows > s.height - s.bandTop)
        return fail("the band of rows must lie within the picture");
    // Negating the whole range test also refuses a NaN angle.
    if (!(scene.camera.fovDegrees > 0.0f && scene.camera.fovDegrees < 180.0f))
        return fail("camera field of view must lie between 0 and 180 degrees");
    for (int i = 0; i < scene.NumNodes(); ++i) {
        const RenderNode& n = scene.Node(i);
        if (!n.GetMesh() || !n.GetMesh()->IsValid())
            return fail("node \"" + n.Name().ToUTF8() + "\" has an invalid mesh");
    }
    return true;
}

// Triangles [begin, end) of the scene in the internal frame. Each is computed alone, so
// its bits do not depend on who asks for it or how often.
void InternalTriangles(const PreparedScene& ps, size_t begin, size_t end, Triangle* out) {
    // Only the first owner is searched for; after that the node index just moves forward. With
    // firstTriangle = {0, 12, 12, 20}, triangle 12 belongs to node 2, because the empty node 1 is
    // passed over both by the search and by the loop below.
    const TriangleOwner first = ps.OwnerOf(static_cast<int>(begin));
    size_t i = static_cast<size_t>(first.node);
    for (size_t t = begin; t < end; ++t) {
        while (t >= ps.firstTriangle[i + 1]) ++i;
        const PreparedNode& pn = ps.nodes[i];
        const Mesh& m = *pn.mesh;
        const auto& fc = m.faces[t - ps.firstTriangle[i]];
        const Point3 p0 = pn.objToCam.PointTransform(m.verts[fc[0]]);
        const Point3 p1 = pn.objToCam.PointTransform(m.verts[fc[1]]);
        const Point3 p2 = pn.objToCam.PointTransform(m.verts[fc[2]]);
        *out++ = {static_cast<int>(i), static_cast<int>(t - ps.firstTriangle[i]), p0, p1, p2};
    }
}

static_assert(RENDER_MAX_TRIANGLES <= static_cast<long long>(Bvh::kMaxTriangles),
              "a scene the loader takes must fit the tree");

void Prepare(Scene& scene, const RenderSettings& s, int threads, PreparedScene& ps) {
    // ps keeps this pointer, along with raw pointers to nodes, materials and meshes, so the
    // settings and the scene must stay alive and unchanged until the last tile is done.
    ps.settings = &s;
    ps.camToWorld = scene.camera.CamToWorld();
    ps.worldToCam = Inverse(ps.camToWorld);
    // Degrees times pi / 360 is half the angle in radians: 90 degrees gives tan(45 degrees) = 1,
    // and at width 1000 a pixel angle of 0.002.
    ps.tanHalfFov = std::tan(scene.camera.fovDegrees * (std::numbers::pi_v<float> / 360.0f));
    ps.pixelAngle = 2.0f * ps.tanHalfFov / static_cast<float>(s.width);
    ps.background = scene.background;
    ps.ambient = scene.ambient;
    ps.nodes.reserve(static_cast<size_t>(scene.NumNodes()));
    ps.castsShadows.reserve(static_cast<size_t>(scene.NumNodes()));
    std::vector<size_t>& firstTriangle = ps.firstTriangle;
    // One entry more than there are nodes, so that node i's end can be read at i + 1 for the last
    // node too, and back() is the total.
    firstTriangle.assign(static_cast<size_t>(scene.NumNodes()) + 1, 0);
    for (int i = 0; i < scene.NumNodes(); ++i) {
        RenderNode& n = scene.Node(i);
        PreparedNode pn;
        pn.node = &n;
        pn.mtl = n.GetMtl();
        pn.mesh = n.GetMesh().get();
        pn.index = i;
        pn.objToWorld = n.GetObjectTM(s.time);
        pn.worldToObj = Inverse(pn.objToWorld);
        // Left factor first: object to world, then world to camera.
        pn.objToCam = pn.objToWorld * ps.worldToCam;
        pn.camToObj = Inverse(pn.objToCam);
        // The inverse transpose keeps normals perpendicular to their surface when the scale
        // differs between axes. Lengths are not kept, so users normalize afterwards.
        pn.normalToCam = Transpose3(pn.camToObj);
        // The length a unit step along the camera's x axis has in the object frame: an object
        // scaled evenly by 2 gives 0.5.
        pn.objScale = pn.camToObj.VectorTransform(Point3(1.0f, 0.0f, 0.0f)).Length();
        pn.box = pn.mesh->Bounds();
        ps.nodes.push_back(pn);
        ps.castsShadows.push_back(n.castShadows ? 1 : 0);
        firstTriangle[i + 1] = firstTriangle[i] + pn.mesh->faces.size();
    }
    // Must follow the loop: the callback reads the finished nodes and firstTriangle. It writes
    // only to the scratch space it is given, so ranges can be computed independently.
    ps.bvh.Build(
        firstTriangle.back(),
        [&](size_t begin, size_t end, Triangle* scratch) {
            InternalTriangles(ps, begin, end, scratch);
            return scratch;
        },
        threads);
    for (const PointLight& l : scene.lights)
        ps.lights.push_back(
            {ps.worldToCam.PointTransform(l.position), l.color * l.multiplier, l.castShadows});
}

int BandEnd(const RenderSettings& s) { return s.bandRows > 0 ? s.bandTop + s.bandRows : s.height; }

void RenderTile(const PreparedScene& ps, int tile, int tilesX, Image& image) {
    const RenderSettings& s = *ps.settings;
    // One tracer per tile, so whatever it changes while tracing is not shared between threads.
    TileTracer tracer(ps);
    // Tiles are numbered row by row from the band's top: with 3 tiles across and size 32, tile 5
    // starts at x = 64 and 32 rows below bandTop. Tiles at the right and bottom edges are cut
    // short by the min below.
    const int x0 = (tile % tilesX) * s.tileSize, y0 = s.bandTop + (tile / tilesX) * s.tileSize;
    const int x1 = std::min(x0 + s.tileSize, s.width), y1 = std::min(y0 + s.tileSize, BandEnd(s));
    const int n = s.samplesPerSide;
    const float step = 1.0f / static_cast<float>(n);
    const float weight = 1.0f / static_cast<float>(n * n);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Color sum;
            int gbuf = 0, node = -1;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    int g = 0, nd = -1;
                    // Samples sit at the centres of an n by n grid: for n = 2 at 0.25 and 0.75 of
                    // the pixel, each weighing 0.25.
                    float sx = static_cast<float>(x) + (static_cast<float>(i) + 0.5f) * step;
                    float sy = static_cast<float>(y) + (static_cast<float>(j) + 0.5f) * step;
                    sum += tracer.CameraSample({x, y}, sx, sy, g, nd);
                    // The centre-most sample names the pixel's surface.
                    if (i == n / 2 && j == n / 2) {
                        gbuf = g;
                        node = nd;
                    }
                }
            }
            // Image rows count from the band's top, while y counts from the picture's top. The
            // cast comes first so that the product is computed in size_t.
            size_t at = static_cast<size_t>(y - s.bandTop) * s.width + x;
            if (s.rgb8Only) {
                // In this mode Render sized only the 8-bit buffer, so the float and id buffers
                // must not be touched.
                StoreRGB8(sum * weight, &image.rgb8[3 * at]);
                continue;
            }
            image.pixels[at] = sum * weight;
            image.gbufIds[at] = gbuf;
            image.nodeIds[at] = node;
        }
    }
}

}  // namespace

int DefaultRenderThreads() {
#if DROX_RENDER_WITH_TBB
    return tbb::info::default_concurrency();
#else
    // The standard allows 0 here when the number is unknown; at least one thread is then used.
    unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<int>(n) : 1;
#endif
}

bool Render(Scene& scene, const RenderSettings& settings, Image& image, RenderStats* stats,
            std::string* error) {
    const auto entered = std::chrono::steady_clock::now();
    if (!Validate(scene, settings, error)) return false;
    // Judged before any material's Update is called, so a refused scene returns with its materials
    // not updated.
    if (std::string why = ShadingWorkRefusal(scene); !why.empty()) {
        if (error) *error = why;
        return false;
    }

    for (MtlBase* m : CollectMtlBases(scene)) {
        // A fresh interval for each one, so that one material's validity does not narrow the next
        // one's.
        Interval valid = FOREVER;
        m->Update(settings.time, valid);
    }

    const int threads = settings.threads > 0 ? settings.threads : DefaultRenderThreads();
    PreparedScene ps;
#if DROX_RENDER_WITH_TBB
    // The arena caps the concurrency of the TBB work started inside it, for preparation and tiles
    // alike.
    tbb::task_arena arena(threads);
    arena.execute([&] { Prepare(scene, settings, threads, ps); });
#else
    Prepare(scene, settings, threads, ps);
#endif
    const int rows = BandEnd(settings) - settings.bandTop;
    if (settings.rgb8Only)
        image.ResizeRGB8(settings.width, rows);
    else
        image.Resize(settings.width, rows);

    // Rounded up so that a partial tile is still rendered: width 100 with size 32 gives 4 tiles,
    // the last 4 pixels wide.
    const int tilesX = (settings.width + settings.tileSize - 1) / settings.tileSize;
    const int tilesY = (rows + settings.tileSize - 1) / settings.tileSize;
    const int tiles = tilesX * tilesY;
    std::atomic<int> done{0};
    std::mutex progressLock;
    auto finished = [&] {
        // The count is taken before the lock: each number from 1 to tiles is reported once and
        // calls never overlap, but a later number may arrive first.
        int d = ++done;
        if (settings.progress) {
            std::lock_guard<std::mutex> lock(progressLock);
            settings.progress(d, tiles);
        }
    };

    auto start = std::chrono::steady_clock::now();
#if DROX_RENDER_WITH_TBB
    arena.execute([&] {
        // A grain of 1 with the simple partitioner splits down to single tiles, so costly tiles do
        // not hold cheap ones in the same chunk.
        tbb::parallel_for(
            tbb::blocked_range<int>(0, tiles, 1),
            [&](const tbb::blocked_range<int>& r) {
                for (int t = r.begin(); t != r.end(); ++t) {
                    RenderTile(ps, t, tilesX, image);
                    finished();
                }
            },
            tbb::simple_partitioner());
    });
#else
    std::atomic<int> next{0};
    auto worker = [&] {
        // Each fetch-and-add claims a different tile, so none is rendered twice; a worker stops at
        // its first number past the end.
        for (int t = next++; t < tiles; t = next++) {
            RenderTile(ps, t, tilesX, image);
            finished();
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too; with one thread no other is started.
    // The joins must come before the return, since the workers use this function's locals by
    // reference.
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (auto& th : pool) th.join();
#endif
    auto end = std::chrono::steady_clock::now();

    if (stats) {
        // The tile phase alone; prepareSeconds runs from entry to here and so includes the checks,
        // the material updates and the tree.
        stats->seconds = std::chrono::duration<double>(end - start).count();
        stats->prepareSeconds = std::chrono::duration<double>(start - entered).count();
        stats->samples = static_cast<long long>(settings.width) * rows * settings.samplesPerSide *
                         settings.samplesPerSide;
        stats->threads = threads;
    }
    return true;
}

}  // namespace render

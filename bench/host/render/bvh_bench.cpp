// The renderer's BVH beside Intel Embree 3, both asked the same question. Four scenes: the
// demo's geometry, the same with balls of 192 segments, the demo with 200 small balls more,
// and the demo with 400 balls of 64 segments more. Per scene the demo camera's primary rays
// (960 x 720, one a pixel), shadow rays from their hits to the demo's light, and mirror rays
// from their hits; a ray that leaves a surface starts past it by the renderer's offset and
// skips no triangle (Embree has no such argument, so ours is given none either).
//
// Each ray set is traced on one thread by ours, by Embree at its default kernels and by
// Embree limited to AVX2 (`isa=avx2`), in turn, several rounds in one process; printed are
// the medians in Mrays/s and Embree's rates over ours. Builds make a fresh tree every round
// (ours a new Bvh, Embree a new scene over buffers it shares), on 1 and on 4 threads; the
// time is the build alone, neither side's freeing. Edge leaks count primary rays that hit a
// ball from inside: a ball is closed and the camera outside, so such a ray passed through
// its surface, between two triangles that share an edge. The trees' shape: how many of
// the nodes' eight slots are in use, and triangles per leaf.
//
//   bench_bvh [ROUNDS [GOALS_FILE]]   (default 7 rounds)
// Pin it with taskset to four processors: tracing takes one, the 4-thread builds four.
// GOALS_FILE receives the goal table's rows for these figures (bench/run_table.sh).
#include <hostapp/render/bvh.h>
#include <hostapp/render/camera.h>
#include <hostapp/render/mesh.h>
#include <hostapp/render/node.h>

#if defined(DROX_HAVE_EMBREE)
#include <embree3/rtcore.h>
#endif

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using render::Bvh;
using render::Hit;
using render::Triangle;

constexpr int kWidth = 960, kHeight = 720;
constexpr int kBuildThreads[] = {1, 4};

struct Geometry {
    std::vector<Triangle> tris;  // camera frame
    std::vector<std::uint8_t> onBall;
    // As Embree shares them: three floats a vertex and one more, which its loads may read.
    std::vector<float> vertexBuffer;
    std::vector<unsigned> indexBuffer;  // three a triangle
    size_t vertexCount = 0;
};

struct Placed {
    render::MeshRecipe recipe;
    render::NodeTransform at;
};

// The demo scene's meshes (plughost's demo) with balls of `segments`, plus `extra` small
// balls of `extraSegments` on the ground; in the camera's frame as the renderer holds them.
Geometry MakeGeometry(int segments, int extra, int extraSegments, const Matrix3& worldToCam) {
    using R = render::MeshRecipe;
    auto ball = [&](Point3 p, float r, int s) {
        return Placed{{R::Sphere, r, 0.0f, s}, {p, {}, {1, 1, 1}}};
    };
    std::vector<Placed> placed = {
        {{R::Plane, 400.0f, 400.0f, 4}, {}},
        ball(Point3(-38.0f, -10.0f, 20.0f), 20.0f, segments),
        ball(Point3(4.0f, 5.0f, 16.0f), 16.0f, segments),
        ball(Point3(40.0f, -30.0f, 14.0f), 14.0f, segments),
        {{R::Plane, 150.0f, 80.0f, 4},
         {{10.0f, 70.0f, 40.0f}, {1.5707964f, 0.0f, 0.35f}, {1, 1, 1}}},
        ball(Point3(30.0f, 30.0f, 12.0f), 12.0f, segments),
    };
    for (int i = 0; i < extra; ++i) {
        const float x = -95.0f + 10.0f * static_cast<float>(i % 20);
        const float y = -60.0f + 12.0f * static_cast<float>(i / 20);
        placed.push_back(ball(Point3(x, y, 3.0f), 3.0f, extraSegments));
    }
    Geometry g;
    std::vector<Point3> verts;
    for (const Placed& p : placed) {
        const render::Mesh mesh = p.recipe.Build();
        render::RenderNode node(_M("mesh"), std::make_shared<render::Mesh>(mesh), p.recipe);
        node.SetTransform(p.at);
        const Matrix3 toCam = node.GetObjectTM(0) * worldToCam;
        const unsigned base = static_cast<unsigned>(verts.size());
        for (const Point3& v : mesh.verts) verts.push_back(toCam.PointTransform(v));
        for (const auto& f : mesh.faces) {
            g.tris.push_back({0, static_cast<int>(g.tris.size()), verts[base + f[0]],
                              verts[base + f[1]], verts[base + f[2]]});
            g.onBall.push_back(p.recipe.kind == R::Sphere ? 1 : 0);
            for (int k = 0; k < 3; ++k) g.indexBuffer.push_back(base + static_cast<unsigned>(f[k]));
        }
    }
    g.vertexCount = verts.size();
    for (const Point3& v : verts)
        for (int k = 0; k < 3; ++k) g.vertexBuffer.push_back(v[k]);
    g.vertexBuffer.push_back(0.0f);
    return g;
}

struct Ray {
    Point3 o, d;
    float tMin, tMax;
};

// As the renderer leaves a surface.
float StartOffset(const Point3& p) {
    return 1e-4f *
           std::fmax(1.0f, std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))));
}

struct RaySets {
    std::vector<Ray> primary, shadow, mirror;
};

RaySets MakeRays(const Geometry& g, const Bvh& bvh, float tanHalfFov, const Point3& light) {
    RaySets s;
    const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float sx = static_cast<float>(x) + 0.5f, sy = static_cast<float>(y) + 0.5f;
            const float px = (2.0f * sx / w - 1.0f) * tanHalfFov;
            const float py = (1.0f - 2.0f * sy / h) * tanHalfFov * (h / w);
            s.primary.push_back(
                {Point3(0, 0, 0), Normalize(Point3(px, py, -1.0f)), 0.0f, INFINITY});
        }
    }
    for (const Ray& r : s.primary) {
        Hit hit;
        if (!bvh.Intersect(r.o, r.d, r.tMin, r.tMax, -1, hit)) continue;
        const Point3 p = r.o + r.d * hit.t;
        const Point3 toLight = light - p;
        const float dist = toLight.Length();
        s.shadow.push_back({p, toLight * (1.0f / dist), StartOffset(p), dist - StartOffset(light)});
        const Triangle& t = g.tris[hit.triangle];
        const Point3 n = Normalize(CrossProd(t.p1 - t.p0, t.p2 - t.p0));
        const Point3 m = r.d - n * (2.0f * DotProd(r.d, n));
        s.mirror.push_back({p, m, StartOffset(p), INFINITY});
    }
    return s;
}

// Whether a primary ray's hit on `triangle` is a ball's inside (its faces wind
// counter-clockwise seen from outside).
bool Leaked(const Geometry& g, const Ray& r, int triangle) {
    if (triangle < 0 || !g.onBall[triangle]) return false;
    const Triangle& t = g.tris[triangle];
    const Point3 e1 = t.p1 - t.p0, e2 = t.p2 - t.p0;
    const double nx = double{e1.y} * e2.z - double{e1.z} * e2.y;
    const double ny = double{e1.z} * e2.x - double{e1.x} * e2.z;
    const double nz = double{e1.x} * e2.y - double{e1.y} * e2.x;
    return nx * r.d.x + ny * r.d.y + nz * r.d.z > 0.0;
}

double Seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// Figures joined by " / ", one a scene.
std::string Joined(const std::vector<double>& v, const char* format) {
    std::string out;
    for (double x : v) {
        char text[32];
        std::snprintf(text, sizeof text, format, x);
        out += (out.empty() ? "" : " / ") + std::string(text);
    }
    return out;
}

#if defined(DROX_HAVE_EMBREE)
class Embree {
public:
    explicit Embree(const char* config) : device_(rtcNewDevice(config)) {
        if (!device_) {
            std::fprintf(stderr, "bench_bvh: Embree refused a device of \"%s\"\n", config);
            std::exit(1);
        }
    }
    ~Embree() {
        Release();
        rtcReleaseDevice(device_);
    }
    Embree(const Embree&) = delete;
    Embree& operator=(const Embree&) = delete;

    // Seconds the build took; the previous scene is released first, outside the time.
    double Build(const Geometry& g) {
        Release();
        return Seconds([&] {
            scene_ = rtcNewScene(device_);
            RTCGeometry geom = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
            rtcSetSharedGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                       g.vertexBuffer.data(), 0, 3 * sizeof(float), g.vertexCount);
            rtcSetSharedGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                       g.indexBuffer.data(), 0, 3 * sizeof(unsigned),
                                       g.indexBuffer.size() / 3);
            rtcCommitGeometry(geom);
            rtcAttachGeometry(scene_, geom);
            rtcReleaseGeometry(geom);
            rtcCommitScene(scene_);
        });
    }
    // The triangle hit, or -1.
    int Intersect(const Ray& r) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh{};
        rh.ray = {r.o.x, r.o.y, r.o.z, r.tMin, r.d.x, r.d.y, r.d.z, 0.0f, r.tMax, ~0u, 0, 0};
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene_, &context, &rh);
        return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID ? static_cast<int>(rh.hit.primID) : -1;
    }
    bool Occluded(const Ray& r) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRay ray{r.o.x, r.o.y, r.o.z, r.tMin, r.d.x, r.d.y, r.d.z, 0.0f, r.tMax, ~0u, 0, 0};
        rtcOccluded1(scene_, &context, &ray);
        return ray.tfar < 0.0f;
    }

private:
    void Release() {
        if (scene_) rtcReleaseScene(scene_);
        scene_ = nullptr;
    }

    RTCDevice device_;
    RTCScene scene_ = nullptr;
};

// Embree's two instruction sets: [0] its default, [1] AVX2.
constexpr int kIsas = 2;
const char* const kIsaName[kIsas] = {"default", "AVX2"};
#endif

struct SceneSpec {
    const char* name;
    int segments, extra, extraSegments;
};

// What each scene gives the goal rows.
struct SceneFigures {
    double primary[2] = {}, shadow[2] = {};         // Embree's rate over ours, per instruction set
    double build[2] = {};                           // ours over Embree's default, per thread count
    long leaksOurs = 0, leaksEmbree = 0, rays = 0;  // primary rays
    Bvh::Shape shape;
    size_t triangles = 0;

    // Percent of the nodes' slots in use, and triangles per leaf.
    double Fill() const {
        return 100.0 * static_cast<double>(shape.children) /
               (static_cast<double>(shape.nodes) * Bvh::kWidth);
    }
    double PerLeaf() const {
        return static_cast<double>(triangles) / static_cast<double>(shape.leaves);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const char* goalsFile = argc > 2 ? argv[2] : nullptr;
    render::Camera camera;
    camera.position = Point3(0.0f, -150.0f, 62.0f);
    camera.target = Point3(0.0f, 0.0f, 14.0f);
    camera.fovDegrees = 55.0f;
    const Matrix3 worldToCam = Inverse(camera.CamToWorld());
    const float tanHalfFov = std::tan(camera.fovDegrees * (std::numbers::pi_v<float> / 360.0f));
    const Point3 light = worldToCam.PointTransform(Point3(-90.0f, -110.0f, 150.0f));
    const std::uint8_t blocks[1] = {1};
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int processors =
        sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;

    const SceneSpec specs[] = {{"demo geometry", 48, 0, 48},
                               {"spheres at 192 segments", 192, 0, 48},
                               {"demo + 200 small balls", 48, 200, 48},
                               {"demo + 400 balls of 64 segments", 48, 400, 64}};
    const render::BvhKernel chosen = Bvh::ChosenKernel();
    const char* oursKernel = chosen == render::BvhKernel::Avx512 ? "AVX-512"
                             : chosen == render::BvhKernel::Avx2 ? "AVX2"
                                                                 : "SSE2";
    // Where a wider kernel than AVX2 runs, ours at AVX2 too: Embree's `isa=avx2` beside it.
    const bool alsoAvx2 =
        chosen == render::BvhKernel::Avx512 && Bvh::KernelAvailable(render::BvhKernel::Avx2);
    std::string avx2Rows;
    std::printf(
        "%d rounds, medians; tracing on one thread; ours runs its %s kernel; %d "
        "processor%s allowed\n\n",
        rounds, oursKernel, processors, processors == 1 ? "" : "s");
#if defined(DROX_HAVE_EMBREE)
    std::printf(
        "| Scene | Triangles | Rays | Count | Hits, ours / Embree | Ours, Mrays/s | "
        "Embree default / AVX2, Mrays/s | Embree / ours, default / AVX2 |\n"
        "|---|---|---|---|---|---|---|---|\n");
#else
    std::printf(
        "Embree 3 not found at configure time (Debian: libembree-dev): ours alone\n\n"
        "| Scene | Triangles | Rays | Count | Hits | Ours, Mrays/s |\n"
        "|---|---|---|---|---|---|\n");
#endif
    std::vector<SceneFigures> figures;
    std::string buildRows;
    for (const SceneSpec& spec : specs) {
        const Geometry g = MakeGeometry(spec.segments, spec.extra, spec.extraSegments, worldToCam);
        SceneFigures fig;
        for (int ti = 0; ti < 2; ++ti) {
            const int threads = kBuildThreads[ti];
            std::vector<double> ours;
#if defined(DROX_HAVE_EMBREE)
            // Embree limits every oneTBB pool of the process to a device's thread count
            // while the device lives, ours among them: each count has devices of its own.
            const std::string count = "threads=" + std::to_string(threads);
            Embree builders[kIsas] = {Embree(count.c_str()), Embree(("isa=avx2," + count).c_str())};
            std::vector<double> theirs[kIsas];
#endif
            for (int r = 0; r < rounds; ++r) {
                {
                    auto fresh = std::make_unique<Bvh>();
                    ours.push_back(Seconds([&] { fresh->Build(g.tris, threads); }));
                }
#if defined(DROX_HAVE_EMBREE)
                for (int i = 0; i < kIsas; ++i) theirs[i].push_back(builders[i].Build(g));
#endif
            }
            char row[256];
#if defined(DROX_HAVE_EMBREE)
            fig.build[ti] = Median(ours) / Median(theirs[0]);
            std::snprintf(row, sizeof row, "| %s | %d | %.1f | %.1f / %.1f | %.2f / %.2f |\n",
                          spec.name, threads, Median(ours) * 1e3, Median(theirs[0]) * 1e3,
                          Median(theirs[1]) * 1e3, fig.build[ti], Median(ours) / Median(theirs[1]));
#else
            std::snprintf(row, sizeof row, "| %s | %d | %.1f |\n", spec.name, threads,
                          Median(ours) * 1e3);
#endif
            buildRows += row;
        }
#if defined(DROX_HAVE_EMBREE)
        // Tracing takes the calling thread alone, whatever the devices' count.
        Embree tracers[kIsas] = {Embree("threads=1"), Embree("isa=avx2,threads=1")};
        for (Embree& e : tracers) e.Build(g);
#endif
        Bvh bvh;
        bvh.Build(g.tris, 1);
        fig.shape = bvh.GetShape();
        fig.triangles = g.tris.size();
        const RaySets sets = MakeRays(g, bvh, tanHalfFov, light);
        struct Kind {
            const char* name;
            const std::vector<Ray>* rays;
            bool shadow;
        };
        const Kind kinds[] = {{"primary", &sets.primary, false},
                              {"shadow (any hit)", &sets.shadow, true},
                              {"mirror", &sets.mirror, false}};
        for (const Kind& kind : kinds) {
            const std::vector<Ray>& rays = *kind.rays;
            std::vector<double> ours, oursAvx2;
            long oursHits = 0;
            const auto traceOurs = [&] {
                oursHits = 0;
                for (const Ray& ray : rays) {
                    Hit h;
                    oursHits += kind.shadow
                                    ? bvh.Occluded(ray.o, ray.d, ray.tMin, ray.tMax, -1, blocks)
                                    : bvh.Intersect(ray.o, ray.d, ray.tMin, ray.tMax, -1, h);
                }
            };
            const auto traceOursAvx2 = [&] {
                for (const Ray& ray : rays) {
                    Hit h;
                    if (kind.shadow)
                        bvh.OccludedWith(render::BvhKernel::Avx2, ray.o, ray.d, ray.tMin, ray.tMax,
                                         -1, blocks);
                    else
                        bvh.IntersectWith(render::BvhKernel::Avx2, ray.o, ray.d, ray.tMin, ray.tMax,
                                          -1, h);
                }
            };
#if defined(DROX_HAVE_EMBREE)
            std::vector<double> theirs[kIsas];
            long theirHits[kIsas] = {};
            for (int r = 0; r < rounds; ++r) {
                ours.push_back(Seconds(traceOurs));
                if (alsoAvx2) oursAvx2.push_back(Seconds(traceOursAvx2));
                for (int i = 0; i < kIsas; ++i) {
                    const Embree& e = tracers[i];
                    theirs[i].push_back(Seconds([&] {
                        theirHits[i] = 0;
                        for (const Ray& ray : rays)
                            theirHits[i] += kind.shadow ? e.Occluded(ray) : e.Intersect(ray) >= 0;
                    }));
                }
            }
            const double n = static_cast<double>(rays.size());
            const double oursRate = n / Median(ours) * 1e-6;
            double theirRate[kIsas];
            for (int i = 0; i < kIsas; ++i) theirRate[i] = n / Median(theirs[i]) * 1e-6;
            for (int i = 0; i < kIsas; ++i) {
                if (kind.rays == &sets.primary) fig.primary[i] = theirRate[i] / oursRate;
                if (kind.shadow) fig.shadow[i] = theirRate[i] / oursRate;
            }
            if (alsoAvx2) {
                // The AVX2 goal rows: the same instruction set on both sides.
                const double avx2Rate = n / Median(oursAvx2) * 1e-6;
                if (kind.rays == &sets.primary) fig.primary[1] = theirRate[1] / avx2Rate;
                if (kind.shadow) fig.shadow[1] = theirRate[1] / avx2Rate;
                char row[256];
                std::snprintf(row, sizeof row, "| %s | %s | %.2f | %.2f | %.2f |\n", spec.name,
                              kind.name, avx2Rate, theirRate[1], theirRate[1] / avx2Rate);
                avx2Rows += row;
            }
            std::printf("| %s | %zu | %s | %zu | %ld / %ld | %.2f | %.2f / %.2f | %.2f / %.2f |\n",
                        spec.name, g.tris.size(), kind.name, rays.size(), oursHits, theirHits[0],
                        oursRate, theirRate[0], theirRate[1], theirRate[0] / oursRate,
                        theirRate[1] / oursRate);
#else
            for (int r = 0; r < rounds; ++r) ours.push_back(Seconds(traceOurs));
            std::printf("| %s | %zu | %s | %zu | %ld | %.2f |\n", spec.name, g.tris.size(),
                        kind.name, rays.size(), oursHits,
                        static_cast<double>(rays.size()) / Median(ours) * 1e-6);
#endif
            std::fflush(stdout);
        }
        fig.rays = static_cast<long>(sets.primary.size());
        for (const Ray& ray : sets.primary) {
            Hit h;
            fig.leaksOurs += Leaked(
                g, ray, bvh.Intersect(ray.o, ray.d, ray.tMin, ray.tMax, -1, h) ? h.triangle : -1);
#if defined(DROX_HAVE_EMBREE)
            fig.leaksEmbree += Leaked(g, ray, tracers[0].Intersect(ray));
#endif
        }
        figures.push_back(fig);
    }

#if defined(DROX_HAVE_EMBREE)
    std::printf(
        "\nBuilds of a fresh tree, ms (median):\n\n"
        "| Scene | Threads | Ours | Embree default / AVX2 | Ours / Embree, default / "
        "AVX2 |\n|---|---|---|---|---|\n%s",
        buildRows.c_str());
#else
    std::printf(
        "\nBuilds of a fresh tree, ms (median):\n\n| Scene | Threads | Ours |\n"
        "|---|---|---|\n%s",
        buildRows.c_str());
#endif
#if defined(DROX_HAVE_EMBREE)
    if (alsoAvx2)
        std::printf(
            "\nOurs at its AVX2 kernel beside Embree at `isa=avx2`, Mrays/s (median):\n\n"
            "| Scene | Rays | Ours, AVX2 | Embree, AVX2 | Embree / ours "
            "|\n|---|---|---|---|---|\n%s",
            avx2Rows.c_str());
#endif
    std::printf(
        "\nTree shape: children in use of the nodes' eight slots, triangles per leaf:\n\n"
        "| Scene | Nodes | Fill | Triangles per leaf |\n|---|---|---|---|\n");
    for (size_t i = 0; i < figures.size(); ++i)
        std::printf("| %s | %zu | %.1f %% | %.2f |\n", specs[i].name, figures[i].shape.nodes,
                    figures[i].Fill(), figures[i].PerLeaf());
    std::printf(
        "\nEdge leaks, primary rays that hit a ball from inside:\n\n"
        "| Scene | Rays | Ours | Embree |\n|---|---|---|---|\n");
    for (size_t i = 0; i < figures.size(); ++i)
        std::printf("| %s | %ld | %ld | %ld |\n", specs[i].name, figures[i].rays,
                    figures[i].leaksOurs, figures[i].leaksEmbree);

#if defined(DROX_HAVE_EMBREE)
    if (goalsFile) {
        FILE* out = std::fopen(goalsFile, "w");
        if (!out) {
            std::fprintf(stderr, "bench_bvh: cannot write %s\n", goalsFile);
            return 1;
        }
        const auto per = [&](double (*field)(const SceneFigures&)) {
            std::vector<double> v;
            for (const SceneFigures& f : figures) v.push_back(field(f));
            return Joined(v, "%.2f");
        };
        const std::string primaryAvx2 = per([](const SceneFigures& f) { return f.primary[1]; });
        const std::string shadowAvx2 = per([](const SceneFigures& f) { return f.shadow[1]; });
        const std::string primaryDefault = per([](const SceneFigures& f) { return f.primary[0]; });
        const std::string shadowDefault = per([](const SceneFigures& f) { return f.shadow[0]; });
        const std::string build1 = per([](const SceneFigures& f) { return f.build[0]; });
        const std::string build4 = per([](const SceneFigures& f) { return f.build[1]; });
        long leaksOurs = 0, leaksEmbree = 0, rays = 0;
        for (size_t i = 1; i < figures.size(); ++i) {  // the dense scenes
            leaksOurs += figures[i].leaksOurs;
            leaksEmbree += figures[i].leaksEmbree;
            rays += figures[i].rays;
        }
        std::fprintf(out,
                     "| Primary rays, Embree at `isa=avx2` over ours (%s kernel), the four "
                     "scenes (8.9k / 146k / 450k / 1.6M triangles) | %s | ≤ 1.0 |\n",
                     alsoAvx2 ? "AVX2" : oursKernel, primaryAvx2.c_str());
        std::fprintf(out,
                     "| Shadow rays, the same question, Embree at `isa=avx2` over ours | %s | "
                     "≤ 1.0 |\n",
                     shadowAvx2.c_str());
        std::fprintf(out,
                     "| Primary rays, Embree's default kernels over ours (%s kernel) | %s | ≤ 1.0 "
                     "(with an AVX-512 kernel of ours) |\n",
                     oursKernel, primaryDefault.c_str());
        std::fprintf(out,
                     "| Shadow rays, Embree's default kernels over ours | %s | ≤ 1.0 (likewise) "
                     "|\n",
                     shadowDefault.c_str());
        std::fprintf(out,
                     "| Build of a fresh tree, ours over Embree's default, 1 thread | %s | ≤ 1.2 "
                     "|\n| Build of a fresh tree, ours over Embree's default, 4 threads | %s | "
                     "≤ 1.2 |\n",
                     build1.c_str(), build4.c_str());
        std::string fill;
        for (const SceneFigures& f : figures) {
            char text[48];
            std::snprintf(text, sizeof text, "%.1f %% (%.2f)", f.Fill(), f.PerLeaf());
            fill += (fill.empty() ? "" : " / ") + std::string(text);
        }
        std::fprintf(out,
                     "| Node fill, the eight slots in use (triangles per leaf), the four scenes | "
                     "%s | as Embree's (82 %%) or better |\n",
                     fill.c_str());
        std::fprintf(out,
                     "| Edge leaks, primary rays through a shared edge, the three dense scenes "
                     "| ours %ld, Embree %ld, of %ld rays | 0 |\n",
                     leaksOurs, leaksEmbree, rays);
        std::fclose(out);
    }
#else
    if (goalsFile) {
        FILE* out = std::fopen(goalsFile, "w");
        if (out) {
            std::fprintf(out,
                         "| The BVH beside Embree | not measured: Embree 3 not found at "
                         "configure time (Debian: libembree-dev) | |\n");
            std::fclose(out);
        }
    }
#endif
    return 0;
}

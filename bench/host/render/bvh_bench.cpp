// The renderer's BVH beside Intel Embree 3 on the same rays: the demo's geometry, the same
// with balls of 192 segments, and the demo with 200 small balls more; per scene the demo
// camera's primary rays (960 x 720, one a pixel), shadow rays from their hits to the demo's
// light, and mirror rays from their hits. Each ray set is traced on one thread by ours and
// by Embree's rtcIntersect1 / rtcOccluded1 in turn, several rounds in one process; printed
// are the medians in Mrays/s, Embree's rate over ours, and the median build times (both
// builds use every processor the process may run on).
//
//   bench_bvh [ROUNDS]     (default 7; pin it with taskset for repeatable figures)
#include <hostapp/render/bvh.h>
#include <hostapp/render/camera.h>
#include <hostapp/render/mesh.h>
#include <hostapp/render/node.h>
#include <hostapp/render/renderer.h>

#if defined(DROX_HAVE_EMBREE)
#include <embree3/rtcore.h>
#endif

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

struct Geometry {
    std::vector<Point3> verts;  // camera frame
    std::vector<int> index;     // three a triangle
    std::vector<Triangle> tris;
};

struct Placed {
    render::MeshRecipe recipe;
    render::NodeTransform at;
};

// The demo scene's meshes (plughost's demo), balls of `segments`, plus `extra` small balls
// on the ground; in the camera's frame as the renderer holds them.
Geometry MakeGeometry(int segments, int extra, const Matrix3& worldToCam) {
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
        placed.push_back(ball(Point3(x, y, 3.0f), 3.0f, 48));
    }
    Geometry g;
    for (const Placed& p : placed) {
        const render::Mesh mesh = p.recipe.Build();
        render::RenderNode node(_M("mesh"), std::make_shared<render::Mesh>(mesh), p.recipe);
        node.SetTransform(p.at);
        const Matrix3 toCam = node.GetObjectTM(0) * worldToCam;
        const int base = static_cast<int>(g.verts.size());
        for (const Point3& v : mesh.verts) g.verts.push_back(toCam.PointTransform(v));
        for (const auto& f : mesh.faces) {
            const Point3 p0 = g.verts[base + f[0]];
            g.tris.push_back({p0, g.verts[base + f[1]] - p0, g.verts[base + f[2]] - p0, 0,
                              static_cast<int>(g.tris.size())});
            for (int k = 0; k < 3; ++k) g.index.push_back(base + f[k]);
        }
    }
    return g;
}

struct Ray {
    Point3 o, d;
    float tMin, tMax;
    int skip;  // ours only: Embree has no such thing, its tMin does the same work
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
                {Point3(0, 0, 0), Normalize(Point3(px, py, -1.0f)), 0.0f, INFINITY, -1});
        }
    }
    for (const Ray& r : s.primary) {
        Hit hit;
        if (!bvh.Intersect(r.o, r.d, r.tMin, r.tMax, r.skip, hit)) continue;
        const Point3 p = r.o + r.d * hit.t;
        const Point3 toLight = light - p;
        const float dist = toLight.Length();
        s.shadow.push_back(
            {p, toLight * (1.0f / dist), StartOffset(p), dist - StartOffset(light), hit.triangle});
        const Triangle& t = g.tris[hit.triangle];
        const Point3 n = Normalize(CrossProd(t.e1, t.e2));
        const Point3 m = r.d - n * (2.0f * DotProd(r.d, n));
        s.mirror.push_back({p, m, StartOffset(p), INFINITY, hit.triangle});
    }
    return s;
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

#if defined(DROX_HAVE_EMBREE)
struct Embree {
    RTCDevice device = rtcNewDevice(nullptr);
    RTCScene scene = nullptr;

    void Build(const Geometry& g) {
        if (scene) rtcReleaseScene(scene);
        scene = rtcNewScene(device);
        RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
            geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), g.verts.size()));
        for (size_t i = 0; i < g.verts.size(); ++i)
            for (int k = 0; k < 3; ++k) v[3 * i + k] = g.verts[i][k];
        auto* idx = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(unsigned), g.index.size() / 3));
        for (size_t i = 0; i < g.index.size(); ++i) idx[i] = static_cast<unsigned>(g.index[i]);
        rtcCommitGeometry(geom);
        rtcAttachGeometry(scene, geom);
        rtcReleaseGeometry(geom);
        rtcCommitScene(scene);
    }
    bool Intersect(const Ray& r) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh{};
        rh.ray = {r.o.x, r.o.y, r.o.z, r.tMin, r.d.x, r.d.y, r.d.z, 0.0f, r.tMax, ~0u, 0, 0};
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &rh);
        return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }
    bool Occluded(const Ray& r) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRay ray{r.o.x, r.o.y, r.o.z, r.tMin, r.d.x, r.d.y, r.d.z, 0.0f, r.tMax, ~0u, 0, 0};
        rtcOccluded1(scene, &context, &ray);
        return ray.tfar < 0.0f;
    }
    ~Embree() {
        if (scene) rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
};
#endif

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    render::Camera camera;
    camera.position = Point3(0.0f, -150.0f, 62.0f);
    camera.target = Point3(0.0f, 0.0f, 14.0f);
    camera.fovDegrees = 55.0f;
    const Matrix3 worldToCam = Inverse(camera.CamToWorld());
    const float tanHalfFov = std::tan(camera.fovDegrees * (std::numbers::pi_v<float> / 360.0f));
    const Point3 light = worldToCam.PointTransform(Point3(-90.0f, -110.0f, 150.0f));
    const std::uint8_t blocks[1] = {1};

    struct SceneSpec {
        const char* name;
        int segments, extra;
    };
    const SceneSpec specs[] = {{"demo geometry", 48, 0},
                               {"spheres at 192 segments", 192, 0},
                               {"demo + 200 small balls", 48, 200}};
#if defined(DROX_HAVE_EMBREE)
    std::printf("%d rounds, medians; one thread tracing, builds on every processor allowed\n\n",
                rounds);
    std::printf(
        "| Scene | Triangles | Rays | Count | Ours, Mrays/s | Embree, Mrays/s | Embree / ours | "
        "Build, ours / Embree |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    Embree embree;
#else
    std::printf("Embree 3 not found at configure time (Debian: libembree-dev): ours alone\n\n");
    std::printf(
        "| Scene | Triangles | Rays | Count | Ours, Mrays/s | Build, ours "
        "|\n|---|---|---|---|---|---|\n");
#endif
    for (const SceneSpec& spec : specs) {
        const Geometry g = MakeGeometry(spec.segments, spec.extra, worldToCam);
        Bvh bvh;
        std::vector<double> oursBuild, embreeBuild;
        for (int r = 0; r < rounds; ++r) {
            oursBuild.push_back(
                Seconds([&] { bvh.Build(g.tris, render::DefaultRenderThreads()); }));
#if defined(DROX_HAVE_EMBREE)
            embreeBuild.push_back(Seconds([&] { embree.Build(g); }));
#endif
        }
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
            std::vector<double> ours, theirs;
            long oursHits = 0, theirHits = 0;
            for (int r = 0; r < rounds; ++r) {
                oursHits = 0;
                ours.push_back(Seconds([&] {
                    for (const Ray& ray : rays) {
                        Hit h;
                        oursHits +=
                            kind.shadow
                                ? bvh.Occluded(ray.o, ray.d, ray.tMin, ray.tMax, ray.skip, blocks)
                                : bvh.Intersect(ray.o, ray.d, ray.tMin, ray.tMax, ray.skip, h);
                    }
                }));
#if defined(DROX_HAVE_EMBREE)
                theirHits = 0;
                theirs.push_back(Seconds([&] {
                    for (const Ray& ray : rays)
                        theirHits += kind.shadow ? embree.Occluded(ray) : embree.Intersect(ray);
                }));
#endif
            }
            const double n = static_cast<double>(rays.size());
            const double oursRate = n / Median(ours) * 1e-6;
#if defined(DROX_HAVE_EMBREE)
            const double theirRate = n / Median(theirs) * 1e-6;
            char build[64] = "";
            if (kind.rays == &sets.primary)
                std::snprintf(build, sizeof build, "%.1f / %.1f ms: %.2f x",
                              Median(oursBuild) * 1e3, Median(embreeBuild) * 1e3,
                              Median(oursBuild) / Median(embreeBuild));
            std::printf("| %s | %zu | %s | %zu (hits %ld / %ld) | %.2f | %.2f | %.2f x | %s |\n",
                        spec.name, g.tris.size(), kind.name, rays.size(), oursHits, theirHits,
                        oursRate, theirRate, theirRate / oursRate, build);
#else
            (void)theirHits;
            std::printf("| %s | %zu | %s | %zu (hits %ld) | %.2f | %.1f ms |\n", spec.name,
                        g.tris.size(), kind.name, rays.size(), oursHits, oursRate,
                        Median(oursBuild) * 1e3);
#endif
            std::fflush(stdout);
        }
    }
    return 0;
}

#include <hostapp/render/bvh.h>
#include <hostapp/render/mesh.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

using namespace render;

namespace {

void AddMesh(std::vector<Triangle>& tris, const Mesh& m, Point3 at, int node) {
    for (int f = 0; f < static_cast<int>(m.faces.size()); ++f) {
        const auto& fc = m.faces[f];
        tris.push_back({node, f, m.verts[fc[0]] + at, m.verts[fc[1]] + at, m.verts[fc[2]] + at});
    }
}

// Balls on a plane: shared edges and vertices give ties.
std::vector<Triangle> MixedMeshes() {
    std::vector<Triangle> tris;
    AddMesh(tris, MakePlane(200.0f, 200.0f, 6), Point3(0, 0, 0), 0);
    AddMesh(tris, MakeSphere(20.0f, 24), Point3(-30, 10, 20), 1);
    AddMesh(tris, MakeSphere(12.0f, 16), Point3(25, -5, 12), 2);
    return tris;
}

// How many of MixedScene's triangles, the first, are the balls and the plane.
size_t MeshTriangles() { return MixedMeshes().size(); }

// The balls on the plane among a soup of random triangles of every size, some of them
// slivers.
std::vector<Triangle> MixedScene() {
    std::vector<Triangle> tris = MixedMeshes();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-80.0f, 80.0f), size(-1.0f, 1.0f);
    for (int i = 0; i < 400; ++i) {
        const Point3 p0(pos(rng), pos(rng), pos(rng) * 0.5f + 40.0f);
        const float s = i % 10 == 0 ? 30.0f : 3.0f;
        Point3 e1(size(rng) * s, size(rng) * s, size(rng) * s);
        Point3 e2 = i % 7 == 0 ? e1 * 1.001f : Point3(size(rng) * s, size(rng) * s, size(rng) * s);
        tris.push_back({3 + i % 5, i, p0, p0 + e1, p0 + e2});
    }
    return tris;
}

struct Ray {
    Point3 o, d;
    float tMin, tMax;
    int skip;
};

std::vector<Ray> RandomRays(int count, int triangles) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-120.0f, 120.0f), dir(-1.0f, 1.0f), unit(0.0f, 1.0f);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        Ray r{Point3(pos(rng), pos(rng), pos(rng) * 0.5f + 40.0f),
              Point3(dir(rng), dir(rng), dir(rng)), 0.0f, INFINITY, -1};
        // Axis-parallel directions: infinite reciprocals, zero times infinity on faces.
        if (i % 9 == 0) r.d.x = 0.0f;
        if (i % 13 == 0) r.d.y = -0.0f;
        if (i % 27 == 0) r.d = Point3(0.0f, 0.0f, -1.0f);
        // Towards the origin, so many rays meet the balls and the plane.
        if (i % 2 == 0) r.d = Point3(0.0f, 0.0f, 10.0f) - r.o + r.d * 20.0f;
        if (i % 5 == 0) r.tMin = unit(rng) * 50.0f;
        if (i % 3 == 0) r.tMax = unit(rng) * 200.0f;
        if (i % 4 == 0) r.skip = static_cast<int>(rng() % static_cast<unsigned>(triangles));
        rays.push_back(r);
    }
    return rays;
}

// Rays from close by aimed at the first `count` triangles' corners and edges, where a hit
// lies on the faces of its box and ties with its neighbours'.
std::vector<Ray> RaysAtCorners(const std::vector<Triangle>& tris, size_t count) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> offset(-10.0f, 10.0f);
    std::vector<Ray> rays;
    for (size_t i = 0; i < count; ++i) {
        const Triangle& t = tris[i];
        for (const Point3& at : {t.p0, t.p1, t.p2, (t.p0 + t.p1) * 0.5f}) {
            const Point3 o = at + Point3(offset(rng), offset(rng), offset(rng));
            rays.push_back({o, at - o, 0.0f, INFINITY, -1});
        }
    }
    return rays;
}

// The watertight test on one triangle, with no box anywhere: the kernels' arithmetic,
// operation for operation, so a hit the tree finds has the same bits here.
bool HitsAlone(const Triangle& tri, const Ray& r, Hit& hit) {
    const Point3 ad(std::fabs(r.d.x), std::fabs(r.d.y), std::fabs(r.d.z));
    const int kz = ad.x >= ad.y && ad.x >= ad.z ? 0 : (ad.y >= ad.z ? 1 : 2);
    int kx = (kz + 1) % 3, ky = (kz + 2) % 3;
    if (r.d[kz] < 0.0f) std::swap(kx, ky);
    const float sx = r.d[kx] / r.d[kz], sy = r.d[ky] / r.d[kz], sz = 1.0f / r.d[kz];
    float x[3], y[3], z[3];
    const Point3* corners[3] = {&tri.p0, &tri.p1, &tri.p2};
    for (int i = 0; i < 3; ++i) {
        const Point3 p = *corners[i] - r.o;
        x[i] = p[kx] - sx * p[kz];
        y[i] = p[ky] - sy * p[kz];
        z[i] = sz * p[kz];
    }
    // Edge i faces corner i: from corner i + 1 to corner i + 2.
    float e[3];
    for (int i = 0; i < 3; ++i) {
        const int p = (i + 1) % 3, q = (i + 2) % 3;
        e[i] = x[q] * y[p] - y[q] * x[p];
    }
    if (e[0] == 0.0f || e[1] == 0.0f || e[2] == 0.0f) {
        for (int i = 0; i < 3; ++i) {
            const int p = (i + 1) % 3, q = (i + 2) % 3;
            e[i] = static_cast<float>(double{x[q]} * double{y[p]} - double{y[q]} * double{x[p]});
        }
    }
    const bool anyBelow = e[0] < 0.0f || e[1] < 0.0f || e[2] < 0.0f;
    const bool anyAbove = e[0] > 0.0f || e[1] > 0.0f || e[2] > 0.0f;
    if (anyBelow && anyAbove) return false;
    const float det = e[0] + e[1] + e[2];
    if (det == 0.0f || !std::isfinite(det)) return false;
    const float inv = 1.0f / det;
    const float t = (e[0] * z[0] + e[1] * z[1] + e[2] * z[2]) * inv;
    if (!(t > r.tMin && t < r.tMax)) return false;
    hit.t = t;
    hit.b1 = e[1] * inv;
    hit.b2 = e[2] * inv;
    return true;
}

// Every triangle on its own, no box tested: the answer a tree that drops nothing must give.
struct BruteForce {
    explicit BruteForce(const std::vector<Triangle>& tris) : tris_(tris) {}
    bool Intersect(const Ray& r, Hit& hit) const {
        bool found = false;
        for (size_t i = 0; i < tris_.size(); ++i) {
            Hit h;
            if (static_cast<int>(i) == r.skip || !HitsAlone(tris_[i], r, h)) continue;
            if (!found || h.t < hit.t) {
                hit = h;
                hit.triangle = static_cast<int>(i);
                hit.node = tris_[i].node;
                found = true;
            }
        }
        return found;
    }
    bool Occluded(const Ray& r, const std::uint8_t* blocks) const {
        for (size_t i = 0; i < tris_.size(); ++i) {
            Hit h;
            if (static_cast<int>(i) != r.skip && blocks[tris_[i].node] && HitsAlone(tris_[i], r, h))
                return true;
        }
        return false;
    }
    const std::vector<Triangle>& tris_;
};

void ExpectSameHit(bool foundA, const Hit& a, bool foundB, const Hit& b, size_t ray) {
    ASSERT_EQ(foundA, foundB) << "ray " << ray;
    if (!foundA) return;
    EXPECT_EQ(a.triangle, b.triangle) << "ray " << ray;
    EXPECT_EQ(a.node, b.node) << "ray " << ray;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.t), std::bit_cast<std::uint32_t>(b.t))
        << "ray " << ray;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.b1), std::bit_cast<std::uint32_t>(b.b1))
        << "ray " << ray;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.b2), std::bit_cast<std::uint32_t>(b.b2))
        << "ray " << ray;
}

const BvhKernel kKernels[] = {BvhKernel::Scalar, BvhKernel::Sse2, BvhKernel::Avx2,
                              BvhKernel::Avx512};

}  // namespace

// The tree answers as every triangle tested on its own does: nearest hit, and of equally
// near ones the lowest index; the occlusion query sees exactly the blocking nodes. Rays at
// the meshes' corners meet boxes at their faces, where only the boxes' padding keeps a hit.
TEST(Bvh, AnswersAsEveryTriangleTestedAlone) {
    const std::vector<Triangle> tris = MixedScene();
    Bvh bvh;
    bvh.Build(tris);
    const BruteForce brute(tris);
    const std::uint8_t blocks[8] = {0, 1, 1, 0, 1, 0, 1, 1};
    int hits = 0, occluded = 0;
    std::vector<Ray> rays = RandomRays(1500, static_cast<int>(tris.size()));
    const std::vector<Ray> corners = RaysAtCorners(tris, MeshTriangles());
    rays.insert(rays.end(), corners.begin(), corners.end());
    for (size_t i = 0; i < rays.size(); ++i) {
        const Ray& r = rays[i];
        Hit a, b;
        const bool found = bvh.Intersect(r.o, r.d, r.tMin, r.tMax, r.skip, a);
        ExpectSameHit(found, a, brute.Intersect(r, b), b, i);
        hits += found;
        const bool blocked = bvh.Occluded(r.o, r.d, r.tMin, r.tMax, r.skip, blocks);
        EXPECT_EQ(blocked, brute.Occluded(r, blocks)) << "ray " << i;
        occluded += blocked;
    }
    EXPECT_GT(hits, 600);
    EXPECT_GT(occluded, 200);
    EXPECT_LT(occluded, hits);
}

// A closed ball that shares each corner by index, seam and poles included, wound so
// every face's normal points out.
std::vector<Triangle> ClosedBall(Point3 centre, float radius, int rings, int cols) {
    std::vector<Point3> v;
    v.push_back(centre + Point3(0.0f, 0.0f, radius));
    for (int r = 1; r < rings; ++r) {
        const float lat = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
        for (int c = 0; c < cols; ++c) {
            const float lon = 6.2831853f * static_cast<float>(c) / static_cast<float>(cols);
            v.push_back(centre + Point3(std::sin(lat) * std::cos(lon),
                                        std::sin(lat) * std::sin(lon), std::cos(lat)) *
                                     radius);
        }
    }
    v.push_back(centre + Point3(0.0f, 0.0f, -radius));
    const int south = static_cast<int>(v.size()) - 1;
    const auto at = [&](int r, int c) { return r == 0 ? 0 : 1 + (r - 1) * cols + c % cols; };
    std::vector<Triangle> tris;
    const auto add = [&](int a, int b, int c) {
        tris.push_back({0, static_cast<int>(tris.size()), v[a], v[b], v[c]});
    };
    for (int c = 0; c < cols; ++c) {
        add(0, at(1, c), at(1, c + 1));
        for (int r = 1; r + 1 < rings; ++r) {
            add(at(r, c), at(r + 1, c), at(r + 1, c + 1));
            add(at(r, c), at(r + 1, c + 1), at(r, c + 1));
        }
        add(at(rings - 1, c), south, at(rings - 1, c + 1));
    }
    return tris;
}

// Triangles around one corner at uneven angles, in the plane z = 0.
std::vector<Triangle> Fan(int spokes) {
    std::vector<Point3> rim;
    for (int i = 0; i < spokes; ++i) {
        const float a = 6.2831853f *
                        (static_cast<float>(i) + 0.3f * std::sin(1.7f * static_cast<float>(i))) /
                        static_cast<float>(spokes);
        rim.emplace_back(5.0f * std::cos(a), 5.0f * std::sin(a), 0.0f);
    }
    std::vector<Triangle> tris;
    for (int i = 0; i < spokes; ++i)
        tris.push_back({0, i, Point3(0.25f, -0.125f, 0.0f), rim[i], rim[(i + 1) % spokes]});
    return tris;
}

// Points on the triangles' corners and edges, the edges at fractions float rounds to points
// just off either side. With spokesOnly, the corner p0 and the edges from it alone (a
// fan's shared ones).
std::vector<Point3> CornersAndEdges(const std::vector<Triangle>& tris, bool spokesOnly) {
    std::vector<Point3> at;
    for (const Triangle& t : tris) {
        at.push_back(t.p0);
        if (!spokesOnly) at.push_back(t.p1);
        for (const float f : {0.5f, 0.1f, 1.0f / 3.0f, 0.7777f}) {
            at.push_back(t.p0 + (t.p1 - t.p0) * f);
            if (!spokesOnly) at.push_back(t.p1 + (t.p2 - t.p1) * f);
        }
    }
    return at;
}

// Copies of one triangle tie exactly, in whichever leaves the build puts them: every kernel
// answers the lowest index, and the next lowest when that one is skipped.
TEST(Bvh, AnExactTieGoesToTheLowestIndex) {
    std::vector<Triangle> tris;
    std::vector<int> copies;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-50.0f, 50.0f), size(-3.0f, 3.0f);
    for (int i = 0; i < 120; ++i) {
        if (i % 3 == 1) {
            copies.push_back(i);
            tris.push_back({0, i, Point3(-1, -1, 5), Point3(1, -1, 5), Point3(-1, 1, 5)});
        } else {
            // Beyond the copies, so never nearer.
            const Point3 p0(pos(rng), pos(rng), 70.0f + pos(rng));
            tris.push_back({1, i, p0, p0 + Point3(size(rng), size(rng), size(rng)),
                            p0 + Point3(size(rng), size(rng), size(rng))});
        }
    }
    Bvh bvh;
    bvh.Build(tris);
    const Point3 o(-0.5f, -0.5f, 0.0f), d(0.0f, 0.0f, 1.0f);
    for (BvhKernel kernel : kKernels) {
        if (!Bvh::KernelAvailable(kernel)) continue;
        SCOPED_TRACE(static_cast<int>(kernel));
        Hit h;
        ASSERT_TRUE(bvh.IntersectWith(kernel, o, d, 0.0f, INFINITY, -1, h));
        EXPECT_EQ(h.triangle, copies[0]);
        EXPECT_EQ(h.t, 5.0f);
        ASSERT_TRUE(bvh.IntersectWith(kernel, o, d, 0.0f, INFINITY, copies[0], h));
        EXPECT_EQ(h.triangle, copies[1]);
    }
}

// Each SIMD kernel gives the plain kernel's bits: triangle, distance and barycentrics.
TEST(Bvh, EveryKernelGivesThePlainKernelsBits) {
    const std::vector<Triangle> tris = MixedScene();
    Bvh bvh;
    bvh.Build(tris);
    const std::uint8_t blocks[8] = {1, 0, 1, 1, 0, 1, 0, 1};
    const std::vector<Ray> rays = RandomRays(20000, static_cast<int>(tris.size()));
    int kernels = 0;
    for (BvhKernel kernel : kKernels) {
        if (!Bvh::KernelAvailable(kernel)) continue;
        ++kernels;
        for (size_t i = 0; i < rays.size(); ++i) {
            const Ray& r = rays[i];
            Hit a, b;
            const bool found = bvh.IntersectWith(kernel, r.o, r.d, r.tMin, r.tMax, r.skip, a);
            ExpectSameHit(found, a,
                          bvh.IntersectWith(BvhKernel::Scalar, r.o, r.d, r.tMin, r.tMax, r.skip, b),
                          b, i);
            ASSERT_EQ(bvh.OccludedWith(kernel, r.o, r.d, r.tMin, r.tMax, r.skip, blocks),
                      bvh.OccludedWith(BvhKernel::Scalar, r.o, r.d, r.tMin, r.tMax, r.skip, blocks))
                << "ray " << i;
        }
    }
#if defined(__x86_64__)
    EXPECT_GE(kernels, 2);  // SSE2 always; AVX2 and AVX-512 wherever the processor has them
    __builtin_cpu_init();
    EXPECT_EQ(Bvh::KernelAvailable(BvhKernel::Avx2), __builtin_cpu_supports("avx2") != 0);
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    EXPECT_EQ(Bvh::KernelAvailable(BvhKernel::Avx512), avx512);
    // The widest runs the queries.
    EXPECT_EQ(Bvh::ChosenKernel(), avx512                                  ? BvhKernel::Avx512
                                   : Bvh::KernelAvailable(BvhKernel::Avx2) ? BvhKernel::Avx2
                                                                           : BvhKernel::Sse2);
#endif
}

// Rays aimed at the corners and edges that neighbours share never slip between them: each
// meets the surface at the point aimed at, on the ball its outer side (the nearest hit
// faces the ray). Origins all around, so every axis leads the direction in turn.
TEST(Bvh, RaysAtSharedEdgesAndCornersNeverSlipThrough) {
    struct Case {
        const char* name;
        std::vector<Triangle> tris;
        Point3 centre;
        bool fan;  // else a ball around centre
    };
    const Case cases[] = {
        {"ball", ClosedBall(Point3(3.0f, -2.0f, 7.0f), 4.0f, 9, 14), Point3(3.0f, -2.0f, 7.0f),
         false},
        {"fine ball", ClosedBall(Point3(-20.0f, 0.5f, 1.0f), 9.0f, 40, 64),
         Point3(-20.0f, 0.5f, 1.0f), false},
        {"fan", Fan(7), Point3(0.0f, 0.0f, 0.0f), true},
    };
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bvh bvh;
        bvh.Build(c.tris);
        const std::uint8_t blocks[1] = {1};
        const std::vector<Point3> targets = CornersAndEdges(c.tris, c.fan);
        for (size_t i = 0; i < targets.size() * 6; ++i) {
            const Point3 target = targets[i % targets.size()];
            const Point3 jitter(unit(rng), unit(rng), unit(rng));
            Point3 o;
            if (c.fan) {
                // Above or below, from any side.
                o = Point3(jitter.x * 8.0f, jitter.y * 8.0f, jitter.z < 0.0f ? -3.0f : 3.0f);
            } else {
                // Outside, roughly over the target, so nothing nearer stands in the way.
                const Point3 out = target - c.centre;
                o = c.centre + out * 2.5f + jitter * (0.4f * out.Length());
            }
            const Point3 d = target - o;
            for (BvhKernel kernel : kKernels) {
                if (!Bvh::KernelAvailable(kernel)) continue;
                Hit h;
                ASSERT_TRUE(bvh.IntersectWith(kernel, o, d, 0.0f, INFINITY, -1, h))
                    << "kernel " << static_cast<int>(kernel) << " ray " << i;
                EXPECT_NEAR(h.t, 1.0f, 1e-5f) << "ray " << i;
                const Triangle& t = c.tris[h.triangle];
                if (!c.fan) {
                    EXPECT_LT(DotProd(CrossProd(t.p1 - t.p0, t.p2 - t.p0), d), 0.0f) << "ray " << i;
                }
                EXPECT_TRUE(bvh.OccludedWith(kernel, o, d, 0.0f, 2.0f, -1, blocks)) << "ray " << i;
            }
        }
    }
}

// Triangles at exponentially growing distances: each split peels the far ones off, so the
// tree is many times deeper than a balanced one. The traversal stack still holds every
// subtree: a ray through all of them meets each in turn, and the farthest still blocks.
TEST(Bvh, ADeepTreeDropsNoSubtree) {
    std::vector<Triangle> tris;
    float x = 1.0f;
    for (int i = 0; i < 400; ++i) {
        tris.push_back(
            {i, i, Point3(x, -1.0f, -1.0f), Point3(x, 2.0f, -1.0f), Point3(x, -1.0f, 2.0f)});
        x *= 1.2f;
    }
    Bvh bvh;
    bvh.Build(tris);
    EXPECT_GT(bvh.Depth(), 16);  // 23 levels; a balanced tree of eight children has 3
    EXPECT_LE(bvh.Depth(), Bvh::kMaxDepth);
    EXPECT_LE(bvh.StackNeeded(), Bvh::kStackCapacity);
    for (BvhKernel kernel : kKernels) {
        if (!Bvh::KernelAvailable(kernel)) continue;
        float tMin = 0.0f;
        int met = 0;
        Hit h;
        while (bvh.IntersectWith(kernel, Point3(0.0f, 0.0f, 0.0f), Point3(1.0f, 0.0f, 0.0f), tMin,
                                 INFINITY, -1, h)) {
            ASSERT_EQ(h.triangle, met);
            tMin = h.t;
            ++met;
        }
        EXPECT_EQ(met, 400);
        std::vector<std::uint8_t> blocks(400, 0);
        blocks[399] = 1;
        EXPECT_TRUE(bvh.OccludedWith(kernel, Point3(0.0f, 0.0f, 0.0f), Point3(1.0f, 0.0f, 0.0f),
                                     0.0f, INFINITY, -1, blocks.data()));
    }
}

// Large enough that the build splits and bins on several threads: the same tree as on one.
TEST(Bvh, ATreeBuiltOnManyThreadsAnswersAsOneBuiltOnOne) {
    std::vector<Triangle> tris = MixedScene();
    for (int i = 0; i < 4; ++i)
        AddMesh(tris, MakeSphere(15.0f, 128),
                Point3(-60.0f + 40.0f * static_cast<float>(i), 30, 20), 5);
    ASSERT_GT(tris.size(), 60000u);
    Bvh one, many;
    one.Build(tris, 1);
    many.Build(tris, 4);
    EXPECT_EQ(one.Depth(), many.Depth());
    const Bvh::Shape oneShape = one.GetShape(), manyShape = many.GetShape();
    EXPECT_EQ(oneShape.nodes, manyShape.nodes);
    EXPECT_EQ(oneShape.children, manyShape.children);
    EXPECT_EQ(oneShape.leaves, manyShape.leaves);
    const std::vector<Ray> rays = RandomRays(3000, static_cast<int>(tris.size()));
    for (size_t i = 0; i < rays.size(); ++i) {
        const Ray& r = rays[i];
        Hit a, b;
        const bool found = many.Intersect(r.o, r.d, r.tMin, r.tMax, r.skip, a);
        ExpectSameHit(found, a, one.Intersect(r.o, r.d, r.tMin, r.tMax, r.skip, b), b, i);
    }
}

// Trees smaller than a kernel's window of lanes: the leaf's run ends inside its last block
// or at its edge, and every kernel still meets each triangle, reading no further than the
// blocks kept past the last (the address sanitizer's build sees any read beyond).
TEST(Bvh, SmallTreesMeetEachTriangleOnEveryKernel) {
    for (const int count : {1, 3, 4, 5, 9}) {
        SCOPED_TRACE(count);
        std::vector<Triangle> tris;
        for (int i = 0; i < count; ++i) {
            const float x = 3.0f * static_cast<float>(i);
            tris.push_back({0, i, Point3(x, 0, 4), Point3(x + 2, 0, 4), Point3(x, 2, 4)});
        }
        Bvh bvh;
        bvh.Build(tris);
        const std::uint8_t blocks[1] = {1};
        for (BvhKernel kernel : kKernels) {
            if (!Bvh::KernelAvailable(kernel)) continue;
            for (int i = 0; i < count; ++i) {
                const Point3 o(3.0f * static_cast<float>(i) + 0.5f, 0.5f, 0.0f);
                Hit h;
                ASSERT_TRUE(bvh.IntersectWith(kernel, o, Point3(0, 0, 1), 0.0f, INFINITY, -1, h));
                EXPECT_EQ(h.triangle, i);
                EXPECT_TRUE(
                    bvh.OccludedWith(kernel, o, Point3(0, 0, 1), 0.0f, INFINITY, -1, blocks));
            }
        }
    }
}

// Boxes without area give every choice of the collapse the same cost (nothing): the build
// still ends, on one thread and on several alike, and the tree answers as every triangle
// tested alone.
TEST(Bvh, TrianglesWithoutAreaStillMakeATree) {
    struct Case {
        const char* name;
        Point3 e1, e2;
        Point3 step;  // from one triangle's corner to the next's
    };
    const Case cases[] = {
        {"points, all at one place", Point3(0, 0, 0), Point3(0, 0, 0), Point3(0, 0, 0)},
        {"slivers along one line", Point3(2, 0, 0), Point3(1, 0, 0), Point3(0.5f, 0, 0)},
        {"one small triangle, copied", Point3(1e-3f, 0, 0), Point3(0, 1e-3f, 0), Point3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Triangle> tris;
        for (int i = 0; i < 6000; ++i) {
            const Point3 p = Point3(1, 2, 3) + c.step * static_cast<float>(i);
            tris.push_back({0, i, p, p + c.e1, p + c.e2});
        }
        Bvh one, many;
        one.Build(tris, 1);
        many.Build(tris, 4);
        EXPECT_EQ(one.GetShape().nodes, many.GetShape().nodes);
        EXPECT_LE(one.Depth(), Bvh::kMaxDepth);
        const BruteForce brute(tris);
        const Ray rays[] = {{Point3(1.0002f, 2.0002f, 0), Point3(0, 0, 1), 0.0f, INFINITY, -1},
                            {Point3(1.0002f, 2.0002f, 0), Point3(0, 0, 1), 0.0f, INFINITY, 0},
                            {Point3(-5, 2, 3), Point3(1, 0, 0), 0.0f, INFINITY, -1}};
        for (size_t i = 0; i < std::size(rays); ++i) {
            const Ray& r = rays[i];
            Hit h1, h2, want;
            const bool found = brute.Intersect(r, want);
            ExpectSameHit(one.Intersect(r.o, r.d, r.tMin, r.tMax, r.skip, h1), h1, found, want, i);
            ExpectSameHit(many.Intersect(r.o, r.d, r.tMin, r.tMax, r.skip, h2), h2, found, want, i);
        }
    }
}

TEST(Bvh, AnEmptyTreeMeetsNothing) {
    Bvh bvh;
    bvh.Build({});
    Hit h;
    const std::uint8_t blocks[1] = {1};
    EXPECT_FALSE(bvh.Intersect(Point3(0, 0, 0), Point3(1, 0, 0), 0.0f, INFINITY, -1, h));
    EXPECT_FALSE(bvh.Occluded(Point3(0, 0, 0), Point3(1, 0, 0), 0.0f, INFINITY, -1, blocks));
    EXPECT_EQ(bvh.Depth(), 0);
}

#include <hostapp/render/bvh.h>
#include <hostapp/render/mesh.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

using namespace render;

namespace {

void AddMesh(std::vector<Triangle>& tris, const Mesh& m, Point3 at, int node) {
    for (int f = 0; f < static_cast<int>(m.faces.size()); ++f) {
        const auto& fc = m.faces[f];
        const Point3 p0 = m.verts[fc[0]] + at;
        tris.push_back({p0, m.verts[fc[1]] + at - p0, m.verts[fc[2]] + at - p0, node, f});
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
        tris.push_back({p0, e1, e2, 3 + i % 5, i});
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
        for (const Point3& at : {t.p0, t.p0 + t.e1, t.p0 + t.e2, t.p0 + t.e1 * 0.5f}) {
            const Point3 o = at + Point3(offset(rng), offset(rng), offset(rng));
            rays.push_back({o, at - o, 0.0f, INFINITY, -1});
        }
    }
    return rays;
}

// Moller-Trumbore on one triangle, with no box anywhere: the kernels' arithmetic, operation
// for operation, so a hit the tree finds has the same bits here.
bool HitsAlone(const Triangle& tri, const Ray& r, Hit& hit) {
    const Point3 pv = CrossProd(r.d, tri.e2);
    const float det = DotProd(tri.e1, pv);
    if (det == 0.0f || !std::isfinite(det)) return false;
    const float inv = 1.0f / det;
    const Point3 tv = r.o - tri.p0;
    const float u = DotProd(tv, pv) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const Point3 qv = CrossProd(tv, tri.e1);
    const float v = DotProd(r.d, qv) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float t = DotProd(tri.e2, qv) * inv;
    if (!(t > r.tMin && t < r.tMax)) return false;
    hit.t = t;
    hit.b1 = u;
    hit.b2 = v;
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
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.t), std::bit_cast<std::uint32_t>(b.t))
        << "ray " << ray;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.b1), std::bit_cast<std::uint32_t>(b.b1))
        << "ray " << ray;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.b2), std::bit_cast<std::uint32_t>(b.b2))
        << "ray " << ray;
}

const BvhKernel kKernels[] = {BvhKernel::Scalar, BvhKernel::Sse2, BvhKernel::Avx2};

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
            tris.push_back({Point3(-1, -1, 5), Point3(2, 0, 0), Point3(0, 2, 0), 0, i});
        } else {
            // Beyond the copies, so never nearer.
            tris.push_back({Point3(pos(rng), pos(rng), 70.0f + pos(rng)),
                            Point3(size(rng), size(rng), size(rng)),
                            Point3(size(rng), size(rng), size(rng)), 1, i});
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
    EXPECT_GE(kernels, 2);  // SSE2 always; AVX2 wherever the processor has it
    __builtin_cpu_init();
    EXPECT_EQ(Bvh::KernelAvailable(BvhKernel::Avx2), __builtin_cpu_supports("avx2") != 0);
#endif
}

// Triangles at exponentially growing distances: each split peels the far ones off, so the
// tree is many times deeper than a balanced one. The traversal stack still holds every
// subtree: a ray through all of them meets each in turn, and the farthest still blocks.
TEST(Bvh, ADeepTreeDropsNoSubtree) {
    std::vector<Triangle> tris;
    float x = 1.0f;
    for (int i = 0; i < 400; ++i) {
        tris.push_back(
            {Point3(x, -1.0f, -1.0f), Point3(0.0f, 3.0f, 0.0f), Point3(0.0f, 0.0f, 3.0f), i, i});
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
        for (int i = 0; i < 6000; ++i)
            tris.push_back({Point3(1, 2, 3) + c.step * static_cast<float>(i), c.e1, c.e2, 0, i});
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

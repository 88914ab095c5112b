// Internals of the BVH's traversal kernels (plain C++, SSE2, AVX2). Every kernel runs the
// same 32-bit float operations in the same order on each child box and each triangle, so
// all visit boxes alike and return the same bits; only the lane width differs. A hit does
// not depend on the order nodes are visited in (nearest, then lowest index), so the kernels
// may order their children as they like.
//
// The helpers live in an unnamed namespace: each kernel's file has its own copy, compiled
// for its instruction set, and none can stand in for another's at link time.
#pragma once
#include <hostapp/check/check.h>
#include <hostapp/render/bvh.h>

#include <cmath>
#include <cstdint>

namespace render::bvh_detail {

struct Query {
    Point3 o, d, inv;  // inv: 1 / d per axis
    // The ray's own space: kz the axis d is longest along, kx and ky the others in the
    // order that keeps the frame's handedness; sx, sy shear d onto kz, sz scales it to 1.
    int kx, ky, kz;
    float sx, sy, sz;
    float tMin, tMax;
    int skip;
    const std::uint8_t* blocks;  // for Occluded: which nodes count
};

using IntersectFn = bool (*)(const Bvh::Node* nodes, const Bvh::LeafTriangle* tris, const Query& q,
                             Hit& hit);
using OccludedFn = bool (*)(const Bvh::Node* nodes, const Bvh::LeafTriangle* tris, const Query& q);

bool IntersectScalar(const Bvh::Node*, const Bvh::LeafTriangle*, const Query&, Hit&);
bool OccludedScalar(const Bvh::Node*, const Bvh::LeafTriangle*, const Query&);
#if defined(__SSE2__)
bool IntersectSse2(const Bvh::Node*, const Bvh::LeafTriangle*, const Query&, Hit&);
bool OccludedSse2(const Bvh::Node*, const Bvh::LeafTriangle*, const Query&);
#endif
// True when the CPU and the build support the AVX2 kernel; only call it then.
bool Avx2Usable();
bool IntersectAvx2(const Bvh::Node*, const Bvh::LeafTriangle*, const Query&, Hit&);
bool OccludedAvx2(const Bvh::Node*, const Bvh::LeafTriangle*, const Query&);

namespace {

// The slab test's far distance is widened by a few units in the last place, so rounding
// in it never drops a box the ray touches (the build pads the boxes themselves likewise).
constexpr float kFarWiden = 1.0000004f;

// A corner seen from the ray: moved to its origin, then sheared and scaled so the ray
// runs along +z from (0, 0). Depends on the corner and the ray alone, so neighbours that
// share a corner see it with the same bits.
struct RayCorner {
    float x, y, z;
};

[[gnu::always_inline]] inline RayCorner ToRaySpace(const Point3& p, const Query& q) {
    const float ax = p[q.kx] - q.o[q.kx], ay = p[q.ky] - q.o[q.ky], az = p[q.kz] - q.o[q.kz];
    return {ax - q.sx * az, ay - q.sy * az, q.sz * az};
}

// Twice the signed area the ray sees on the side of edge p -> r. Both products are exact in
// double, so the difference there has the true sign: an edge the ray meets exactly answers
// 0 for each triangle sharing it (negated when the neighbour runs it the other way).
[[gnu::always_inline]] inline float EdgeExact(float px, float py, float rx, float ry) {
    return static_cast<float>(static_cast<double>(rx) * static_cast<double>(py) -
                              static_cast<double>(ry) * static_cast<double>(px));
}

// Watertight: the ray in its own space meets the triangle where the three edge functions
// share a sign (one of them 0 on an edge; both faces count). The functions are float, and
// recomputed in double when one is exactly 0, which is where float may have lost the sign.
[[gnu::always_inline]] inline bool HitsTriangle(const Bvh::LeafTriangle& tri, const Query& q,
                                                Hit& hit) {
    const RayCorner a = ToRaySpace(tri.p0, q), b = ToRaySpace(tri.p1, q), c = ToRaySpace(tri.p2, q);
    float u = c.x * b.y - c.y * b.x;
    float v = a.x * c.y - a.y * c.x;
    float w = b.x * a.y - b.y * a.x;
    if (u == 0.0f || v == 0.0f || w == 0.0f) {
        u = EdgeExact(b.x, b.y, c.x, c.y);
        v = EdgeExact(c.x, c.y, a.x, a.y);
        w = EdgeExact(a.x, a.y, b.x, b.y);
    }
    if ((u < 0.0f || v < 0.0f || w < 0.0f) && (u > 0.0f || v > 0.0f || w > 0.0f)) return false;
    const float det = u + v + w;
    if (!(std::fabs(det) < INFINITY) || det == 0.0f) return false;
    const float inv = 1.0f / det;
    const float t = (u * a.z + v * b.z + w * c.z) * inv;
    if (!(t > q.tMin && t < q.tMax)) return false;
    hit.t = t;
    hit.b1 = v * inv;
    hit.b2 = w * inv;
    return true;
}

// Leaf child references: ~(first << 4 | (count - 1)).
inline int LeafFirst(std::int32_t ref) { return ~ref >> 4; }
inline int LeafCount(std::int32_t ref) { return (~ref & 15) + 1; }

// The children still to visit, with the distance at which the ray enters each.
struct WalkStack {
    std::int32_t ref[Bvh::kStackCapacity];
    float entry[Bvh::kStackCapacity];
    int top = 0;

    [[gnu::always_inline]] void Push(std::int32_t child, float childEntry) {
        DROX_DCHECK_LT(top, Bvh::kStackCapacity);
        ref[top] = child;
        entry[top] = childEntry;
        ++top;
    }
    // The next child entered no farther than tMax into next; false when none is left.
    [[gnu::always_inline]] bool Pop(float tMax, std::int32_t& next) {
        do {
            if (top == 0) return false;
            --top;
        } while (entry[top] > tMax);
        next = ref[top];
        return true;
    }
};

// The nearest hit so far: at t (the query's tMax before any), on triangle index.
struct Nearest {
    explicit Nearest(float tMax) : t(tMax) {}
    float t;
    int index = -1;
    Hit hit;
};

// Of n's children met (lane, the lowest, and at least one more in mask) follows the nearest
// and pushes the rest, the nearest of them last so it is popped first; answers the child
// followed.
[[gnu::always_inline]] inline std::int32_t FollowNearest(const Bvh::Node& n, int lane,
                                                         unsigned mask, const float* entry,
                                                         WalkStack& stack) {
    int at[Bvh::kWidth];
    int k = 0;
    at[k++] = lane;
    while (mask != 0) {
        const int l = __builtin_ctz(mask);
        mask &= mask - 1;
        int j = k++;
        while (j > 0 && entry[at[j - 1]] < entry[l]) {
            at[j] = at[j - 1];
            --j;
        }
        at[j] = l;
    }
    for (int i = 0; i < k - 1; ++i) stack.Push(n.child[at[i]], entry[at[i]]);
    return n.child[at[k - 1]];
}

// Tests the leaf's triangles: with AnyHit, true at the first that counts; otherwise keeps
// the nearest in best (of equally near ones the lowest index) and answers false.
template <bool AnyHit>
[[gnu::always_inline]] inline bool TestLeaf(const Bvh::LeafTriangle* tris, std::int32_t leaf,
                                            const Query& q, Nearest& best) {
    const int first = LeafFirst(leaf), count = LeafCount(leaf);
    for (int i = first; i < first + count; ++i) {
        const Bvh::LeafTriangle& tri = tris[i];
        if (tri.index == q.skip) continue;
        if constexpr (AnyHit) {
            if (!q.blocks[tri.node]) continue;
        }
        Hit h;
        if (!HitsTriangle(tri, q, h)) continue;
        if constexpr (AnyHit) {
            return true;
        } else if (h.t < best.t || (h.t == best.t && tri.index < best.index)) {
            best.hit = h;
            best.t = h.t;
            best.index = tri.index;
        }
    }
    return false;
}

// The walk shared by every kernel. Boxes(q) holds the ray as its kernel wants it, and
// boxes(node, tMin, tMax, entry) answers a mask of the children whose boxes the ray meets
// within (tMin, tMax], writing each child's entry distance. Children met are visited
// nearest first, the others pushed; a pushed child whose entry lies beyond the nearest
// hit found since is dropped when popped (an equally near one may still hold a tie).
template <class Boxes, bool AnyHit>
[[gnu::always_inline]] inline bool Walk(const Bvh::Node* nodes, const Bvh::LeafTriangle* tris,
                                        const Query& q, Hit* out) {
    const Boxes boxes(q);
    WalkStack stack;
    Nearest best(q.tMax);
    std::int32_t ref = 0;
    alignas(32) float entry[Bvh::kWidth];
    for (;;) {
        while (ref >= 0) {
            const Bvh::Node& n = nodes[ref];
            unsigned mask = boxes(n, q.tMin, best.t, entry);
            if (mask == 0) goto pop;
            int lane = __builtin_ctz(mask);
            mask &= mask - 1;
            if (mask == 0) {
                ref = n.child[lane];
                continue;
            }
            ref = FollowNearest(n, lane, mask, entry, stack);
        }
        if (TestLeaf<AnyHit>(tris, ref, q, best)) return true;
    pop:
        if (!stack.Pop(best.t, ref)) break;
    }
    if constexpr (!AnyHit) {
        if (best.index < 0) return false;
        best.hit.triangle = best.index;
        *out = best.hit;
        return true;
    } else {
        return false;
    }
}

}  // namespace
}  // namespace render::bvh_detail

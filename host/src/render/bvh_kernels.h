// Internals of the BVH's traversal kernels (plain C++, SSE2, AVX2, AVX-512). Every kernel
// runs the same 32-bit float operations in the same order on each child box and each
// triangle lane, so all visit boxes alike and return the same bits; only the lane width
// differs. A hit does not depend on the order nodes are visited in (nearest, then lowest
// index), so the kernels may order their children as they like.
//
// The helpers live in an unnamed namespace: each kernel's file has its own copy, compiled
// for its instruction set, and none can stand in for another's at link time.
#pragma once
#include <hostapp/check/check.h>
#include <hostapp/render/bvh.h>

#include <cmath>
#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace render::bvh_detail {

struct Query {
    Point3 o, d, inv;  // inv: 1 / d per axis
    // The ray's own space: kz the axis d is longest along, kx and ky the others in the
    // order that keeps the frame's handedness; sx, sy shear d onto kz, sz scales it to 1.
    int kx, ky, kz;
    float sx, sy, sz;
    float ox, oy, oz;  // o along kx, ky, kz
    float tMin, tMax;
    int skip;
    const std::uint8_t* blocks;  // for Occluded: which nodes count
};

using IntersectFn = bool (*)(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks, const Query& q,
                             Hit& hit);
using OccludedFn = bool (*)(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks, const Query& q);

bool IntersectScalar(const Bvh::Node*, const Bvh::LeafBlock*, const Query&, Hit&);
bool OccludedScalar(const Bvh::Node*, const Bvh::LeafBlock*, const Query&);
#if defined(__SSE2__)
bool IntersectSse2(const Bvh::Node*, const Bvh::LeafBlock*, const Query&, Hit&);
bool OccludedSse2(const Bvh::Node*, const Bvh::LeafBlock*, const Query&);
#endif
// True when the CPU and the build support the AVX2 kernel; only call it then.
bool Avx2Usable();
bool IntersectAvx2(const Bvh::Node*, const Bvh::LeafBlock*, const Query&, Hit&);
bool OccludedAvx2(const Bvh::Node*, const Bvh::LeafBlock*, const Query&);
// True when the CPU, the OS (it saves the mask and 512-bit registers) and the build support
// the AVX-512 kernel; only call it then.
bool Avx512Usable();
bool IntersectAvx512(const Bvh::Node*, const Bvh::LeafBlock*, const Query&, Hit&);
bool OccludedAvx512(const Bvh::Node*, const Bvh::LeafBlock*, const Query&);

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

[[gnu::always_inline]] inline RayCorner ToRaySpace(const Bvh::LeafBlock& b, int corner, int lane,
                                                   const Query& q) {
    const float ax = b.corner[corner][q.kx][lane] - q.ox;
    const float ay = b.corner[corner][q.ky][lane] - q.oy;
    const float az = b.corner[corner][q.kz][lane] - q.oz;
    return {ax - q.sx * az, ay - q.sy * az, q.sz * az};
}

// Twice the signed area the ray sees on the side of edge p -> r. Both products are exact in
// double, so the difference there has the true sign: an edge the ray meets exactly answers
// 0 for each triangle sharing it (negated when the neighbour runs it the other way).
[[gnu::always_inline]] inline float EdgeExact(float px, float py, float rx, float ry) {
    return static_cast<float>(static_cast<double>(rx) * static_cast<double>(py) -
                              static_cast<double>(ry) * static_cast<double>(px));
}

// The rest once the edge functions u, v, w (facing corners a, b, c) are known: the ray
// meets the triangle where they share a sign, one of them 0 on an edge; both faces count.
// The SIMD kernels do these operations lane by lane in this order.
[[gnu::always_inline]] inline bool FinishHit(const RayCorner& a, const RayCorner& b,
                                             const RayCorner& c, float u, float v, float w,
                                             const Query& q, Hit& hit) {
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

// Watertight test of one lane, the edge functions in float. Sets exact and answers false
// when one of them is exactly 0, where float may have lost the sign: then the lane takes
// HitsLaneExact.
[[gnu::always_inline]] inline bool HitsLane(const Bvh::LeafBlock& blk, int lane, const Query& q,
                                            Hit& hit, bool& exact) {
    const RayCorner a = ToRaySpace(blk, 0, lane, q), b = ToRaySpace(blk, 1, lane, q),
                    c = ToRaySpace(blk, 2, lane, q);
    const float u = c.x * b.y - c.y * b.x;
    const float v = a.x * c.y - a.y * c.x;
    const float w = b.x * a.y - b.y * a.x;
    exact = u == 0.0f || v == 0.0f || w == 0.0f;
    return !exact && FinishHit(a, b, c, u, v, w, q, hit);
}

// The same with the edge functions in double; every kernel sends such lanes here.
inline bool HitsLaneExact(const Bvh::LeafBlock& blk, int lane, const Query& q, Hit& hit) {
    const RayCorner a = ToRaySpace(blk, 0, lane, q), b = ToRaySpace(blk, 1, lane, q),
                    c = ToRaySpace(blk, 2, lane, q);
    return FinishHit(a, b, c, EdgeExact(b.x, b.y, c.x, c.y), EdgeExact(c.x, c.y, a.x, a.y),
                     EdgeExact(a.x, a.y, b.x, b.y), q, hit);
}

// One lane's answer as the kernels leave it for TestLeaf.
struct LaneHits {
    float t[16], b1[16], b2[16];
};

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

// Tests the leaf's triangles a window of Tris::kLanes lanes at a time.
// tris.Test<Keep>(window, q, lanes, out, exact) answers which of the lanes hit (with Keep,
// their distances and weights in out) and in exact those whose edge functions need double.
// With AnyHit, true at the first hit that counts; otherwise keeps the nearest in best (of
// equally near ones the lowest index) and answers false. Neither depends on the order
// lanes are looked at.
template <class Tris, bool AnyHit>
[[gnu::always_inline]] inline bool TestLeaf(const Tris& tris, const Bvh::LeafBlock* blocks,
                                            std::int32_t leaf, const Query& q, Nearest& best) {
    constexpr int kLanes = Tris::kLanes, kL = Bvh::kLeafLanes;
    static_assert(kLanes % kL == 0 && kLanes <= 16 && kLanes / kL <= Bvh::kBlocksPast + 1);
    const int first = LeafFirst(leaf);
    const Bvh::LeafBlock* window = blocks + first / kL;
    int lo = first % kL, hi = lo + LeafCount(leaf);
    for (; lo < hi; lo = 0, hi -= kLanes, window += kLanes / kL) {
        const unsigned below = (1u << (hi < kLanes ? hi : kLanes)) - 1;
        LaneHits out;
        unsigned exact = 0;
        unsigned met =
            tris.template Test<!AnyHit>(window, q, below & ~((1u << lo) - 1), out, exact);
        for (; exact != 0; exact &= exact - 1) {
            const int l = __builtin_ctz(exact);
            Hit h;
            if (!HitsLaneExact(window[l / kL], l % kL, q, h)) continue;
            if constexpr (!AnyHit) {
                out.t[l] = h.t;
                out.b1[l] = h.b1;
                out.b2[l] = h.b2;
            }
            met |= 1u << l;
        }
        for (; met != 0; met &= met - 1) {
            const int l = __builtin_ctz(met);
            const Bvh::LeafBlock& b = window[l / kL];
            const int index = b.index[l % kL];
            if (index == q.skip) continue;
            if constexpr (AnyHit) {
                if (q.blocks[b.node[l % kL]]) return true;
            } else if (out.t[l] < best.t || (out.t[l] == best.t && index < best.index)) {
                best.hit.t = out.t[l];
                best.hit.b1 = out.b1[l];
                best.hit.b2 = out.b2[l];
                best.hit.node = b.node[l % kL];
                best.t = out.t[l];
                best.index = index;
            }
        }
    }
    return false;
}

// The plain kernel's triangle test, and the SIMD kernels' for lanes they leave: one lane
// after the other.
struct ScalarTris {
    static constexpr int kLanes = Bvh::kLeafLanes;
    explicit ScalarTris(const Query&) {}
    template <bool Keep>
    unsigned Test(const Bvh::LeafBlock* window, const Query& q, unsigned lanes, LaneHits& out,
                  unsigned& exact) const {
        unsigned met = 0;
        for (; lanes != 0; lanes &= lanes - 1) {
            const int l = __builtin_ctz(lanes);
            Hit h;
            bool zero = false;
            if (HitsLane(*window, l, q, h, zero)) {
                if constexpr (Keep) {
                    out.t[l] = h.t;
                    out.b1[l] = h.b1;
                    out.b2[l] = h.b2;
                }
                met |= 1u << l;
            }
            if (zero) exact |= 1u << l;
        }
        return met;
    }
};

// The SIMD kernels' triangle test, Ops::kLanes lanes (a window of whole blocks) at once,
// lane by lane the operations of HitsLane and FinishHit. Ops gives the vector V, the lane
// mask M and their operations for one instruction set; Load(window, corner, axis) the
// window's lanes of one coordinate.
template <class Ops>
struct SimdTris {
    using V = typename Ops::V;
    using M = typename Ops::M;
    static constexpr int kLanes = Ops::kLanes;

    explicit SimdTris(const Query& q)
        : kx(q.kx),
          ky(q.ky),
          kz(q.kz),
          o{Ops::Set(q.ox), Ops::Set(q.oy), Ops::Set(q.oz)},
          shear{Ops::Set(q.sx), Ops::Set(q.sy), Ops::Set(q.sz)},
          tMin(Ops::Set(q.tMin)),
          tMax(Ops::Set(q.tMax)) {}

    template <bool Keep>
    [[gnu::always_inline]] unsigned Test(const Bvh::LeafBlock* window, const Query&, unsigned lanes,
                                         LaneHits& out, unsigned& exact) const {
        V x[3], y[3], z[3];
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            const V az = Ops::Sub(Ops::Load(window, c, kz), o[2]);
            x[c] = Ops::Sub(Ops::Sub(Ops::Load(window, c, kx), o[0]), Ops::Mul(shear[0], az));
            y[c] = Ops::Sub(Ops::Sub(Ops::Load(window, c, ky), o[1]), Ops::Mul(shear[1], az));
            z[c] = Ops::Mul(shear[2], az);
        }
        const V u = Ops::Sub(Ops::Mul(x[2], y[1]), Ops::Mul(y[2], x[1]));
        const V v = Ops::Sub(Ops::Mul(x[0], y[2]), Ops::Mul(y[0], x[2]));
        const V w = Ops::Sub(Ops::Mul(x[1], y[0]), Ops::Mul(y[1], x[0]));
        const V zero = Ops::Set(0.0f);
        const M onEdge = Ops::Or(Ops::Or(Ops::Eq(u, zero), Ops::Eq(v, zero)), Ops::Eq(w, zero));
        const M below = Ops::Or(Ops::Or(Ops::Lt(u, zero), Ops::Lt(v, zero)), Ops::Lt(w, zero));
        const M above = Ops::Or(Ops::Or(Ops::Lt(zero, u), Ops::Lt(zero, v)), Ops::Lt(zero, w));
        const unsigned edge = Ops::Bits(onEdge) & lanes;
        exact |= edge;
        // Most leaves the ray reaches it passes by: then no lane needs the division.
        const unsigned inside = ~Ops::Bits(Ops::And(below, above)) & lanes & ~edge;
        if (inside == 0) return 0;
        const V det = Ops::Add(Ops::Add(u, v), w);
        const M detOk = Ops::And(Ops::Lt(Ops::Abs(det), Ops::Set(INFINITY)), Ops::Neq(det, zero));
        const V inv = Ops::Div(Ops::Set(1.0f), det);
        const V t = Ops::Mul(
            Ops::Add(Ops::Add(Ops::Mul(u, z[0]), Ops::Mul(v, z[1])), Ops::Mul(w, z[2])), inv);
        const M inRange = Ops::And(Ops::Lt(tMin, t), Ops::Lt(t, tMax));
        if constexpr (Keep) {
            Ops::Store(out.t, t);
            Ops::Store(out.b1, Ops::Mul(v, inv));
            Ops::Store(out.b2, Ops::Mul(w, inv));
        }
        return Ops::Bits(Ops::And(detOk, inRange)) & inside;
    }

    int kx, ky, kz;
    V o[3], shear[3], tMin, tMax;
};

#if defined(__AVX2__)
// The AVX2 and AVX-512 kernels' slab test of a node's eight children, in the SSE2
// kernel's operand order (the plain kernel's compare and select): each child's entry
// distance stored to entry, and met where it lies at or before the widened exit.
struct Slabs256 {
    explicit Slabs256(const Query& q)
        : o{_mm256_set1_ps(q.o.x), _mm256_set1_ps(q.o.y), _mm256_set1_ps(q.o.z)},
          inv{_mm256_set1_ps(q.inv.x), _mm256_set1_ps(q.inv.y), _mm256_set1_ps(q.inv.z)} {}

    [[gnu::always_inline]] __m256 Entries(const Bvh::Node& n, float tMin, float tMax, float* entry,
                                          __m256& exit) const {
        __m256 e = _mm256_set1_ps(tMin), x = _mm256_set1_ps(tMax);
// Unrolled: the three axes then keep the ray in registers.
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            const __m256 t0 = _mm256_mul_ps(_mm256_sub_ps(_mm256_load_ps(n.lo[k]), o[k]), inv[k]);
            const __m256 t1 = _mm256_mul_ps(_mm256_sub_ps(_mm256_load_ps(n.hi[k]), o[k]), inv[k]);
            e = _mm256_max_ps(_mm256_min_ps(t1, t0), e);
            x = _mm256_min_ps(_mm256_max_ps(t0, t1), x);
        }
        _mm256_store_ps(entry, e);
        exit = _mm256_mul_ps(x, _mm256_set1_ps(kFarWiden));
        return e;
    }

    __m256 o[3], inv[3];
};

// The AVX2 and AVX-512 kernels' lanes: two blocks (eight lanes) in 256-bit vectors. A
// leaf's run rarely needs more, and sixteen lanes cost more in gathering four blocks than
// they save. Compares go into vectors, not mask registers: measured 5 % faster, as mask
// registers take compares on fewer ports.
struct AvxEightLanes {
    using V = __m256;
    using M = __m256;
    static constexpr int kLanes = 8;
    static V Load(const Bvh::LeafBlock* w, int c, int k) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(w[0].corner[c][k])),
                                    _mm_load_ps(w[1].corner[c][k]), 1);
    }
    static V Set(float f) { return _mm256_set1_ps(f); }
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V Div(V a, V b) { return _mm256_div_ps(a, b); }
    static V Abs(V a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
    static M Eq(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static M Neq(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
    static M Lt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static M Or(M a, M b) { return _mm256_or_ps(a, b); }
    static M And(M a, M b) { return _mm256_and_ps(a, b); }
    static M AndNot(M a, M b) { return _mm256_andnot_ps(a, b); }
    static unsigned Bits(M m) { return static_cast<unsigned>(_mm256_movemask_ps(m)); }
    static void Store(float* to, V a) { _mm256_storeu_ps(to, a); }
};
#endif

// The walk shared by every kernel. Boxes(q) and Tris(q) hold the ray as their kernel wants
// it; boxes(node, tMin, tMax, entry) answers a mask of the children whose boxes the ray meets
// within (tMin, tMax], writing each child's entry distance. Of the children met the nearest
// is visited (with AnyHit the first), the others pushed; a pushed child whose entry lies beyond the
// nearest hit found since is dropped when popped (an equally near one may still hold a tie).
template <class Boxes, class Tris, bool AnyHit>
[[gnu::always_inline]] inline bool Walk(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks,
                                        const Query& q, Hit* out) {
    const Boxes boxes(q);
    const Tris triangles(q);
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
            if constexpr (AnyHit) {
                // Any hit ends the walk, so order buys nothing: the first child is followed
                // and the rest pushed as met.
                for (; mask != 0; mask &= mask - 1) {
                    const int l = __builtin_ctz(mask);
                    stack.Push(n.child[l], entry[l]);
                }
                ref = n.child[lane];
            } else {
                ref = FollowNearest(n, lane, mask, entry, stack);
            }
        }
        if (TestLeaf<Tris, AnyHit>(triangles, blocks, ref, q, best)) return true;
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

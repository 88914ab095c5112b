// The BVH's SSE2 kernel: a node's eight child boxes as two vectors of four, a leaf's
// triangles a block of four at a time.
#include "bvh_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace render::bvh_detail {

namespace {

struct Sse2Boxes {
    explicit Sse2Boxes(const Query& q)
        : o{_mm_set1_ps(q.o.x), _mm_set1_ps(q.o.y), _mm_set1_ps(q.o.z)},
          inv{_mm_set1_ps(q.inv.x), _mm_set1_ps(q.inv.y), _mm_set1_ps(q.inv.z)} {}

    // min(a, b) answers a < b ? a : b and max(a, b) a > b ? a : b, so the operand order
    // below is the plain kernel's compare and select, NaN included.
    unsigned operator()(const Bvh::Node& n, float tMin, float tMax, float* entry) const {
        const __m128 widen = _mm_set1_ps(kFarWiden);
        unsigned mask = 0;
        for (int half = 0; half < Bvh::kWidth; half += 4) {
            __m128 e = _mm_set1_ps(tMin), x = _mm_set1_ps(tMax);
// Unrolled: the three axes then keep the ray in registers.
#pragma GCC unroll 3
            for (int k = 0; k < 3; ++k) {
                const __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(&n.lo[k][half]), o[k]), inv[k]);
                const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(&n.hi[k][half]), o[k]), inv[k]);
                e = _mm_max_ps(_mm_min_ps(t1, t0), e);
                x = _mm_min_ps(_mm_max_ps(t0, t1), x);
            }
            _mm_store_ps(entry + half, e);
            const __m128 met = _mm_cmple_ps(e, _mm_mul_ps(x, widen));
            const __m128i empty =
                _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(&n.child[half])),
                                _mm_setzero_si128());
            mask |=
                static_cast<unsigned>(_mm_movemask_ps(_mm_andnot_ps(_mm_castsi128_ps(empty), met)))
                << half;
        }
        return mask;
    }

    __m128 o[3], inv[3];
};

struct Sse2Ops {
    using V = __m128;
    using M = __m128;
    static constexpr int kLanes = 4;
    static V Load(const Bvh::LeafBlock* w, int c, int k) { return _mm_load_ps(w->corner[c][k]); }
    static V Set(float f) { return _mm_set1_ps(f); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Div(V a, V b) { return _mm_div_ps(a, b); }
    static V Abs(V a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
    static M Eq(V a, V b) { return _mm_cmpeq_ps(a, b); }
    static M Neq(V a, V b) { return _mm_cmpneq_ps(a, b); }  // true where either is NaN
    static M Lt(V a, V b) { return _mm_cmplt_ps(a, b); }
    static M Or(M a, M b) { return _mm_or_ps(a, b); }
    static M And(M a, M b) { return _mm_and_ps(a, b); }
    static M AndNot(M a, M b) { return _mm_andnot_ps(a, b); }
    static unsigned Bits(M m) { return static_cast<unsigned>(_mm_movemask_ps(m)); }
    static void Store(float* to, V a) { _mm_storeu_ps(to, a); }
};

}  // namespace

bool IntersectSse2(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks, const Query& q, Hit& hit) {
    return Walk<Sse2Boxes, SimdTris<Sse2Ops>, false>(nodes, blocks, q, &hit);
}

bool OccludedSse2(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks, const Query& q) {
    return Walk<Sse2Boxes, SimdTris<Sse2Ops>, true>(nodes, blocks, q, nullptr);
}

}  // namespace render::bvh_detail
#endif

// The BVH's SSE2 kernel: a node's eight child boxes as two vectors of four.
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

}  // namespace

bool IntersectSse2(const Bvh::Node* nodes, const Bvh::LeafTriangle* tris, const Query& q,
                   Hit& hit) {
    return Walk<Sse2Boxes, false>(nodes, tris, q, &hit);
}

bool OccludedSse2(const Bvh::Node* nodes, const Bvh::LeafTriangle* tris, const Query& q) {
    return Walk<Sse2Boxes, true>(nodes, tris, q, nullptr);
}

}  // namespace render::bvh_detail
#endif

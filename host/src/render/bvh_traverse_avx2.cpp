// The BVH's AVX2 kernel: a node's eight child boxes in one vector each way, a leaf's
// triangles two blocks (eight lanes) at a time. Compiled for
// AVX2 (a per-file flag), chosen only after a CPU check. The Windows compiler keeps the
// stack 16-byte aligned only, so there this file is assembled with unaligned moves, and a
// spilled 256-bit value costs a little time, never a fault.
#include "bvh_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace render::bvh_detail {

namespace {

struct Avx2Boxes {
    explicit Avx2Boxes(const Query& q)
        : o{_mm256_set1_ps(q.o.x), _mm256_set1_ps(q.o.y), _mm256_set1_ps(q.o.z)},
          inv{_mm256_set1_ps(q.inv.x), _mm256_set1_ps(q.inv.y), _mm256_set1_ps(q.inv.z)} {}

    // Operand order as in the SSE2 kernel: the plain kernel's compare and select.
    unsigned operator()(const Bvh::Node& n, float tMin, float tMax, float* entry) const {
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
        const __m256 met =
            _mm256_cmp_ps(e, _mm256_mul_ps(x, _mm256_set1_ps(kFarWiden)), _CMP_LE_OQ);
        const __m256i empty = _mm256_cmpeq_epi32(
            _mm256_load_si256(reinterpret_cast<const __m256i*>(n.child)), _mm256_setzero_si256());
        return static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_andnot_ps(_mm256_castsi256_ps(empty), met)));
    }

    __m256 o[3], inv[3];
};

}  // namespace

bool IntersectAvx2(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks, const Query& q, Hit& hit) {
    return Walk<Avx2Boxes, SimdTris<AvxEightLanes>, false>(nodes, blocks, q, &hit);
}

bool OccludedAvx2(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks, const Query& q) {
    return Walk<Avx2Boxes, SimdTris<AvxEightLanes>, true>(nodes, blocks, q, nullptr);
}

}  // namespace render::bvh_detail

#else

namespace render::bvh_detail {

bool IntersectAvx2(const Bvh::Node*, const Bvh::LeafBlock*, const Query&, Hit&) { return false; }
bool OccludedAvx2(const Bvh::Node*, const Bvh::LeafBlock*, const Query&) { return false; }

}  // namespace render::bvh_detail

#endif

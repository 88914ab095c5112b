// The BVH's AVX-512 kernel: a node's eight child boxes in one 256-bit vector each way, the
// boxes met straight into a mask register, and a leaf's triangles two blocks (eight lanes)
// at a pass. Compiled for AVX-512 F, VL, BW and DQ (a per-file flag), chosen only after a
// check of the CPU and of the OS's saving of the mask and 512-bit registers. The Windows
// compiler keeps the stack 16-byte aligned only, so there this file is assembled with
// unaligned moves, as the AVX2 one is.
#include "bvh_kernels.h"

#if defined(__AVX512F__) && defined(__AVX512VL__)
#include <immintrin.h>

namespace render::bvh_detail {

namespace {

struct Avx512Boxes {
    explicit Avx512Boxes(const Query& q)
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
        const __mmask8 full = _mm256_test_epi32_mask(
            _mm256_load_si256(reinterpret_cast<const __m256i*>(n.child)), _mm256_set1_epi32(-1));
        return _mm256_mask_cmp_ps_mask(full, e, _mm256_mul_ps(x, _mm256_set1_ps(kFarWiden)),
                                       _CMP_LE_OQ);
    }

    __m256 o[3], inv[3];
};

}  // namespace

bool IntersectAvx512(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks, const Query& q,
                     Hit& hit) {
    return Walk<Avx512Boxes, SimdTris<AvxEightLanes>, false>(nodes, blocks, q, &hit);
}

bool OccludedAvx512(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks, const Query& q) {
    return Walk<Avx512Boxes, SimdTris<AvxEightLanes>, true>(nodes, blocks, q, nullptr);
}

}  // namespace render::bvh_detail

#else

namespace render::bvh_detail {

bool IntersectAvx512(const Bvh::Node*, const Bvh::LeafBlock*, const Query&, Hit&) { return false; }
bool OccludedAvx512(const Bvh::Node*, const Bvh::LeafBlock*, const Query&) { return false; }

}  // namespace render::bvh_detail

#endif

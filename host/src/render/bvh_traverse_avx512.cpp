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
    explicit Avx512Boxes(const Query& q) : slabs(q) {}

    unsigned operator()(const Bvh::Node& n, float tMin, float tMax, float* entry) const {
        __m256 exit;
        const __m256 e = slabs.Entries(n, tMin, tMax, entry, exit);
        const __mmask8 full = _mm256_test_epi32_mask(
            _mm256_load_si256(reinterpret_cast<const __m256i*>(n.child)), _mm256_set1_epi32(-1));
        return _mm256_mask_cmp_ps_mask(full, e, exit, _CMP_LE_OQ);
    }

    Slabs256 slabs;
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

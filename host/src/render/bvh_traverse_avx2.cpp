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
    explicit Avx2Boxes(const Query& q) : slabs(q) {}

    unsigned operator()(const Bvh::Node& n, float tMin, float tMax, float* entry) const {
        __m256 exit;
        const __m256 e = slabs.Entries(n, tMin, tMax, entry, exit);
        const __m256 met = _mm256_cmp_ps(e, exit, _CMP_LE_OQ);
        const __m256i empty = _mm256_cmpeq_epi32(
            _mm256_load_si256(reinterpret_cast<const __m256i*>(n.child)), _mm256_setzero_si256());
        return static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_andnot_ps(_mm256_castsi256_ps(empty), met)));
    }

    Slabs256 slabs;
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

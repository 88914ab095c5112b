// The BVH's plain C++ kernel: one child box after the other. The reference the SIMD
// kernels are tested against, and the kernel of builds without SSE2.
#include "bvh_kernels.h"

namespace render::bvh_detail {

namespace {

struct ScalarBoxes {
    explicit ScalarBoxes(const Query& q) : o(q.o), inv(q.inv) {}

    // Slab test by compare and select, as the SIMD kernels' min and max do it: a NaN slab
    // distance (0 * inf on a face) fails every comparison and is dropped.
    unsigned operator()(const Bvh::Node& n, float tMin, float tMax, float* entry) const {
        unsigned mask = 0;
        for (int lane = 0; lane < Bvh::kWidth; ++lane) {
            float e = tMin, x = tMax;
            for (int k = 0; k < 3; ++k) {
                const float t0 = (n.lo[k][lane] - o[k]) * inv[k];
                const float t1 = (n.hi[k][lane] - o[k]) * inv[k];
                const float nearT = t1 < t0 ? t1 : t0;
                const float farT = t0 > t1 ? t0 : t1;
                e = nearT > e ? nearT : e;
                x = farT < x ? farT : x;
            }
            entry[lane] = e;
            if (e <= x * kFarWiden && n.child[lane] != 0) mask |= 1u << lane;
        }
        return mask;
    }

    Point3 o, inv;
};

}  // namespace

bool IntersectScalar(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks, const Query& q,
                     Hit& hit) {
    return Walk<ScalarBoxes, ScalarTris, false>(nodes, blocks, q, &hit);
}

bool OccludedScalar(const Bvh::Node* nodes, const Bvh::LeafBlock* blocks, const Query& q) {
    return Walk<ScalarBoxes, ScalarTris, true>(nodes, blocks, q, nullptr);
}

}  // namespace render::bvh_detail

// The BVH's entry points: the kernel chosen once for this processor, and the queries.
#include "bvh_kernels.h"

namespace render {

namespace bvh_detail {

// The AVX2 file is compiled for AVX2 throughout (on every x86-64 build), so the
// question is asked here.
bool Avx2Usable() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

}  // namespace bvh_detail

namespace {

using namespace bvh_detail;

struct Kernel {
    IntersectFn intersect;
    OccludedFn occluded;
};

Kernel KernelFor(BvhKernel kernel) {
    switch (kernel) {
        case BvhKernel::Avx2:
            if (Avx2Usable()) return {IntersectAvx2, OccludedAvx2};
            break;
#if defined(__SSE2__)
        case BvhKernel::Sse2: return {IntersectSse2, OccludedSse2};
#endif
        default: break;
    }
    return {IntersectScalar, OccludedScalar};
}

Kernel BestKernel() {
#if defined(__SSE2__)
    return KernelFor(Avx2Usable() ? BvhKernel::Avx2 : BvhKernel::Sse2);
#else
    return KernelFor(BvhKernel::Scalar);
#endif
}

// Decided once at load. Every kernel gives the same bits, so the choice is only speed.
const Kernel g_best = BestKernel();

Query MakeQuery(const Point3& o, const Point3& d, float tMin, float tMax, int skip,
                const std::uint8_t* blocks) {
    return {o, d, Point3(1.0f / d.x, 1.0f / d.y, 1.0f / d.z), tMin, tMax, skip, blocks};
}

}  // namespace

bool Bvh::KernelAvailable(BvhKernel kernel) {
    switch (kernel) {
#if defined(__SSE2__)
        case BvhKernel::Sse2:
#endif
        case BvhKernel::Scalar: return true;
        case BvhKernel::Avx2: return Avx2Usable();
        default: return false;
    }
}

Bvh::Shape Bvh::GetShape() const {
    Shape s;
    s.nodes = nodes_.size();
    for (const Node& n : nodes_) {
        for (std::int32_t child : n.child) {
            s.children += child != 0;
            s.leaves += child < 0;
        }
    }
    return s;
}

bool Bvh::Intersect(const Point3& o, const Point3& d, float tMin, float tMax, int skip,
                    Hit& hit) const {
    if (nodes_.empty()) return false;
    return g_best.intersect(nodes_.data(), tris_.data(), MakeQuery(o, d, tMin, tMax, skip, nullptr),
                            hit);
}

bool Bvh::Occluded(const Point3& o, const Point3& d, float tMin, float tMax, int skip,
                   const std::uint8_t* blocks) const {
    if (nodes_.empty()) return false;
    return g_best.occluded(nodes_.data(), tris_.data(), MakeQuery(o, d, tMin, tMax, skip, blocks));
}

bool Bvh::IntersectWith(BvhKernel kernel, const Point3& o, const Point3& d, float tMin, float tMax,
                        int skip, Hit& hit) const {
    if (nodes_.empty() || !KernelAvailable(kernel)) return false;
    return KernelFor(kernel).intersect(nodes_.data(), tris_.data(),
                                       MakeQuery(o, d, tMin, tMax, skip, nullptr), hit);
}

bool Bvh::OccludedWith(BvhKernel kernel, const Point3& o, const Point3& d, float tMin, float tMax,
                       int skip, const std::uint8_t* blocks) const {
    if (nodes_.empty() || !KernelAvailable(kernel)) return false;
    return KernelFor(kernel).occluded(nodes_.data(), tris_.data(),
                                      MakeQuery(o, d, tMin, tMax, skip, blocks));
}

}  // namespace render

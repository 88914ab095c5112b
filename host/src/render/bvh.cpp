// The BVH's entry points: the kernel chosen once for this processor, and the queries.
#include "bvh_kernels.h"

#include <cmath>
#include <utility>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace render {

namespace bvh_detail {

// The AVX2 and AVX-512 files are compiled for their instruction sets throughout (on every
// x86-64 build), so the question is asked here.
bool Avx2Usable() {
#if defined(__x86_64__)
    // Needed because this can run from g_chosen's initialiser, possibly before the runtime has
    // filled in its processor data.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

namespace {

// CPUID is slow (a trap to the hypervisor on a virtual machine), so asked once.
bool Avx512Present() {
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // The OSXSAVE bit has to be checked first: xgetbv is an invalid instruction where the system
    // has not enabled it.
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_OSXSAVE) == 0) return false;
    // The OS saves the vector state: SSE, AVX, the mask registers and both 512-bit halves.
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    // All five bits, 0xE6 together, must be set: a system saving only SSE and AVX state, lo =
    // 0x07, leaves 0x06 and is refused even if the processor has AVX-512.
    constexpr unsigned kState = 0x2 | 0x4 | 0x20 | 0x40 | 0x80;
    if ((lo & kState) != kState) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    constexpr unsigned kFeatures = bit_AVX512F | bit_AVX512VL | bit_AVX512BW | bit_AVX512DQ;
    return (b & kFeatures) == kFeatures;
#else
    return false;
#endif
}

}  // namespace

bool Avx512Usable() {
    // A local static is initialised on the first call, once even among threads, so it also works
    // during static initialisation.
    static const bool usable = Avx512Present();
    return usable;
}

}  // namespace bvh_detail

namespace {

using namespace bvh_detail;

struct Kernel {
    IntersectFn intersect;
    OccludedFn occluded;
};

// A kernel this processor cannot run falls back to the scalar one, not to the next widest.
// IntersectWith and OccludedWith test KernelAvailable first, so they do not reach that fallback.
Kernel KernelFor(BvhKernel kernel) {
    switch (kernel) {
        case BvhKernel::Avx512:
            if (Avx512Usable()) return {IntersectAvx512, OccludedAvx512};
            break;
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

BvhKernel WidestKernel() {
    if (Avx512Usable()) return BvhKernel::Avx512;
    if (Avx2Usable()) return BvhKernel::Avx2;
#if defined(__SSE2__)
    return BvhKernel::Sse2;
#else
    return BvhKernel::Scalar;
#endif
}

// Decided once at load. Every kernel gives the same bits, so the choice is only speed.
const BvhKernel g_chosen = WidestKernel();
// Must stay below g_chosen: variables of one file are initialised in order of definition.
const Kernel g_best = KernelFor(g_chosen);

Query MakeQuery(const Point3& o, const Point3& d, float tMin, float tMax, int skip,
                const std::uint8_t* blocks) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // kz is the direction's largest axis, so for a nonzero direction the divisions by d[kz] are
    // not by zero and the two ratios stay within -1 and 1. For d = (1, -4, 2), kz is 1, kx 2 and
    // ky 0; d[kz] is negative, so kx and ky swap to 0 and 2, and the ratios are -0.25 and -0.5.
    // The swap keeps the triangles' winding in the projection.
    const int kz = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    int kx = kz == 2 ? 0 : kz + 1, ky = kx == 2 ? 0 : kx + 1;
    if (d[kz] < 0.0f) std::swap(kx, ky);
    return {o,
            d,
            Point3(1.0f / d.x, 1.0f / d.y, 1.0f / d.z),
            kx,
            ky,
            kz,
            d[kx] / d[kz],
            d[ky] / d[kz],
            1.0f / d[kz],
            o[kx],
            o[ky],
            o[kz],
            tMin,
            tMax,
            skip,
            blocks};
}

}  // namespace

// Has to agree with the cases of KernelFor, or a caller asking for one kernel would silently get
// the scalar one.
bool Bvh::KernelAvailable(BvhKernel kernel) {
    switch (kernel) {
#if defined(__SSE2__)
        case BvhKernel::Sse2:
#endif
        case BvhKernel::Scalar: return true;
        case BvhKernel::Avx2: return Avx2Usable();
        case BvhKernel::Avx512: return Avx512Usable();
        default: return false;
    }
}

BvhKernel Bvh::ChosenKernel() { return g_chosen; }

Bvh::Shape Bvh::GetShape() const {
    Shape s;
    s.nodes = nodes_.size();
    for (const Node& n : nodes_) {
        // Zero marks an empty lane, as node 0 is the root and nobody's child. Leaf references are
        // negative: one triangle starting at 0 is ~0, or -1. Leaves are therefore counted among
        // the children too.
        for (std::int32_t child : n.child) {
            s.children += child != 0;
            s.leaves += child < 0;
        }
    }
    return s;
}

bool Bvh::Intersect(const Point3& o, const Point3& d, float tMin, float tMax, int skip,
                    Hit& hit) const {
    // An empty tree has no root to read; hit is left as it was.
    if (nodes_.empty()) return false;
    return g_best.intersect(nodes_.data(), blocks_.data(),
                            MakeQuery(o, d, tMin, tMax, skip, nullptr), hit);
}

bool Bvh::Occluded(const Point3& o, const Point3& d, float tMin, float tMax, int skip,
                   const std::uint8_t* blocks) const {
    if (nodes_.empty()) return false;
    return g_best.occluded(nodes_.data(), blocks_.data(),
                           MakeQuery(o, d, tMin, tMax, skip, blocks));
}

bool Bvh::IntersectWith(BvhKernel kernel, const Point3& o, const Point3& d, float tMin, float tMax,
                        int skip, Hit& hit) const {
    // An unavailable kernel answers false just as a miss does, so callers that need to tell them
    // apart must ask KernelAvailable.
    if (nodes_.empty() || !KernelAvailable(kernel)) return false;
    return KernelFor(kernel).intersect(nodes_.data(), blocks_.data(),
                                       MakeQuery(o, d, tMin, tMax, skip, nullptr), hit);
}

bool Bvh::OccludedWith(BvhKernel kernel, const Point3& o, const Point3& d, float tMin, float tMax,
                       int skip, const std::uint8_t* blocks) const {
    if (nodes_.empty() || !KernelAvailable(kernel)) return false;
    return KernelFor(kernel).occluded(nodes_.data(), blocks_.data(),
                                      MakeQuery(o, d, tMin, tMax, skip, blocks));
}

}  // namespace render

// noise4 entry point: the test override, the choice of kernel, and the final clamp.
#include "sdk/noise.h"
#include "hostapp/gradient_noise/noise_testing.h"
#include "noise4_kernels.h"

#include <atomic>

namespace noise4_detail {

std::atomic<Noise4Override> g_override{nullptr};
std::atomic<void*> g_overrideUser{nullptr};

// The hot path's relaxed load only says an override is set; this acquire re-load pairs
// with the release store, so the user pointer read after it belongs to the same call.
[[gnu::noinline, gnu::cold]] float CallOverride(Point3 p, float t) {
    const Noise4Override fn = g_override.load(std::memory_order_acquire);
    if (fn == nullptr) {
#if defined(__SSE2__)
        return Clamp(UnclampedSse2(Pack(p, t)));
#else
        return Clamp(UnclampedScalar(p.x, p.y, p.z, t));
#endif
    }
    return fn(g_overrideUser.load(std::memory_order_relaxed), p, t);
}

#if defined(__SSE2__)
[[gnu::noinline, gnu::cold]] float CallOverride(__m128 xyzw) {
    alignas(16) float c[4];
    _mm_store_ps(c, xyzw);
    return CallOverride(Point3(c[0], c[1], c[2]), c[3]);
}
#endif

}  // namespace noise4_detail

namespace {

using namespace noise4_detail;

#if defined(__SSE2__)
using Noise4Fn = float (*)(Noise4Arg, float);

// All kernels give the same bits, so which one answers is only a matter of speed.
Noise4Fn BestKernel() {
    if (Avx2Usable()) return Noise4Avx2;
    if (Sse41Usable()) return Noise4Sse41;
    return Noise4Sse2;
}

// Decided once at load; before that (static initialisers of other libraries) the SSE2
// kernel answers, which gives the same bits. Each entry is the whole of noise4, so a
// sample costs one call beyond this one.
const Noise4Fn g_best = BestKernel();
#endif

}  // namespace

#if defined(__SSE2__)
float noise4(Point3 p, float t) {
    const Noise4Arg a = ArgOf(p, t);
    return g_best != nullptr ? g_best(a, t) : Noise4Sse2(a, t);
}
#else
float noise4(Point3 p, float t) {
    if (g_override.load(std::memory_order_relaxed) != nullptr) [[unlikely]] {
        return CallOverride(p, t);
    }
    return Clamp(UnclampedScalar(p.x, p.y, p.z, t));
}
#endif

void SetNoise4OverrideForTesting(Noise4Override fn, void* user) {
    g_overrideUser.store(user, std::memory_order_relaxed);
    g_override.store(fn, std::memory_order_release);
}

bool Noise4KernelAvailableForTesting(Noise4Kernel kernel) {
    switch (kernel) {
        case Noise4Kernel::Scalar:
#if defined(__SSE2__)
        case Noise4Kernel::Sse2:
#endif
            return true;
#if defined(__SSE2__)
        case Noise4Kernel::Sse41: return Sse41Usable();
        case Noise4Kernel::Avx2: return Avx2Usable();
#else
        default: return false;
#endif
    }
    return false;
}

float Noise4WithKernelForTesting(Noise4Kernel kernel, Point3 p, float t) {
    if (!Noise4KernelAvailableForTesting(kernel)) {
        kernel = Noise4Kernel::Scalar;
    }
    switch (kernel) {
#if defined(__SSE2__)
        case Noise4Kernel::Sse2: return Clamp(UnclampedSse2(Pack(p, t)));
        case Noise4Kernel::Sse41: return Clamp(UnclampedSse41(Pack(p, t)));
        case Noise4Kernel::Avx2: return Clamp(UnclampedAvx2(Pack(p, t)));
#endif
        default: return Clamp(UnclampedScalar(p.x, p.y, p.z, t));
    }
}

float Noise4UnclampedForTesting(Point3 p, float t) {
#if defined(__SSE2__)
    const __m128 v = Pack(p, t);
    if (Avx2Usable()) return UnclampedAvx2(v);
    if (Sse41Usable()) return UnclampedSse41(v);
    return UnclampedSse2(v);
#else
    return UnclampedScalar(p.x, p.y, p.z, t);
#endif
}

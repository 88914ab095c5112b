// noise4 entry point: the test override, the choice of kernel, and the final clamp.
#include "maxsdk/noise.h"
#include "maxsdk/noise_testing.h"
#include "noise4_kernels.h"

#include <atomic>
#include <cstring>

namespace {

// Test-only override (see noise_testing.h). user is published before fn.
std::atomic<Noise4Override> g_override{nullptr};
std::atomic<void*> g_overrideUser{nullptr};

// Decided once at load; before that (static initialisers of other libraries) the
// SSE2 kernel answers, which gives the same bits.
#if defined(__SSE2__)
const bool g_useAvx2 = noise4_detail::Avx2Usable();
#endif

#if defined(__SSE2__)
// (x, y, z, t) in one register. x and y are copied as one 64-bit piece because the
// calling convention already passes them so; lane by lane GCC goes through the stack.
__m128 Pack(Point3 p, float t) {
    double xy;
    std::memcpy(&xy, &p, sizeof xy);
    const __m128 zt = _mm_unpacklo_ps(_mm_set1_ps(p.z), _mm_set1_ps(t));
    return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)), zt);
}
#endif

float Unclamped(Point3 p, float t) {
#if defined(__SSE2__)
    const __m128 v = Pack(p, t);
    return g_useAvx2 ? noise4_detail::UnclampedAvx2(v) : noise4_detail::UnclampedSse2(v);
#else
    return noise4_detail::UnclampedScalar(p.x, p.y, p.z, t);
#endif
}

// Only cells whose gradients nearly all point at one spot pass 1 (see kScale). The
// kernels never return NaN, so min and max clamp exactly as the comparisons would.
float Clamp(float v) {
#if defined(__SSE2__)
    const __m128 c = _mm_min_ss(_mm_set_ss(v), _mm_set_ss(1.0f));
    return _mm_cvtss_f32(_mm_max_ss(c, _mm_set_ss(-1.0f)));
#else
    v = v > 1.0f ? 1.0f : v;
    v = v < -1.0f ? -1.0f : v;
    return v;
#endif
}

// The hot path's relaxed load only says an override is set; this acquire re-load pairs
// with the release store, so the user pointer read after it belongs to the same call.
[[gnu::noinline, gnu::cold]] float CallOverride(Point3 p, float t) {
    const Noise4Override fn = g_override.load(std::memory_order_acquire);
    if (fn == nullptr) {
        return Clamp(Unclamped(p, t));
    }
    return fn(g_overrideUser.load(std::memory_order_relaxed), p, t);
}

}  // namespace

float noise4(Point3 p, float t) {
    if (g_override.load(std::memory_order_relaxed) != nullptr) [[unlikely]] {
        return CallOverride(p, t);
    }
    return Clamp(Unclamped(p, t));
}

void SetNoise4OverrideForTesting(Noise4Override fn, void* user) {
    g_overrideUser.store(user, std::memory_order_relaxed);
    g_override.store(fn, std::memory_order_release);
}

bool Noise4KernelAvailableForTesting(Noise4Kernel kernel) {
    switch (kernel) {
    case Noise4Kernel::Scalar:
        return true;
    case Noise4Kernel::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case Noise4Kernel::Avx2:
#if defined(__SSE2__)
        return noise4_detail::Avx2Usable();
#else
        return false;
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
    case Noise4Kernel::Sse2:
        return Clamp(noise4_detail::UnclampedSse2(Pack(p, t)));
    case Noise4Kernel::Avx2:
        return Clamp(noise4_detail::UnclampedAvx2(Pack(p, t)));
#endif
    default:
        return Clamp(noise4_detail::UnclampedScalar(p.x, p.y, p.z, t));
    }
}

float Noise4UnclampedForTesting(Point3 p, float t) {
    return Unclamped(p, t);
}

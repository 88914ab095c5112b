// noise4 entry point: the test override, the choice of kernel, and the final clamp.
#include "maxsdk/noise.h"
#include "maxsdk/noise_testing.h"
#include "noise4_kernels.h"

#include <atomic>

namespace {

// Test-only override (see noise_testing.h). user is published before fn.
std::atomic<Noise4Override> g_override{nullptr};
std::atomic<void*> g_overrideUser{nullptr};

// Decided once at load; before that (static initialisers of other libraries) the
// SSE2 kernel answers, which gives the same bits.
const bool g_useAvx2 = noise4_detail::Avx2Usable();

float Unclamped(float x, float y, float z, float w) {
#if defined(__SSE2__)
    return g_useAvx2 ? noise4_detail::UnclampedAvx2(x, y, z, w)
                     : noise4_detail::UnclampedSse2(x, y, z, w);
#else
    return noise4_detail::UnclampedScalar(x, y, z, w);
#endif
}

// Only cells whose gradients nearly all point at one spot pass 1 (see kScale).
float Clamp(float v) {
    v = v > 1.0f ? 1.0f : v;
    v = v < -1.0f ? -1.0f : v;
    return v;
}

// The hot path's relaxed load only says an override is set; this acquire re-load pairs
// with the release store, so the user pointer read after it belongs to the same call.
[[gnu::noinline, gnu::cold]] float CallOverride(Point3 p, float t) {
    const Noise4Override fn = g_override.load(std::memory_order_acquire);
    if (fn == nullptr) {
        return Clamp(Unclamped(p.x, p.y, p.z, t));
    }
    return fn(g_overrideUser.load(std::memory_order_relaxed), p, t);
}

}  // namespace

float noise4(Point3 p, float t) {
    if (g_override.load(std::memory_order_relaxed) != nullptr) [[unlikely]] {
        return CallOverride(p, t);
    }
    return Clamp(Unclamped(p.x, p.y, p.z, t));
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
        return noise4_detail::Avx2Usable();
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
        return Clamp(noise4_detail::UnclampedSse2(p.x, p.y, p.z, t));
#endif
    case Noise4Kernel::Avx2:
        return Clamp(noise4_detail::UnclampedAvx2(p.x, p.y, p.z, t));
    default:
        return Clamp(noise4_detail::UnclampedScalar(p.x, p.y, p.z, t));
    }
}

float Noise4UnclampedForTesting(Point3 p, float t) {
    return Unclamped(p.x, p.y, p.z, t);
}

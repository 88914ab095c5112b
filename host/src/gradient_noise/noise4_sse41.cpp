// SSE4.1 kernel of noise4: the SSE2 kernel's lanes with a rounding floor, a 32-bit
// multiply and a blend. The whole file is compiled for SSE4.1 so the shared inline
// layout takes those instructions on; the kernel is only chosen after a CPU check.
#include "noise4_kernels.h"

#if defined(__SSE2__)
#include <immintrin.h>

#include <atomic>
#include <cstdint>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.1")
#endif

#include "noise4_lanes4.h"

namespace noise4_detail {
namespace {

struct Sse41Ops {
    // floor is exact, and beyond the int32 range the conversion yields INT32_MIN for
    // either sign, as the SSE2 clamped correction does; from 2^23 on v - floor is 0.
    [[gnu::always_inline]] static inline void Split(__m128 v, __m128i& lower, __m128& f0) {
        const __m128 floor = _mm_floor_ps(v);
        lower = _mm_cvttps_epi32(floor);
        f0 = _mm_sub_ps(v, floor);
    }
    [[gnu::always_inline]] static inline __m128i Mul(__m128i a, __m128i b) {
        return _mm_mullo_epi32(a, b);
    }
    // Chooses b over a where bit 31 of bits is set.
    [[gnu::always_inline]] static inline __m128 Select(__m128 a, __m128 b, __m128i bits) {
        return _mm_blendv_ps(a, b, _mm_castsi128_ps(bits));
    }
};

}  // namespace

float UnclampedSse41(__m128 v) { return Kernel4<Sse41Ops>(v); }

float Noise4Sse41(Noise4Arg a, float t) {
    const __m128 v = Packed(a, t);
    if (g_override.load(std::memory_order_relaxed) != nullptr) [[unlikely]] {
        return CallOverride(v);
    }
    return Clamp(Kernel4<Sse41Ops>(v));
}

}  // namespace noise4_detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // __SSE2__

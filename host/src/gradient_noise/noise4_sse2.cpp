// SSE2 kernel of noise4: the 16 lattice corners of a 4-D cell in parallel lanes. SSE2
// is the x86-64 baseline, so this kernel needs no dispatch; the SSE4.1 and AVX2 ones,
// each in its own file, are compiled for their targets and only chosen after a CPU
// check. None may use FMA: all must reproduce the scalar reference bit for bit. Integer
// hash steps may be arranged differently (their results are exact); float steps may not.
#include "noise4_kernels.h"

#if defined(__SSE2__)
#include <immintrin.h>

#include "noise4_lanes4.h"
#endif

#include <cstdint>

namespace noise4_detail {

#if defined(__SSE2__)
namespace {

struct Sse2Ops {
    // Floor by truncation and correction; values below the int32 range are clamped so
    // the correction cannot wrap them.
    [[gnu::always_inline]] static inline void Split(__m128 v, __m128i& lower, __m128& f0) {
        const __m128 clamped = _mm_max_ps(v, _mm_set1_ps(-2147483648.0f));
        const __m128i truncated = _mm_cvttps_epi32(clamped);
        const __m128 truncatedF = _mm_cvtepi32_ps(truncated);
        const __m128 above = _mm_cmpgt_ps(truncatedF, clamped);
        lower = _mm_add_epi32(truncated, _mm_castps_si128(above));
        const __m128 floor = _mm_sub_ps(truncatedF, _mm_and_ps(above, _mm_set1_ps(1.0f)));
        const __m128 absv = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
        const __m128 integral = _mm_cmpge_ps(absv, _mm_set1_ps(kIntegralFrom));
        f0 = _mm_max_ps(_mm_andnot_ps(integral, _mm_sub_ps(v, floor)), _mm_setzero_ps());
    }
    [[gnu::always_inline]] static inline __m128i Mul(__m128i a, __m128i b) { return MulLo32(a, b); }
    // Chooses b over a where bit 31 of bits is set.
    [[gnu::always_inline]] static inline __m128 Select(__m128 a, __m128 b, __m128i bits) {
        const __m128 mask = _mm_castsi128_ps(_mm_srai_epi32(bits, 31));
        return _mm_xor_ps(a, _mm_and_ps(_mm_xor_ps(a, b), mask));
    }
};

}  // namespace

float UnclampedSse2(__m128 v) { return Kernel4<Sse2Ops>(v); }

float Noise4Sse2(Noise4Arg a, float t) {
    const __m128 v = Packed(a, t);
    if (g_override.load(std::memory_order_relaxed) != nullptr) [[unlikely]] {
        return CallOverride(v);
    }
    return Clamp(Kernel4<Sse2Ops>(v));
}

bool Sse41Usable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1") != 0;
}

#endif  // __SSE2__

}  // namespace noise4_detail

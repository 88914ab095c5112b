// AVX2 kernel of noise4: the 16 corners of a 4-D cell in two vectors of eight lanes.
// Only chosen after a CPU check. The Windows compiler does not realign the stack for
// 32-byte values, so nothing of 256 bits may be spilled here: a test reads this file's
// object code for stack accesses of ymm registers (noise4_avx2_stack_check.cmake).
#include "noise4_kernels.h"

#if defined(NOISE4_HAVE_AVX2)
#include <immintrin.h>

#include <atomic>
#include <bit>
#include <cstdint>

#include "noise4_lanes4.h"
#endif

namespace noise4_detail {

#if defined(NOISE4_HAVE_AVX2)
namespace {

#define NOISE4_AVX2 __attribute__((target("avx2")))

NOISE4_AVX2 inline __m256i Idx(int a, int b, int c, int d, int e, int f, int g, int h) {
    return _mm256_setr_epi32(a, b, c, d, e, f, g, h);
}

NOISE4_AVX2 inline __m256 Twice(__m128 v) { return _mm256_set_m128(v, v); }
NOISE4_AVX2 inline __m256i Twice(__m128i v) { return _mm256_set_m128i(v, v); }

// Picks lanes within each 128-bit half (the halves may pick differently). Crossing
// between halves costs several cycles more on the critical path, so per-axis values
// are first doubled into both halves and only ever picked within a half.
NOISE4_AVX2 inline __m256 Pick(__m256 v, __m256i idx) { return _mm256_permutevar_ps(v, idx); }
NOISE4_AVX2 inline __m256i Pick(__m256i v, __m256i idx) {
    return _mm256_castps_si256(_mm256_permutevar_ps(_mm256_castsi256_ps(v), idx));
}
// The same pick in both halves, as an immediate: no index vector to build.
template <int Lanes>
NOISE4_AVX2 inline __m256 Pick(__m256 v) {
    return _mm256_permute_ps(v, Lanes);
}
template <int Lanes>
NOISE4_AVX2 inline __m256i Pick(__m256i v) {
    return _mm256_castps_si256(_mm256_permute_ps(_mm256_castsi256_ps(v), Lanes));
}
constexpr int ALONG_X = _MM_SHUFFLE(1, 0, 1, 0);  // of (x0 x1 y0 y1)
constexpr int ALONG_Y = _MM_SHUFFLE(3, 3, 2, 2);  // of (x0 x1 y0 y1)
constexpr int LANE_W0 = _MM_SHUFFLE(2, 2, 2, 2);  // of (z0 z1 w0 w1)
constexpr int LANE_W1 = _MM_SHUFFLE(3, 3, 3, 3);  // of (z0 z1 w0 w1)

// The corner multiplier's bits as a float: broadcast from memory in one instruction,
// where a set1 of an immediate is built in three.
constexpr float CORNER_MUL_BITS = std::bit_cast<float>(kCornerMul);

// Two vectors of eight corners: lanes bx + 2 by + 4 bz, vectors bw. Per-axis values of
// the lower and upper lines are paired as (x0 x1 y0 y1) and (z0 z1 w0 w1), each in both
// halves, and then spread to the lanes.
// The sum lands in lane 0. A NaN or infinite coordinate gives a NaN fraction, and every
// corner's weight has a factor of each axis, so such a point sums to NaN and only then:
// the caller's one test at the end replaces the up-front check, off the critical path.
[[gnu::always_inline]] NOISE4_AVX2 inline __m128 SumAvx2(__m128 v) {
    // floor is exact, and beyond the int32 range the conversion yields INT32_MIN for
    // either sign, as the SSE2 kernel's clamped correction does.
    const __m128 floor = _mm_floor_ps(v);
    const __m128i lower = _mm_cvttps_epi32(floor);
    const __m128 f0 = _mm_sub_ps(v, floor);

    const __m256i alongZ = Idx(0, 0, 0, 0, 1, 1, 1, 1);  // of (z0 z1 w0 w1)

    // Axis hashes of the lower and upper lines, upper = lower + K before the xorshift.
    const __m128i k = _mm_setr_epi32(static_cast<int>(kAxisMul[0]), static_cast<int>(kAxisMul[1]),
                                     static_cast<int>(kAxisMul[2]), static_cast<int>(kAxisMul[3]));
    const __m128i lowerK = _mm_mullo_epi32(lower, k);
    const __m128i upperK = _mm_add_epi32(lowerK, k);
    const __m128i lo = _mm_xor_si128(lowerK, _mm_srli_epi32(lowerK, 15));
    const __m128i hi = _mm_xor_si128(upperK, _mm_srli_epi32(upperK, 15));
    const __m256i xyLines = Twice(_mm_unpacklo_epi32(lo, hi));
    const __m256i zwLines = Twice(_mm_unpackhi_epi32(lo, hi));
    const __m256i xyz = _mm256_xor_si256(
        _mm256_xor_si256(Pick<ALONG_X>(xyLines), Pick<ALONG_Y>(xyLines)), Pick(zwLines, alongZ));
    const __m256i mul = _mm256_castps_si256(_mm256_broadcast_ss(&CORNER_MUL_BITS));
    const __m256i h0 = _mm256_mullo_epi32(_mm256_xor_si256(xyz, Pick<LANE_W0>(zwLines)), mul);
    const __m256i h1 = _mm256_mullo_epi32(_mm256_xor_si256(xyz, Pick<LANE_W1>(zwLines)), mul);

    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 f1 = _mm_sub_ps(f0, one);
    const __m256 dxy = Twice(_mm_unpacklo_ps(f0, f1));
    const __m256 dzw = Twice(_mm_unpackhi_ps(f0, f1));
    const __m256 dx = Pick<ALONG_X>(dxy);
    const __m256 dy = Pick<ALONG_Y>(dxy);
    // Per 128-bit half the z/w table (z, w, -z, -w), indexed by hash bits 29..28.
    const __m256 tableSigns = _mm256_setr_ps(0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.0f, -0.0f, -0.0f);
    const __m256 zw0 = _mm256_xor_ps(Pick(dzw, Idx(0, 2, 0, 2, 1, 2, 1, 2)), tableSigns);
    const __m256 zw1 = _mm256_xor_ps(Pick(dzw, Idx(0, 3, 0, 3, 1, 3, 1, 3)), tableSigns);
    const __m256 sign = _mm256_castsi256_ps(_mm256_set1_epi32(INT32_MIN));

    const __m128 fade = Fade(f0);
    const __m128 rest = _mm_sub_ps(one, fade);
    const __m256 wxy = Twice(_mm_unpacklo_ps(rest, fade));
    const __m256 wzw = Twice(_mm_unpackhi_ps(rest, fade));
    const __m256 wxyz =
        _mm256_mul_ps(_mm256_mul_ps(Pick<ALONG_X>(wxy), Pick<ALONG_Y>(wxy)), Pick(wzw, alongZ));
    const __m256 wwScaled = _mm256_mul_ps(wzw, _mm256_set1_ps(kScale));
    const __m256 wt0 = _mm256_mul_ps(wxyz, Pick<LANE_W0>(wwScaled));
    const __m256 wt1 = _mm256_mul_ps(wxyz, Pick<LANE_W1>(wwScaled));

    const auto term = [&](__m256i h, __m256 zw, __m256 wt) NOISE4_AVX2 {
        const __m256 xOrY = _mm256_blendv_ps(dx, dy, _mm256_castsi256_ps(_mm256_slli_epi32(h, 1)));
        const __m256 gxy = _mm256_xor_ps(xOrY, _mm256_and_ps(_mm256_castsi256_ps(h), sign));
        const __m256 gzw = _mm256_permutevar_ps(zw, _mm256_srli_epi32(h, 28));
        return _mm256_mul_ps(_mm256_add_ps(gxy, gzw), wt);
    };
    const __m256 lanes = _mm256_add_ps(term(h0, zw0, wt0), term(h1, zw1, wt1));
    const __m128 quad = _mm_add_ps(_mm256_castps256_ps128(lanes), _mm256_extractf128_ps(lanes, 1));
    const __m128 pair = _mm_add_ps(quad, _mm_movehl_ps(quad, quad));
    return _mm_add_ss(pair, Broadcast<1>(pair));
}

// 0 where the sum is NaN (a non-finite point), else the sum itself.
NOISE4_AVX2 inline __m128 ZeroIfNaN(__m128 result, __m128 sum) {
    return _mm_and_ps(result, _mm_cmpord_ss(sum, sum));
}

}  // namespace

NOISE4_AVX2 float UnclampedAvx2(__m128 v) {
    const __m128 sum = SumAvx2(v);
    return _mm_cvtss_f32(ZeroIfNaN(sum, sum));
}

NOISE4_AVX2 float Noise4Avx2(Noise4Arg a, float t) {
    const __m128 v = Packed(a, t);
    if (g_override.load(std::memory_order_relaxed) != nullptr) [[unlikely]] {
        return CallOverride(v);
    }
    // min and max turn a NaN into 1, which the mask then clears.
    const __m128 sum = SumAvx2(v);
    const __m128 clamped = _mm_max_ss(_mm_min_ss(sum, _mm_set_ss(1.0f)), _mm_set_ss(-1.0f));
    return _mm_cvtss_f32(ZeroIfNaN(clamped, sum));
}

bool Avx2Usable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#elif defined(__SSE2__)
bool Avx2Usable() { return false; }
float UnclampedAvx2(__m128 v) { return UnclampedSse2(v); }
float Noise4Avx2(Noise4Arg a, float t) { return Noise4Sse2(a, t); }
#endif

}  // namespace noise4_detail

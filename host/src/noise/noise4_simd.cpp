// SIMD kernels of noise4: the 16 lattice corners of a 4-D cell in parallel lanes.
// SSE2 is the x86-64 baseline, so that kernel needs no dispatch; the AVX2 kernel is
// compiled with a target attribute and only chosen after a CPU check. Neither may use
// FMA: both must reproduce the scalar reference bit for bit. Integer hash steps may be
// arranged differently (their results are exact); float steps may not.
#include "noise4_kernels.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <cstdint>

namespace noise4_detail {

#if defined(__SSE2__)
namespace {

inline __m128i Set4(const std::uint32_t (&v)[4]) {
    return _mm_setr_epi32(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                          static_cast<int>(v[3]));
}

template <int Lane>
inline __m128 Broadcast(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

template <int Lane>
inline __m128i BroadcastI(__m128i v) {
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

inline bool AnyNonFinite(__m128 v) {
    const __m128i bits = _mm_and_si128(_mm_castps_si128(v), _mm_set1_epi32(0x7FFFFFFF));
    return _mm_movemask_epi8(_mm_cmpgt_epi32(bits, _mm_set1_epi32(0x7F7FFFFF))) != 0;
}

inline __m128 Fade(__m128 f) {
    const __m128 f3 = _mm_mul_ps(_mm_mul_ps(f, f), f);
    const __m128 poly = _mm_add_ps(
        _mm_mul_ps(f, _mm_sub_ps(_mm_mul_ps(f, _mm_set1_ps(6.0f)), _mm_set1_ps(15.0f))),
        _mm_set1_ps(10.0f));
    return _mm_mul_ps(f3, poly);
}

// Lanes (a.x, b.x, a.x, b.x) and (a.y, a.y, b.y, b.y): the x and y halves of the
// four-lane corner layout built from lower-line values a and upper-line values b.
inline void SpreadXY(__m128 a, __m128 b, __m128& alongX, __m128& alongY) {
    const __m128 ab = _mm_unpacklo_ps(a, b);
    alongX = _mm_movelh_ps(ab, ab);
    alongY = _mm_shuffle_ps(ab, ab, _MM_SHUFFLE(3, 3, 2, 2));
}

// Low 32 bits of a 32 x 32 multiply, from SSE2's two 32 x 32 -> 64 multiplies.
inline __m128i MulLo32(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

inline __m128 Flip(__m128 d, __m128i bits) {
    return _mm_xor_ps(d, _mm_castsi128_ps(_mm_and_si128(bits, _mm_set1_epi32(INT32_MIN))));
}

}  // namespace

// Four vectors of four corners: lanes bx + 2 by, vectors (bz, bw).
float UnclampedSse2(__m128 v) {
    if (AnyNonFinite(v)) {
        return 0.0f;
    }
    // Floor by truncation and correction; values below the int32 range are clamped so
    // the correction cannot wrap them.
    const __m128 clamped = _mm_max_ps(v, _mm_set1_ps(-2147483648.0f));
    const __m128i truncated = _mm_cvttps_epi32(clamped);
    const __m128 truncatedF = _mm_cvtepi32_ps(truncated);
    const __m128 above = _mm_cmpgt_ps(truncatedF, clamped);
    const __m128i lower = _mm_add_epi32(truncated, _mm_castps_si128(above));
    const __m128 floor = _mm_sub_ps(truncatedF, _mm_and_ps(above, _mm_set1_ps(1.0f)));
    const __m128 absv = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128 integral = _mm_cmpge_ps(absv, _mm_set1_ps(kIntegralFrom));
    const __m128 f0 = _mm_max_ps(_mm_andnot_ps(integral, _mm_sub_ps(v, floor)), _mm_setzero_ps());

    // Axis hashes of the lower and upper lines, upper = lower + K before the xorshift.
    const __m128i k = Set4(kAxisMul);
    const __m128i lowerK = MulLo32(lower, k);
    const __m128i upperK = _mm_add_epi32(lowerK, k);
    const __m128i lo = _mm_xor_si128(lowerK, _mm_srli_epi32(lowerK, 15));
    const __m128i hi = _mm_xor_si128(upperK, _mm_srli_epi32(upperK, 15));
    const __m128i xyLines = _mm_unpacklo_epi32(lo, hi);  // x0 x1 y0 y1
    const __m128i zwLines = _mm_unpackhi_epi32(lo, hi);  // z0 z1 w0 w1
    const __m128i xy = _mm_xor_si128(_mm_shuffle_epi32(xyLines, _MM_SHUFFLE(1, 0, 1, 0)),
                                     _mm_shuffle_epi32(xyLines, _MM_SHUFFLE(3, 3, 2, 2)));
    // Lane bz + 2 bw.
    const __m128i zw = _mm_xor_si128(_mm_shuffle_epi32(zwLines, _MM_SHUFFLE(1, 0, 1, 0)),
                                     _mm_shuffle_epi32(zwLines, _MM_SHUFFLE(3, 3, 2, 2)));
    const __m128i mul = _mm_set1_epi32(static_cast<int>(kCornerMul));
    const __m128i h00 = MulLo32(_mm_xor_si128(xy, BroadcastI<0>(zw)), mul);
    const __m128i h10 = MulLo32(_mm_xor_si128(xy, BroadcastI<1>(zw)), mul);
    const __m128i h01 = MulLo32(_mm_xor_si128(xy, BroadcastI<2>(zw)), mul);
    const __m128i h11 = MulLo32(_mm_xor_si128(xy, BroadcastI<3>(zw)), mul);

    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 f1 = _mm_sub_ps(f0, one);
    const __m128 fade = Fade(f0);
    const __m128 rest = _mm_sub_ps(one, fade);
    __m128 dx, dy, wx, wy;
    SpreadXY(f0, f1, dx, dy);
    SpreadXY(rest, fade, wx, wy);
    const __m128 wxy = _mm_mul_ps(wx, wy);
    const __m128 wz0 = _mm_mul_ps(wxy, Broadcast<2>(rest));
    const __m128 wz1 = _mm_mul_ps(wxy, Broadcast<2>(fade));
    const __m128 scale = _mm_set1_ps(kScale);
    const __m128 ww0 = _mm_mul_ps(Broadcast<3>(rest), scale);
    const __m128 ww1 = _mm_mul_ps(Broadcast<3>(fade), scale);
    const __m128 dz0 = Broadcast<2>(f0), dz1 = Broadcast<2>(f1);
    const __m128 dw0 = Broadcast<3>(f0), dw1 = Broadcast<3>(f1);

    // Chooses b over a where bit 31 of bits is set.
    const auto select = [](__m128 a, __m128 b, __m128i bits) {
        const __m128 mask = _mm_castsi128_ps(_mm_srai_epi32(bits, 31));
        return _mm_xor_ps(a, _mm_and_ps(_mm_xor_ps(a, b), mask));
    };
    const auto term = [&](__m128i h, __m128 dz, __m128 dw, __m128 wz, __m128 ww) {
        const __m128 gxy = Flip(select(dx, dy, _mm_slli_epi32(h, 1)), h);
        const __m128 gzw = Flip(select(dz, dw, _mm_slli_epi32(h, 3)), _mm_slli_epi32(h, 2));
        return _mm_mul_ps(_mm_add_ps(gxy, gzw), _mm_mul_ps(wz, ww));
    };
    const __m128 lowZ = _mm_add_ps(term(h00, dz0, dw0, wz0, ww0), term(h01, dz0, dw1, wz0, ww1));
    const __m128 highZ = _mm_add_ps(term(h10, dz1, dw0, wz1, ww0), term(h11, dz1, dw1, wz1, ww1));
    const __m128 quad = _mm_add_ps(lowZ, highZ);
    const __m128 pair = _mm_add_ps(quad, _mm_movehl_ps(quad, quad));
    return _mm_cvtss_f32(_mm_add_ss(pair, Broadcast<1>(pair)));
}

#if defined(__x86_64__) && !defined(_WIN32)
// Not on Windows: GCC there does not realign the stack for 32-byte spills of ymm
// registers, and the SSE2 kernel gives the same bits anyway.
#define NOISE4_HAVE_AVX2 1

namespace {

#define NOISE4_AVX2 __attribute__((target("avx2")))

NOISE4_AVX2 inline __m256i Idx(int a, int b, int c, int d, int e, int f, int g, int h) {
    return _mm256_setr_epi32(a, b, c, d, e, f, g, h);
}

template <typename V>
NOISE4_AVX2 inline V Permute(V v, __m256i idx);

template <>
NOISE4_AVX2 inline __m256 Permute(__m256 v, __m256i idx) {
    return _mm256_permutevar8x32_ps(v, idx);
}

template <>
NOISE4_AVX2 inline __m256i Permute(__m256i v, __m256i idx) {
    return _mm256_permutevar8x32_epi32(v, idx);
}

}  // namespace

// Two vectors of eight corners: lanes bx + 2 by + 4 bz, vectors bw. Per-axis values
// are first paired as (x0 x1 y0 y1 z0 z1 w0 w1) and then spread to the lanes.
NOISE4_AVX2 float UnclampedAvx2(__m128 v) {
    if (AnyNonFinite(v)) {
        return 0.0f;
    }
    // floor is exact, and beyond the int32 range the conversion yields INT32_MIN for
    // either sign, as the SSE2 kernel's clamped correction does.
    const __m128 floor = _mm_floor_ps(v);
    const __m128i lower = _mm_cvttps_epi32(floor);
    const __m128 f0 = _mm_sub_ps(v, floor);

    const __m256i toPairs = Idx(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i alongX = Idx(0, 1, 0, 1, 0, 1, 0, 1);
    const __m256i alongY = Idx(2, 2, 3, 3, 2, 2, 3, 3);
    const __m256i alongZ = Idx(4, 4, 4, 4, 5, 5, 5, 5);
    const __m256i w0 = _mm256_set1_epi32(6);
    const __m256i w1 = _mm256_set1_epi32(7);
    const __m256i line = Idx(0, 1, 0, 1, 0, 1, 0, 1);

    const __m256i cells = _mm256_add_epi32(Permute(_mm256_castsi128_si256(lower), toPairs), line);
    const __m256i axisK = _mm256_mullo_epi32(
        cells, Idx(static_cast<int>(kAxisMul[0]), static_cast<int>(kAxisMul[0]),
                   static_cast<int>(kAxisMul[1]), static_cast<int>(kAxisMul[1]),
                   static_cast<int>(kAxisMul[2]), static_cast<int>(kAxisMul[2]),
                   static_cast<int>(kAxisMul[3]), static_cast<int>(kAxisMul[3])));
    const __m256i axis = _mm256_xor_si256(axisK, _mm256_srli_epi32(axisK, 15));
    const __m256i xyz = _mm256_xor_si256(_mm256_xor_si256(Permute(axis, alongX), Permute(axis, alongY)),
                                         Permute(axis, alongZ));
    const __m256i mul = _mm256_set1_epi32(static_cast<int>(kCornerMul));
    const __m256i h0 = _mm256_mullo_epi32(_mm256_xor_si256(xyz, Permute(axis, w0)), mul);
    const __m256i h1 = _mm256_mullo_epi32(_mm256_xor_si256(xyz, Permute(axis, w1)), mul);

    const __m256 d = _mm256_sub_ps(Permute(_mm256_castps128_ps256(f0), toPairs),
                                   _mm256_setr_ps(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f));
    const __m256 dx = Permute(d, alongX);
    const __m256 dy = Permute(d, alongY);
    // Per 128-bit half the z/w table (z, w, -z, -w), indexed by hash bits 29..28.
    const __m256 tableSigns = _mm256_setr_ps(0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.0f, -0.0f, -0.0f);
    const __m256 zw0 = _mm256_xor_ps(Permute(d, Idx(4, 6, 4, 6, 5, 6, 5, 6)), tableSigns);
    const __m256 zw1 = _mm256_xor_ps(Permute(d, Idx(4, 7, 4, 7, 5, 7, 5, 7)), tableSigns);
    const __m256 sign = _mm256_castsi256_ps(_mm256_set1_epi32(INT32_MIN));

    const __m256 fade = Permute(_mm256_castps128_ps256(Fade(f0)), toPairs);
    const __m256 weights = _mm256_blend_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), fade), fade, 0xAA);
    const __m256 wxyz = _mm256_mul_ps(_mm256_mul_ps(Permute(weights, alongX), Permute(weights, alongY)),
                                      Permute(weights, alongZ));
    const __m256 wwScaled = _mm256_mul_ps(weights, _mm256_set1_ps(kScale));
    const __m256 wt0 = _mm256_mul_ps(wxyz, Permute(wwScaled, w0));
    const __m256 wt1 = _mm256_mul_ps(wxyz, Permute(wwScaled, w1));

    const auto term = [&](__m256i h, __m256 zw, __m256 wt) NOISE4_AVX2 {
        const __m256 xOrY = _mm256_blendv_ps(dx, dy, _mm256_castsi256_ps(_mm256_slli_epi32(h, 1)));
        const __m256 gxy = _mm256_xor_ps(xOrY, _mm256_and_ps(_mm256_castsi256_ps(h), sign));
        const __m256 gzw = _mm256_permutevar_ps(zw, _mm256_srli_epi32(h, 28));
        return _mm256_mul_ps(_mm256_add_ps(gxy, gzw), wt);
    };
    const __m256 lanes = _mm256_add_ps(term(h0, zw0, wt0), term(h1, zw1, wt1));
    const __m128 quad = _mm_add_ps(_mm256_castps256_ps128(lanes), _mm256_extractf128_ps(lanes, 1));
    const __m128 pair = _mm_add_ps(quad, _mm_movehl_ps(quad, quad));
    return _mm_cvtss_f32(_mm_add_ss(pair, Broadcast<1>(pair)));
}

bool Avx2Usable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

#endif  // __SSE2__

#if defined(__SSE2__) && !defined(NOISE4_HAVE_AVX2)
bool Avx2Usable() {
    return false;
}
float UnclampedAvx2(__m128 v) {
    return UnclampedSse2(v);
}
#endif

}  // namespace noise4_detail

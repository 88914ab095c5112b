// The four-lane layout of the noise4 kernels (SSE2 and SSE4.1): everything except how
// they floor, multiply and select, which each kernel's Ops type supplies. Included by
// each kernel's own file, whose target options the inline functions then take on; the
// anonymous namespace keeps those copies apart.
#pragma once
#include "noise4_kernels.h"

#include <immintrin.h>

#include <cstdint>

namespace noise4_detail {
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
    const __m128 poly =
        _mm_add_ps(_mm_mul_ps(f, _mm_sub_ps(_mm_mul_ps(f, _mm_set1_ps(6.0f)), _mm_set1_ps(15.0f))),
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

template <typename Ops>
[[gnu::always_inline]] inline __m128 Term(__m128 dx, __m128 dy, __m128i h, __m128 dz, __m128 dw,
                                          __m128 wz, __m128 ww) {
    const __m128 gxy = Flip(Ops::Select(dx, dy, _mm_slli_epi32(h, 1)), h);
    const __m128 gzw = Flip(Ops::Select(dz, dw, _mm_slli_epi32(h, 3)), _mm_slli_epi32(h, 2));
    return _mm_mul_ps(_mm_add_ps(gxy, gzw), _mm_mul_ps(wz, ww));
}

// Four vectors of four corners: lanes bx + 2 by, vectors (bz, bw).
template <typename Ops>
[[gnu::always_inline]] inline float Kernel4(__m128 v) {
    if (AnyNonFinite(v)) {
        return 0.0f;
    }
    __m128i lower;
    __m128 f0;
    Ops::Split(v, lower, f0);

    // Axis hashes of the lower and upper lines, upper = lower + K before the xorshift.
    const __m128i k = Set4(kAxisMul);
    const __m128i lowerK = Ops::Mul(lower, k);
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
    const __m128i h00 = Ops::Mul(_mm_xor_si128(xy, BroadcastI<0>(zw)), mul);
    const __m128i h10 = Ops::Mul(_mm_xor_si128(xy, BroadcastI<1>(zw)), mul);
    const __m128i h01 = Ops::Mul(_mm_xor_si128(xy, BroadcastI<2>(zw)), mul);
    const __m128i h11 = Ops::Mul(_mm_xor_si128(xy, BroadcastI<3>(zw)), mul);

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

    const auto term = [&](__m128i h, __m128 dz, __m128 dw, __m128 wz, __m128 ww) {
        return Term<Ops>(dx, dy, h, dz, dw, wz, ww);
    };
    const __m128 lowZ = _mm_add_ps(term(h00, dz0, dw0, wz0, ww0), term(h01, dz0, dw1, wz0, ww1));
    const __m128 highZ = _mm_add_ps(term(h10, dz1, dw0, wz1, ww0), term(h11, dz1, dw1, wz1, ww1));
    const __m128 quad = _mm_add_ps(lowZ, highZ);
    const __m128 pair = _mm_add_ps(quad, _mm_movehl_ps(quad, quad));
    return _mm_cvtss_f32(_mm_add_ss(pair, Broadcast<1>(pair)));
}

}  // namespace
}  // namespace noise4_detail

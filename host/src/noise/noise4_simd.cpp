// SIMD kernels of noise4: the 16 lattice corners of a 4-D cell in parallel lanes.
// SSE2 is the x86-64 baseline, so that kernel needs no dispatch; the AVX2 kernel is
// compiled with a target attribute and only chosen after a CPU check. Neither may use
// FMA: both must reproduce the scalar reference bit for bit. Integer hash steps may be
// arranged differently (their results are exact); float steps may not.
#include "noise4_kernels.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace noise4_detail {

#if defined(__SSE2__)
namespace {

// Corner layout shared by both kernels: lanes (bx, by) = 00, 10, 01, 11 inside a group
// of four, groups j = bz + 2 bw.

struct Cell {
    __m128i lower;    // lattice coordinates of the lower corner (x, y, z, w)
    __m128 dx, dy;    // distances to the corners along x and y, per lane
    __m128 dz[2];     // along z, to the lower and upper line, broadcast
    __m128 dw[2];     // along w, likewise
    __m128 weightXY;  // fade weights of the four lanes, times kScale
    __m128 weightZW;  // fade weights of the four groups, lane j for group j
};

template <int Lane>
inline __m128 Broadcast(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

// Lanes (a.x, b.x, a.x, b.x) and (a.y, a.y, b.y, b.y): the x and y halves of the corner
// layout built from lower-line values a and upper-line values b.
inline void SpreadXY(__m128 a, __m128 b, __m128& alongX, __m128& alongY) {
    const __m128 ab = _mm_unpacklo_ps(a, b);
    alongX = _mm_movelh_ps(ab, ab);
    alongY = _mm_shuffle_ps(ab, ab, _MM_SHUFFLE(3, 3, 2, 2));
}

inline bool AnyNonFinite(__m128 v) {
    const __m128i bits = _mm_and_si128(_mm_castps_si128(v), _mm_set1_epi32(0x7FFFFFFF));
    return _mm_movemask_epi8(_mm_cmpgt_epi32(bits, _mm_set1_epi32(0x7F7FFFFF))) != 0;
}

// Everything but the lattice coordinates, from the position inside the cell.
inline void SetupFromFrac(__m128 f0, Cell& cell) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 f1 = _mm_sub_ps(f0, one);
    const __m128 f3 = _mm_mul_ps(_mm_mul_ps(f0, f0), f0);
    const __m128 poly = _mm_add_ps(
        _mm_mul_ps(f0, _mm_sub_ps(_mm_mul_ps(f0, _mm_set1_ps(6.0f)), _mm_set1_ps(15.0f))),
        _mm_set1_ps(10.0f));
    const __m128 fade = _mm_mul_ps(f3, poly);
    const __m128 rest = _mm_sub_ps(one, fade);

    SpreadXY(f0, f1, cell.dx, cell.dy);
    cell.dz[0] = Broadcast<2>(f0);
    cell.dz[1] = Broadcast<2>(f1);
    cell.dw[0] = Broadcast<3>(f0);
    cell.dw[1] = Broadcast<3>(f1);
    __m128 wx, wy, wz, ww;
    SpreadXY(rest, fade, wx, wy);
    SpreadXY(_mm_movehl_ps(rest, rest), _mm_movehl_ps(fade, fade), wz, ww);
    cell.weightXY = _mm_mul_ps(_mm_mul_ps(wx, wy), _mm_set1_ps(kScale));
    cell.weightZW = _mm_mul_ps(wz, ww);
}

// Per-axis hash inputs of the lower and upper lattice lines, as (x0, x1, y0, y1) and
// (z0, z1, w0, w1), with lower = cell * K and upper = lower + K.
inline void AxisLines(__m128i lowerTimesK, __m128i& xy, __m128i& zw) {
    const __m128i k = _mm_setr_epi32(static_cast<int>(kAxisMul[0]), static_cast<int>(kAxisMul[1]),
                                     static_cast<int>(kAxisMul[2]), static_cast<int>(kAxisMul[3]));
    const __m128i upperTimesK = _mm_add_epi32(lowerTimesK, k);
    const __m128i lo = _mm_xor_si128(lowerTimesK, _mm_srli_epi32(lowerTimesK, 15));
    const __m128i hi = _mm_xor_si128(upperTimesK, _mm_srli_epi32(upperTimesK, 15));
    xy = _mm_unpacklo_epi32(lo, hi);
    zw = _mm_unpackhi_epi32(lo, hi);
}

// Pairwise sums of the axis hashes: lanes (bx, by) for x and y, lanes j for z and w.
inline void PairSums(__m128i xyLines, __m128i zwLines, __m128i& xySum, __m128i& zwSum) {
    xySum = _mm_add_epi32(_mm_shuffle_epi32(xyLines, _MM_SHUFFLE(1, 0, 1, 0)),
                          _mm_shuffle_epi32(xyLines, _MM_SHUFFLE(3, 3, 2, 2)));
    zwSum = _mm_add_epi32(_mm_shuffle_epi32(zwLines, _MM_SHUFFLE(1, 0, 1, 0)),
                          _mm_shuffle_epi32(zwLines, _MM_SHUFFLE(3, 3, 2, 2)));
}

// Low 32 bits of a 32 x 32 multiply, from SSE2's two 32 x 32 -> 64 multiplies.
inline __m128i MulLo32(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

inline __m128i CornerMixSse2(__m128i v) {
    v = MulLo32(v, _mm_set1_epi32(static_cast<int>(kCornerMulA)));
    v = _mm_xor_si128(v, _mm_srli_epi32(v, 15));
    return MulLo32(v, _mm_set1_epi32(static_cast<int>(kCornerMulB)));
}

inline __m128 Term(__m128 d, __m128i shifted, __m128i zeroSlot, int slot) {
    const __m128 sign = _mm_castsi128_ps(
        _mm_and_si128(shifted, _mm_set1_epi32(static_cast<int>(0x80000000u))));
    const __m128 zero = _mm_castsi128_ps(
        _mm_cmpeq_epi32(zeroSlot, _mm_set1_epi32(slot << kZeroSlotShift)));
    return _mm_andnot_ps(zero, _mm_xor_ps(d, sign));
}

inline __m128 GradientDot(__m128i h, __m128 dx, __m128 dy, __m128 dz, __m128 dw) {
    const __m128i zeroSlot = _mm_and_si128(h, _mm_set1_epi32(static_cast<int>(kZeroSlotMask)));
    const __m128 tx = Term(dx, h, zeroSlot, 0);
    const __m128 ty = Term(dy, _mm_slli_epi32(h, 1), zeroSlot, 1);
    const __m128 tz = Term(dz, _mm_slli_epi32(h, 2), zeroSlot, 2);
    const __m128 tw = Term(dw, _mm_slli_epi32(h, 3), zeroSlot, 3);
    return _mm_add_ps(_mm_add_ps(tx, ty), _mm_add_ps(tz, tw));
}

// Sum over the four lanes of the z/w-weighted group sums, weighted by x and y.
inline float WeightXYAndSum(__m128 groups, __m128 weightXY) {
    const __m128 t = _mm_mul_ps(groups, weightXY);
    const __m128 h = _mm_add_ps(t, _mm_movehl_ps(t, t));
    return _mm_cvtss_f32(_mm_add_ss(h, Broadcast<1>(h)));
}

}  // namespace

float UnclampedSse2(float x, float y, float z, float w) {
    const __m128 v = _mm_set_ps(w, z, y, x);
    if (AnyNonFinite(v)) {
        return 0.0f;
    }
    // Floor by truncation and correction; values below the int32 range are clamped so
    // the correction cannot wrap them.
    const __m128 clamped = _mm_max_ps(v, _mm_set1_ps(-2147483648.0f));
    const __m128i truncated = _mm_cvttps_epi32(clamped);
    const __m128 truncatedF = _mm_cvtepi32_ps(truncated);
    const __m128 above = _mm_cmpgt_ps(truncatedF, clamped);
    Cell cell;
    cell.lower = _mm_add_epi32(truncated, _mm_castps_si128(above));
    const __m128 floor = _mm_sub_ps(truncatedF, _mm_and_ps(above, _mm_set1_ps(1.0f)));
    const __m128 absv = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128 integral = _mm_cmpge_ps(absv, _mm_set1_ps(kIntegralFrom));
    const __m128 frac = _mm_max_ps(_mm_andnot_ps(integral, _mm_sub_ps(v, floor)), _mm_setzero_ps());
    SetupFromFrac(frac, cell);

    const __m128i k = _mm_setr_epi32(static_cast<int>(kAxisMul[0]), static_cast<int>(kAxisMul[1]),
                                     static_cast<int>(kAxisMul[2]), static_cast<int>(kAxisMul[3]));
    __m128i xyLines, zwLines, xySum, zwSum;
    AxisLines(MulLo32(cell.lower, k), xyLines, zwLines);
    PairSums(xyLines, zwLines, xySum, zwSum);
    const __m128i h0 = CornerMixSse2(_mm_add_epi32(xySum, _mm_shuffle_epi32(zwSum, 0x00)));
    const __m128i h1 = CornerMixSse2(_mm_add_epi32(xySum, _mm_shuffle_epi32(zwSum, 0x55)));
    const __m128i h2 = CornerMixSse2(_mm_add_epi32(xySum, _mm_shuffle_epi32(zwSum, 0xAA)));
    const __m128i h3 = CornerMixSse2(_mm_add_epi32(xySum, _mm_shuffle_epi32(zwSum, 0xFF)));
    const __m128 c0 = GradientDot(h0, cell.dx, cell.dy, cell.dz[0], cell.dw[0]);
    const __m128 c1 = GradientDot(h1, cell.dx, cell.dy, cell.dz[1], cell.dw[0]);
    const __m128 c2 = GradientDot(h2, cell.dx, cell.dy, cell.dz[0], cell.dw[1]);
    const __m128 c3 = GradientDot(h3, cell.dx, cell.dy, cell.dz[1], cell.dw[1]);
    const __m128 wzw = cell.weightZW;
    const __m128 groups =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, Broadcast<0>(wzw)), _mm_mul_ps(c2, Broadcast<2>(wzw))),
                   _mm_add_ps(_mm_mul_ps(c1, Broadcast<1>(wzw)), _mm_mul_ps(c3, Broadcast<3>(wzw))));
    return WeightXYAndSum(groups, cell.weightXY);
}

#if defined(__x86_64__) && !defined(_WIN32)
// Not on Windows: GCC there does not realign the stack for 32-byte spills of ymm
// registers, and the SSE2 kernel gives the same bits anyway.
#define NOISE4_HAVE_AVX2 1

namespace {

#define NOISE4_AVX2 __attribute__((target("avx2")))

NOISE4_AVX2 inline __m256 Term8(__m256 d, __m256i shifted, __m256i zeroSlot, int slot) {
    const __m256 sign = _mm256_castsi256_ps(
        _mm256_and_si256(shifted, _mm256_set1_epi32(static_cast<int>(0x80000000u))));
    const __m256 zero = _mm256_castsi256_ps(
        _mm256_cmpeq_epi32(zeroSlot, _mm256_set1_epi32(slot << kZeroSlotShift)));
    return _mm256_andnot_ps(zero, _mm256_xor_ps(d, sign));
}

NOISE4_AVX2 inline __m256 GradientDot8(__m256i h, __m256 dx, __m256 dy, __m256 dz, __m256 dw) {
    const __m256i zeroSlot =
        _mm256_and_si256(h, _mm256_set1_epi32(static_cast<int>(kZeroSlotMask)));
    const __m256 tx = Term8(dx, h, zeroSlot, 0);
    const __m256 ty = Term8(dy, _mm256_slli_epi32(h, 1), zeroSlot, 1);
    const __m256 tz = Term8(dz, _mm256_slli_epi32(h, 2), zeroSlot, 2);
    const __m256 tw = Term8(dw, _mm256_slli_epi32(h, 3), zeroSlot, 3);
    return _mm256_add_ps(_mm256_add_ps(tx, ty), _mm256_add_ps(tz, tw));
}

NOISE4_AVX2 inline __m256 Pair(__m128 lo, __m128 hi) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}

NOISE4_AVX2 inline __m256i CornerMix8(__m256i v) {
    v = _mm256_mullo_epi32(v, _mm256_set1_epi32(static_cast<int>(kCornerMulA)));
    v = _mm256_xor_si256(v, _mm256_srli_epi32(v, 15));
    return _mm256_mullo_epi32(v, _mm256_set1_epi32(static_cast<int>(kCornerMulB)));
}

}  // namespace

NOISE4_AVX2 float UnclampedAvx2(float x, float y, float z, float w) {
    const __m128 v = _mm_set_ps(w, z, y, x);
    if (AnyNonFinite(v)) {
        return 0.0f;
    }
    // floor is exact, and beyond the int32 range the conversion yields INT32_MIN for
    // either sign, as the SSE2 kernel's clamped correction does.
    const __m128 floor = _mm_floor_ps(v);
    Cell cell;
    cell.lower = _mm_cvttps_epi32(floor);
    SetupFromFrac(_mm_sub_ps(v, floor), cell);

    const __m128i k = _mm_setr_epi32(static_cast<int>(kAxisMul[0]), static_cast<int>(kAxisMul[1]),
                                     static_cast<int>(kAxisMul[2]), static_cast<int>(kAxisMul[3]));
    __m128i xyLines, zwLines, xySum, zwSum;
    AxisLines(_mm_mullo_epi32(cell.lower, k), xyLines, zwLines);
    PairSums(xyLines, zwLines, xySum, zwSum);
    // Even groups (0 | 2) and odd groups (1 | 3), one per 128-bit half.
    const __m256i xy = _mm256_broadcastsi128_si256(xySum);
    const __m256i zw = _mm256_castsi128_si256(zwSum);
    const __m256i hEven = CornerMix8(_mm256_add_epi32(
        xy, _mm256_permutevar8x32_epi32(zw, _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2))));
    const __m256i hOdd = CornerMix8(_mm256_add_epi32(
        xy, _mm256_permutevar8x32_epi32(zw, _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3))));
    const __m256 dx = Pair(cell.dx, cell.dx);
    const __m256 dy = Pair(cell.dy, cell.dy);
    const __m256 dw = Pair(cell.dw[0], cell.dw[1]);
    const __m256 cEven = GradientDot8(hEven, dx, dy, Pair(cell.dz[0], cell.dz[0]), dw);
    const __m256 cOdd = GradientDot8(hOdd, dx, dy, Pair(cell.dz[1], cell.dz[1]), dw);
    const __m128 wzw = cell.weightZW;
    const __m256 mEven = _mm256_mul_ps(cEven, Pair(Broadcast<0>(wzw), Broadcast<2>(wzw)));
    const __m256 mOdd = _mm256_mul_ps(cOdd, Pair(Broadcast<1>(wzw), Broadcast<3>(wzw)));
    const __m128 sumEven =
        _mm_add_ps(_mm256_castps256_ps128(mEven), _mm256_extractf128_ps(mEven, 1));
    const __m128 sumOdd = _mm_add_ps(_mm256_castps256_ps128(mOdd), _mm256_extractf128_ps(mOdd, 1));
    return WeightXYAndSum(_mm_add_ps(sumEven, sumOdd), cell.weightXY);
}

bool Avx2Usable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

#endif  // __SSE2__

#if !defined(NOISE4_HAVE_AVX2)
bool Avx2Usable() {
    return false;
}
float UnclampedAvx2(float x, float y, float z, float w) {
    return UnclampedScalar(x, y, z, w);
}
#endif

}  // namespace noise4_detail

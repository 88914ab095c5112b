// NoiseCosine(x): the float nearest the exact cosine of x, for x in [0, 3.1415927f].
//
// Correctly rounded, so every platform gives the same bits (the C libraries' cosf do
// not agree with each other). Only IEEE double + - * and comparisons, no library call,
// no FMA, no state: safe from any number of threads. Outside [0, 3.1415927f] the result
// is unspecified.
#pragma once
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace noise_cosine_detail {

// pi/2 and pi split into three doubles, so pi/2 - x keeps its relative accuracy near the
// zero of the cosine.
inline constexpr double HALF_PI[3] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54,
                                      -0x1.f1976b7ed8fbcp-110};
inline constexpr double PI[3] = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53,
                                 -0x1.f1976b7ed8fbcp-109};

// sin r = r + r z S(z) for z = r^2, |r| <= pi/2: the Taylor coefficients up to r^17. The
// series alternates, so its error is below the first term left out, r^19 / 19!, which is
// at most 2^-44.4 relative over the range.
inline constexpr double SIN_SERIES[8] = {
    -0x1.5555555555555p-3,  0x1.1111111111111p-7,  -0x1.a01a01a01a01ap-13, 0x1.71de3a556c734p-19,
    -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33, -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49};
// Bound on the fast result's relative error (the series plus rounding), with margin: at
// most 2^12 units in the last place of a double. Only results this close to a midpoint
// between floats take the exact path.
inline constexpr std::uint64_t FAST_ERROR_ULPS = 4096;  // 2^-41 * 2^53

// Taylor coefficients (-1)^n / (2n)! and (-1)^n / (2n+1)! as double-doubles for the leading
// terms; the tail, below 2^-40 of the result, is summed in plain double.
inline constexpr double COS_HEAD[7][2] = {
    {0x1.0p+0, 0.0},
    {-0x1.0p-1, 0.0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
};
inline constexpr double COS_TAIL[6] = {-0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45,
                                       -0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62,
                                       -0x1.0ce396db7f853p-70, 0x1.f2cf01972f578p-80};
inline constexpr double SIN_HEAD[7][2] = {
    {0x1.0p+0, 0.0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
};
inline constexpr double SIN_TAIL[6] = {-0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49,
                                       -0x1.2f49b46814157p-57, 0x1.71b8ef6dcf572p-66,
                                       -0x1.761b41316381ap-75, 0x1.3f3ccdd165fa9p-84};

struct DD {
    double hi, lo;
};

inline DD QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

inline DD TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Dekker's product: exact without FMA.
inline DD TwoProd(double a, double b) {
    constexpr double SPLIT = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ca = SPLIT * a, cb = SPLIT * b;
    const double ah = ca - (ca - a), al = a - ah;
    const double bh = cb - (cb - b), bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline DD Mul(DD a, DD b) {
    DD p = TwoProd(a.hi, b.hi);
    return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// The series here never cancel much (each term is below a third of the one before).
inline DD Add(DD a, const double (&b)[2]) {
    DD s = TwoSum(a.hi, b[0]);
    return QuickTwoSum(s.hi, s.lo + (a.lo + b[1]));
}

inline DD Series(DD z, const double (&head)[7][2], const double (&tail)[6]) {
    double t = tail[5];
    for (int i = 4; i >= 0; --i) t = t * z.hi + tail[i];
    DD p{t, 0.0};
    for (int i = 6; i >= 0; --i) p = Add(Mul(p, z), head[i]);
    return p;
}

// The float nearest hi + lo. Rounding hi alone is right unless hi sits exactly on a
// midpoint between floats, where lo's sign decides.
inline float RoundToFloat(DD v) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v.hi);
    constexpr std::uint64_t BELOW_FLOAT = (std::uint64_t{1} << 29) - 1;
    if ((bits & BELOW_FLOAT) == std::uint64_t{1} << 28 && v.lo != 0.0)
        bits = (v.lo > 0.0) == (v.hi > 0.0) ? bits + 1 : bits - 1;
    return static_cast<float>(std::bit_cast<double>(bits));
}

// cos x to about 2^-100 relative, for the rare results the fast path cannot round safely.
inline DD AccurateCosine(float xf) {
    const double x = xf;
    if (xf <= 0.7853982f) return Series({x * x, 0.0}, COS_HEAD, COS_TAIL);
    const double* c = xf <= 2.3561945f ? HALF_PI : PI;
    DD r = TwoSum(c[0] - x, c[1]);  // c[0] - x is exact (Sterbenz)
    r = QuickTwoSum(r.hi, r.lo + c[2]);
    const DD z = Mul(r, r);
    if (c == HALF_PI) return Mul(r, Series(z, SIN_HEAD, SIN_TAIL));
    const DD v = Series(z, COS_HEAD, COS_TAIL);
    return {-v.hi, -v.lo};
}

// cos x within 2^-41 of its value, relative, as sin(pi/2 - x): one polynomial over the
// whole range, so no branch on where x lies (shaded values spread over all of it, and
// such a branch would be mispredicted about every other sample). Estrin's scheme keeps
// the dependency chain short. D is double, or a vector of doubles (the compiler's vector
// extension), whose lanes then run exactly the operations a double would.
template <typename D>
inline D SeriesCosine(D x) {
    // Exact from pi/4 up (Sterbenz); below, r is near pi/2 and its rounding is far below
    // the bound. The low part of pi/2 only matters where r is tiny, and there only in r
    // itself: leaving it out of z and r z takes an addition off the chain.
    const D r0 = HALF_PI[0] - x;
    const D r = r0 + HALF_PI[1];
    const D z = r0 * r0;
    const D z2 = z * z;
    const D z4 = z2 * z2;
    const double* c = SIN_SERIES;
    const D low = (c[0] + z * c[1]) + z2 * (c[2] + z * c[3]);
    const D high = (c[4] + z * c[5]) + z2 * (c[6] + z * c[7]);
    // r z and r z^5 are formed beside the two halves rather than after them.
    const D rz = r0 * z;
    return (r + rz * low) + (rz * z4) * high;
}

inline double FastCosine(float xf) { return SeriesCosine(static_cast<double>(xf)); }

// Whether a float midpoint may lie within y's error bound. Midpoints are the doubles whose
// 29 bits below float precision are 1000...0; crossing into the next binade needs 2^27
// units, far beyond the bound.
inline bool NearFloatMidpoint(double y) {
    constexpr std::uint64_t HALF = std::uint64_t{1} << 28;
    const std::uint64_t below = std::bit_cast<std::uint64_t>(y) & (2 * HALF - 1);
    return (below > HALF ? below - HALF : HALF - below) <= FAST_ERROR_ULPS;
}

#if defined(__SSE2__)
// NearFloatMidpoint of any of four doubles, two to a register. The 29 bits it looks at lie
// in each double's low 32 bits, so the test runs on those, four to a register.
inline bool AnyNearFloatMidpoint(__m128d a, __m128d b) {
    constexpr int HALF = 1 << 28;
    constexpr int FROM = HALF - static_cast<int>(FAST_ERROR_ULPS);
    const __m128i low32 = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i below = _mm_and_si128(low32, _mm_set1_epi32(2 * HALF - 1));
    // Near when below - FROM lies in [0, 2 * FAST_ERROR_ULPS]; no lane can overflow.
    const __m128i offset = _mm_sub_epi32(below, _mm_set1_epi32(FROM));
    const __m128i nearMask = _mm_and_si128(
        _mm_cmpgt_epi32(offset, _mm_set1_epi32(-1)),
        _mm_cmplt_epi32(offset, _mm_set1_epi32(2 * static_cast<int>(FAST_ERROR_ULPS) + 1)));
    return _mm_movemask_epi8(nearMask) != 0;
}
#endif

}  // namespace noise_cosine_detail

inline float NoiseCosine(float x) {
    const double y = noise_cosine_detail::FastCosine(x);
    // No midpoint within the error bound: the exact cosine rounds to the same float as y.
    if (!noise_cosine_detail::NearFloatMidpoint(y)) [[likely]]
        return static_cast<float>(y);
    return noise_cosine_detail::RoundToFloat(noise_cosine_detail::AccurateCosine(x));
}

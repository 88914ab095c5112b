// The scalar noise field of the Grainfield texmap: a point in texture space to a value in
// [0, 1], from the host's noise4 and the texmap's cached parameters.
//
// Pure 32-bit float functions: no state, no allocation, safe from any number of threads.
// Any input (zero, negative, NaN or infinite size, levels or thresholds) gives only what
// IEEE arithmetic gives; the octave loop ends for every Levels value.
#pragma once
#include <sdk/noise.h>
#include <sdk/point3.h>

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "noise_cosine.h"
#include "noise_ids.h"

// p scaled by the reciprocal of size (one division, three multiplications).
inline Point3 SamplePoint(Point3 p, float size) {
    const float r = 1.0f / size;
    return {p.x * r, p.y * r, p.z * r};
}

// The sum of octaves of the fractal (Absolute false) or turbulence (true) kinds, before
// the fractal kind's mapping to [0, 1].
float OctaveSum(Point3 q, float levels, float phase, bool absolute);

// A noise4 value mapped to [0, 1]: the Regular kind.
inline float RegularFromNoise4(float n) { return (n + 1.0f) * 0.5f; }
inline float RegularNoise(Point3 q, float phase) { return RegularFromNoise4(noise4(q, phase)); }

// The unshaped value of the given noise kind at q; 0 for an unknown kind.
inline float RawNoise(Point3 q, int type, float levels, float phase) {
    switch (type) {
        case NOISE_REGULAR: return RegularNoise(q, phase);
        case NOISE_FRACTAL:
            if (levels == 1.0f || std::isnan(levels)) return RegularNoise(q, phase);
            return (OctaveSum(q, levels, phase, false) + 1.0f) * 0.5f;
        case NOISE_TURBULENCE: return OctaveSum(q, levels, phase, true);
        default: return 0.0f;
    }
}

// The width of the threshold range the curve divides by: a tiny one for an empty range.
inline float ThresholdSpan(float low, float high) {
    const float hi = high > low ? high : low;
    return hi > low ? hi - low : 0.0001f;
}

// f remapped from [low, high] to [0, 1] through a cosine S-curve, flat outside. Always
// inlined: it sits on every sample's path, and the four-value form's fallback runs four
// of them side by side.
[[gnu::always_inline]] inline float ShapeThreshold(float f, float low, float high) {
    const float d = ThresholdSpan(low, high);
    // f - 0 is f (or, for a low of -0, differs only in a zero's sign, which the clamp
    // below answers alike): the default low threshold keeps the subtraction off the chain.
    float t = low == 0.0f ? f : f - low;
    // x / 1 is x exactly; the default thresholds span 1, so most samples skip the division.
    if (d != 1.0f) t = t / d;
    // The clamped ends are 0 and 1 exactly either way (cos 0 = 1, cos of pi's float = -1);
    // answering them directly skips the cosine.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Not std::cos: the C libraries round cosf differently, and the texture must match
    // on every platform.
    return 0.5f - NoiseCosine(t * 3.1415927f) * 0.5f;
}

// ShapeThreshold of each of four values, with the same bits. The bump's four values are
// spread over the curve, so here the clamp takes no branch, and the four cosines run two
// to a register.
inline void ShapeThresholds(float (&v)[4], float low, float high) {
#if defined(__SSE2__)
    const float d = ThresholdSpan(low, high);
    __m128 t = _mm_loadu_ps(v);
    if (low != 0.0f) t = _mm_sub_ps(t, _mm_set1_ps(low));
    if (d != 1.0f) t = _mm_div_ps(t, _mm_set1_ps(d));
    // max answers its second operand for a NaN and min keeps what is below 1: the clamp
    // and its NaN case, and the ends still give 0 and 1 exactly.
    t = _mm_min_ps(_mm_max_ps(t, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128 x = _mm_mul_ps(t, _mm_set1_ps(3.1415927f));
    const __m128d y01 = noise_cosine_detail::SeriesCosine(_mm_cvtps_pd(x));
    const __m128d y23 = noise_cosine_detail::SeriesCosine(_mm_cvtps_pd(_mm_movehl_ps(x, x)));
    // A midpoint near any of them: that value needs the exact path, so all four take the
    // one-at-a-time form below (a few in a hundred thousand samples).
    if (!noise_cosine_detail::AnyNearFloatMidpoint(y01, y23)) [[likely]] {
        const __m128 c = _mm_movelh_ps(_mm_cvtpd_ps(y01), _mm_cvtpd_ps(y23));
        const __m128 half = _mm_set1_ps(0.5f);
        _mm_storeu_ps(v, _mm_sub_ps(half, _mm_mul_ps(c, half)));
        return;
    }
#endif
    for (float& f : v) f = ShapeThreshold(f, low, high);
}

inline float NoiseValue(Point3 q, int type, float levels, float phase, float low, float high) {
    return ShapeThreshold(RawNoise(q, type, levels, phase), low, high);
}

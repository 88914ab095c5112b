#include "noise_eval.h"

#include <maxsdk/noise.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kCoincidentDivisor = 0.0001f;
constexpr float kMaxFinite = std::numeric_limits<float>::max();

float Regular(Point3 q, float phase) { return (noise4(q, phase) + 1.0f) * 0.5f; }

// Sum of octaves at frequencies 1, 2, 4, ... weighted by their reciprocals, plus a
// remainder octave weighted by the fraction left over.
template <bool Absolute>
float OctaveSum(Point3 q, float levels, float phase) {
    float sum = 0.0f;
    float freq = 1.0f;
    float L = levels;
    while (L >= 1.0f) {
        // Once freq overflows, q * freq is non-finite, noise4 answers 0 and every further
        // octave adds exactly nothing; stopping here keeps the sum bit-for-bit and ends the
        // loop for Levels from 2^24 up, where L - 1 == L.
        if (freq > kMaxFinite) return sum;
        float n = noise4(Point3(q.x * freq, q.y * freq, q.z * freq), phase);
        if constexpr (Absolute) n = std::fabs(n);
        L = L - 1.0f;
        sum = sum + n / freq;
        freq = freq + freq;
    }
    if (L > 0.0f && freq <= kMaxFinite) {
        float n = noise4(Point3(q.x * freq, q.y * freq, q.z * freq), phase);
        if constexpr (Absolute) n = std::fabs(n);
        sum = sum + (n * L) / freq;
    }
    return sum;
}

}  // namespace

Point3 SamplePoint(Point3 p, float size) {
    float r = 1.0f / size;
    return {p.x * r, p.y * r, p.z * r};
}

float RawNoise(Point3 q, int type, float levels, float phase) {
    switch (type) {
        case NOISE_REGULAR:
            return Regular(q, phase);
        case NOISE_FRACTAL:
            if (levels == 1.0f || std::isnan(levels)) return Regular(q, phase);
            return (OctaveSum<false>(q, levels, phase) + 1.0f) * 0.5f;
        case NOISE_TURBULENCE:
            return OctaveSum<true>(q, levels, phase);
        default:
            return 0.0f;
    }
}

float ShapeThreshold(float f, float low, float high) {
    float hi = high > low ? high : low;
    float d = hi > low ? hi - low : kCoincidentDivisor;
    float t = (f - low) / d;
    if (!(t >= 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return 0.5f - std::cos(t * kPi) * 0.5f;
}
